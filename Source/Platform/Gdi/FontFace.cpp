// Faces are opened once per file and shared by every font made from them;
// each font has its own FreeType size object on the shared face, made active
// before its glyphs are loaded.
#include "Platform/Gdi/FontFace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include "Platform/Text/WideConvert.h"

namespace zelplat {

namespace {

// Turns a Windows font request into a scaled FreeType font and rasterises its glyphs on demand.
// Open asks FindMatch for a font file, gets that file's face from the process-wide CFaceLibrary,
// and turns the requested height into pixels per em, from which the cell metrics are scaled. Glyph
// then serves code points from the font's own cache and calls Render on a miss. Since fonts share
// a face, FT_Activate_Size must precede the FreeType calls that set or use its current size. The
// size object belongs to the font, the face to the library.
struct SMatch {
    std::string file;
    int index = 0;
    bool bold = false;
};

// The process's FreeType library and the faces opened in it, by file and index.
class CFaceLibrary {
  public:
    ~CFaceLibrary()
    {
        // Faces go before the library, because FT_Done_FreeType destroys the faces still open in
        // it and their pointers would then dangle.
        for (auto& entry : m_Faces)
            FT_Done_Face(entry.second);
        if (m_Library) FT_Done_FreeType(m_Library);
        // fontconfig keeps its configuration until told to let it go.
        if (m_UsedFontconfig) FcFini();
    }

    FT_Face Face(const std::string& file, int index)
    {
        if (!m_Library && FT_Init_FreeType(&m_Library) != 0) {
            // Null again, so that the next call retries the initialisation and the destructor has
            // nothing to free.
            m_Library = nullptr;
            return nullptr;
        }
        const auto key = std::make_pair(file, index);
        const auto found = m_Faces.find(key);
        if (found != m_Faces.end()) return found->second;
        FT_Face face = nullptr;
        if (FT_New_Face(m_Library, file.c_str(), index, &face) != 0) return nullptr;
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        m_Faces.emplace(key, face);
        return face;
    }

    std::map<std::string, SMatch> m_Matches;
    bool m_UsedFontconfig = false;

  private:
    FT_Library m_Library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> m_Faces;
};

CFaceLibrary& Library()
{
    static CFaceLibrary library;
    return library;
}

bool FindMatch(const WCHAR* faceName, int weight, bool italic, SMatch& out)
{
    const std::string family = faceName ? WideToUtf8(faceName) : std::string();
    const bool bold = weight >= 600;
    // The key holds the bold decision, not the weight: Arial at 700 italic gives "Arial|bi", and
    // weights 400 and 500 share "Arial|r".
    const std::string key = family + (bold ? "|b" : "|r") + (italic ? "i" : "");
    auto& matches = Library().m_Matches;
    const auto known = matches.find(key);
    if (known != matches.end()) {
        out = known->second;
        return true;
    }
    // Set before the first fontconfig call, so that the library's destructor calls FcFini even if
    // the match fails.
    Library().m_UsedFontconfig = true;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been applied to the pattern; they also supply
    // the family when none was named.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    int index = 0;
    // Stands when the match states no weight, so such a face counts as not bold.
    int matchedWeight = FC_WEIGHT_REGULAR;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
        // The string belongs to the match pattern, so it is copied before FcPatternDestroy. Only
        // successful matches are cached; a failed one is asked for again.
        out.file = reinterpret_cast<const char*>(file);
        out.index = index;
        out.bold = matchedWeight >= FC_WEIGHT_DEMIBOLD;
        matches.emplace(key, out);
    }
    FcPatternDestroy(match);
    return found;
}

// Pixels of a design-unit distance at em pixels per em, rounded up: the cell
// holds the ink that the face's own clipping box allows.
int ScaleUp(int units, int em, int unitsPerEm)
{
    // The small subtraction keeps rounding noise from pushing an exact result up a pixel. 1901
    // units at em 16 and 2048 units per em are 14.85, giving 15.
    return static_cast<int>(std::ceil(static_cast<double>(units) * em / unitsPerEm - 1e-9));
}

} // namespace

struct SFontFaceState {
    // Borrowed from CFaceLibrary; the font's destructor leaves it open for the other fonts.
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    std::string file;
    int index = 0;
    bool emboldenGlyphs = false;
    bool antialiased = true;
};

bool MatchFaceFile(const WCHAR* faceName, int weight, bool italic, std::string& file, int& index)
{
    SMatch match;
    if (!FindMatch(faceName, weight, italic, match)) return false;
    file = match.file;
    index = match.index;
    return true;
}

std::unique_ptr<CFontFace> CFontFace::Open(const LOGFONTW& request)
{
    SMatch match;
    if (!FindMatch(request.lfFaceName, request.lfWeight, request.lfItalic != 0, match)) return nullptr;
    FT_Face face = Library().Face(match.file, match.index);
    if (!face || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;

    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const int upem = face->units_per_EM;
    // A zero usWinAscent counts as no OS/2 metrics, and both values then come from the face, whose
    // descender is negative below the baseline.
    const int winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
    const int winDescent = os2 && os2->usWinAscent ? os2->usWinDescent : -face->descender;
    // Wide enough that negating the lowest LONG cannot overflow. A positive height is a cell
    // height: 20 pixels with 2048 units per em and a cell of 2288 units gives 17.9, so em 18.
    long long emAsked = 16;
    if (request.lfHeight < 0)
        emAsked = -static_cast<long long>(request.lfHeight);
    else if (request.lfHeight > 0 && winAscent + winDescent > 0)
        emAsked = std::max(1LL, std::llround(static_cast<double>(request.lfHeight) * upem / (winAscent + winDescent)));
    // FreeType keeps a size's pixels per em in 16 bits.
    if (emAsked > 0xFFFF) return nullptr;
    const int em = static_cast<int>(emAsked);

    std::unique_ptr<CFontFace> font(new CFontFace());
    font->m_State = new SFontFaceState();
    SFontFaceState& state = *font->m_State;
    state.face = face;
    state.file = match.file;
    state.index = match.index;
    // Glyphs are thickened only when bold was asked for and the matched face is lighter than
    // demibold; a bold face would be thickened twice.
    state.emboldenGlyphs = request.lfWeight >= 600 && !match.bold;
    state.antialiased = request.lfQuality != NONANTIALIASED_QUALITY;
    if (FT_New_Size(face, &state.size) != 0) {
        state.size = nullptr;
        return nullptr;
    }
    // FT_Set_Pixel_Sizes changes the face's active size, so without this it would rescale another
    // font's.
    FT_Activate_Size(state.size);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) return nullptr;
    font->m_Request = request;
    font->m_EmPixels = em;
    font->m_Ascent = ScaleUp(winAscent, em, upem);
    font->m_Descent = ScaleUp(winDescent, em, upem);
    // Metrics are in 1/64 pixel; adding 63 rounds up, so 800 (12.5 pixels) becomes 13.
    font->m_MaxAdvance = static_cast<int>((state.size->metrics.max_advance + 63) >> 6);
    return font;
}

CFontFace::~CFontFace()
{
    if (m_State && m_State->size) FT_Done_Size(m_State->size);
    delete m_State;
}

const char* CFontFace::FilePath() const
{
    return m_State->file.c_str();
}

int CFontFace::FaceIndex() const
{
    return m_State->index;
}

const SGlyphImage& CFontFace::Glyph(std::uint32_t code)
{
    if (code < 256) {
        if (!m_LowReady[code]) {
            // A failed render is cached as well, as an empty image. References handed out stay
            // good for the font's life: low slots are filled once, and unordered_map does not move
            // its elements when it grows.
            m_Low[code] = Render(code);
            m_LowReady[code] = true;
        }
        return m_Low[code];
    }
    const auto found = m_High.find(code);
    if (found != m_High.end()) return found->second;
    return m_High.emplace(code, Render(code)).first->second;
}

SGlyphImage CFontFace::Render(std::uint32_t code)
{
    SGlyphImage image;
    FT_Face face = m_State->face;
    FT_Activate_Size(m_State->size);
    const FT_UInt glyph = FT_Get_Char_Index(face, code);
    const FT_Int32 target = m_State->antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | target) != 0) return image;
    FT_GlyphSlot slot = face->glyph;
    if (m_State->emboldenGlyphs) FT_GlyphSlot_Embolden(slot);
    // Taken after emboldening, which can widen the advance, and rounded to nearest: 784 (12.25
    // pixels) gives 12. A glyph that loads but fails to render keeps this advance with no
    // coverage.
    image.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, m_State->antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return image;
    const FT_Bitmap& bitmap = slot->bitmap;
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.width = static_cast<int>(bitmap.width);
    image.rows = static_cast<int>(bitmap.rows);
    image.coverage.resize(static_cast<std::size_t>(image.width) * image.rows);
    for (int y = 0; y < image.rows; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        unsigned char* out = image.coverage.data() + static_cast<std::size_t>(y) * image.width;
        // Mono rows pack eight pixels to a byte, leftmost in the top bit: x = 10 tests 0x20 of
        // byte 1. They widen to 0 or 255, so drawing needs no separate case.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < image.width; ++x)
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else {
            std::memcpy(out, row, static_cast<std::size_t>(image.width));
        }
    }
    return image;
}

} // namespace zelplat
