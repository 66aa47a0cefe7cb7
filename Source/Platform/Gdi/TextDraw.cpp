// Fonts, text extents and metrics, and drawing text into the bitmap of a
// memory context: each glyph's coverage blends the text colour over the
// pixels, so white on black leaves the coverage in every colour byte.
#include <algorithm>
#include <cstring>

#include "Platform/Gdi/GdiObjects.h"
#include "Platform/Text/WideConvert.h"

namespace {

// The font of a context that has none selected, as Windows' system font is.
HFONT DefaultFont()
{
    // Made on the first call and kept for the process, a failure included. The stock mark makes
    // DeleteObject refuse it, since contexts without a font depend on it.
    static HFONT font = [] {
        LOGFONTW request = {};
        request.lfHeight = -16;
        request.lfWeight = FW_NORMAL;
        request.lfQuality = ANTIALIASED_QUALITY;
        HFONT made = CreateFontIndirectW(&request);
        if (made) made->m_Stock = true;
        return made;
    }();
    return font;
}

zelplat::CFontFace* FaceOf(HDC dc)
{
    // The handle is checked against the live contexts before its fields are read, so callers may
    // use dc once a face has come back.
    if (!zelplat::IsLiveDc(dc)) return nullptr;
    HFONT font = dc->m_Font ? dc->m_Font : DefaultFont();
    return font ? font->m_Face.get() : nullptr;
}

// Calls f(advance index, glyph) for each code point of count units.
template <class F> void ForEachGlyph(zelplat::CFontFace& face, LPCWSTR text, std::size_t count, F f)
{
    std::size_t i = 0;
    int index = 0;
    while (i < count) {
        // DecodeUtf16 moves i past the units it consumed, which is what ends the loop.
        const char32_t code = zelplat::DecodeUtf16(text, count, i);
        f(index++, face.Glyph(static_cast<std::uint32_t>(code)));
    }
}

int TextWidth(zelplat::CFontFace& face, LPCWSTR text, std::size_t count, const INT* dx)
{
    // Given advances replace the glyphs' own, in the same way as the pen moves in ExtTextOutW, so
    // the measured width matches what is drawn.
    int width = 0;
    ForEachGlyph(face, text, count,
                 [&](int index, const zelplat::SGlyphImage& glyph) { width += dx ? dx[index] : glyph.advance; });
    return width;
}

// Half-open box in bitmap pixels: right and bottom lie just outside it.
struct SClip {
    int left, top, right, bottom;
};

SClip Intersect(SClip a, const RECT& b)
{
    return {std::max<int>(a.left, b.left), std::max<int>(a.top, b.top), std::min<int>(a.right, b.right),
            std::min<int>(a.bottom, b.bottom)};
}

// A COLORREF (0x00BBGGRR) as a 32-bit DIB pixel (0x00RRGGBB).
DWORD PixelOf(COLORREF colour)
{
    // Red and blue trade places and green stays: 0x00112233 becomes 0x00332211. The top byte is
    // dropped.
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

void Fill(HBITMAP bitmap, SClip area, DWORD pixel)
{
    for (int y = area.top; y < area.bottom; ++y)
        std::fill(bitmap->Row(y) + area.left, bitmap->Row(y) + area.right, pixel);
}

// Moves each of the three colour bytes from under towards over by coverage/255. With under 0, over
// 255 and coverage 128, (32640 + 127) / 255 gives 128, the coverage itself. The top byte of the
// result is 0.
DWORD Blend(DWORD under, DWORD over, unsigned coverage)
{
    DWORD out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((under >> shift) & 0xFF);
        const int b = static_cast<int>((over >> shift) & 0xFF);
        out |= static_cast<DWORD>(a + ((b - a) * static_cast<int>(coverage) + 127) / 255) << shift;
    }
    return out;
}

void DrawGlyph(HBITMAP bitmap, SClip clip, int penX, int baseline, const zelplat::SGlyphImage& glyph, DWORD pixel)
{
    const int x0 = penX + glyph.left;
    // The glyph's top counts upwards from the baseline while bitmap rows count downwards: baseline
    // 20 and top 12 put the first row at 8.
    const int y0 = baseline - glyph.top;
    const int left = std::max(clip.left, x0), right = std::min(clip.right, x0 + glyph.width);
    const int top = std::max(clip.top, y0), bottom = std::min(clip.bottom, y0 + glyph.rows);
    for (int y = top; y < bottom; ++y) {
        // Coverage is indexed from the glyph's unclipped origin, so a glyph cut at the left or top
        // still shows its right part.
        const unsigned char* coverage = glyph.coverage.data() + static_cast<std::size_t>(y - y0) * glyph.width;
        DWORD* row = bitmap->Row(y);
        for (int x = left; x < right; ++x) {
            const unsigned c = coverage[x - x0];
            // Full coverage stores the colour directly and zero leaves the pixel alone; only the
            // edges pay for Blend.
            if (c == 255)
                row[x] = pixel;
            else if (c != 0)
                row[x] = Blend(row[x], pixel, c);
        }
    }
}

} // namespace

HFONT CreateFontIndirectW(const LOGFONTW* request)
{
    if (!request) return nullptr;
    LOGFONTW copy = *request;
    // FindMatch reads the name up to its terminator, so an unterminated name from the caller is
    // cut to 31 units here.
    copy.lfFaceName[LF_FACESIZE - 1] = 0;
    std::unique_ptr<zelplat::CFontFace> face = zelplat::CFontFace::Open(copy);
    if (!face) return nullptr;
    auto* font = new HFONT__();
    font->m_Face = std::move(face);
    // Registration makes the handle count as live; it comes last, when the object already owns its
    // face.
    zelplat::RegisterGdiObject(font);
    return font;
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR faceName)
{
    LOGFONTW request = {};
    request.lfHeight = height;
    request.lfWidth = width;
    request.lfEscapement = escapement;
    request.lfOrientation = orientation;
    request.lfWeight = weight;
    // Compared with 0 before narrowing, since a flag such as 0x100 would become 0 in a BYTE.
    request.lfItalic = static_cast<BYTE>(italic != 0);
    request.lfUnderline = static_cast<BYTE>(underline != 0);
    request.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    request.lfCharSet = static_cast<BYTE>(charSet);
    request.lfOutPrecision = static_cast<BYTE>(outPrecision);
    request.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    request.lfQuality = static_cast<BYTE>(quality);
    request.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Copies at most 31 units; the zeroed struct supplies the terminator. A null name leaves it
    // empty, and fontconfig then picks the family.
    for (int i = 0; faceName && i < LF_FACESIZE - 1 && faceName[i]; ++i)
        request.lfFaceName[i] = faceName[i];
    return CreateFontIndirectW(&request);
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size)
{
    zelplat::CFontFace* face = FaceOf(dc);
    // Null text is accepted with a count of 0 and gives width 0 with the full line height.
    if (!face || !size || count < 0 || (count > 0 && !text)) return FALSE;
    size->cx = TextWidth(*face, text, static_cast<std::size_t>(count), nullptr);
    size->cy = face->Ascent() + face->Descent();
    return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics)
{
    zelplat::CFontFace* face = FaceOf(dc);
    if (!face || !metrics) return FALSE;
    const LOGFONTW& request = face->Request();
    *metrics = {};
    metrics->tmAscent = face->Ascent();
    metrics->tmDescent = face->Descent();
    metrics->tmHeight = face->Ascent() + face->Descent();
    // The part of the cell beyond the em: ascent 15 and descent 4 at em 16 leave 3. It is held at
    // 0 for faces whose cell is smaller than the em.
    metrics->tmInternalLeading = std::max(0, metrics->tmHeight - face->EmPixels());
    // Renders the letter on first use; the font's cache keeps it for later drawing.
    metrics->tmAveCharWidth = face->Glyph('x').advance;
    metrics->tmMaxCharWidth = face->MaxAdvance();
    metrics->tmWeight = request.lfWeight == FW_DONTCARE ? FW_NORMAL : request.lfWeight;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 32;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 32;
    metrics->tmItalic = request.lfItalic;
    metrics->tmUnderlined = request.lfUnderline;
    metrics->tmStruckOut = request.lfStrikeOut;
    metrics->tmPitchAndFamily = request.lfPitchAndFamily;
    metrics->tmCharSet = request.lfCharSet;
    return TRUE;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx)
{
    zelplat::CFontFace* face = FaceOf(dc);
    if (!face || (count > 0 && !text) || !dc->m_Memory) return FALSE;
    HBITMAP bitmap = dc->m_Bitmap;
    // A memory context with no bitmap selected reports success and draws nothing.
    if (!bitmap) return TRUE;
    const SClip whole = {0, 0, bitmap->m_Width, bitmap->m_Height};
    if ((options & ETO_OPAQUE) && rect) Fill(bitmap, Intersect(whole, *rect), PixelOf(dc->m_BkColour));

    // Measured before drawing because right and centred alignment need the whole width to place
    // the first glyph. The glyphs rendered here are cached for the drawing pass.
    const int width = TextWidth(*face, text, count, dx);
    // The fields are compared whole, not bit by bit: TA_CENTER (6) contains the TA_RIGHT bit (2),
    // and TA_BASELINE (24) contains TA_BOTTOM (8).
    const UINT horizontal = dc->m_Align & (TA_LEFT | TA_RIGHT | TA_CENTER);
    const UINT vertical = dc->m_Align & (TA_TOP | TA_BOTTOM | TA_BASELINE);
    // With x = 100 and width 31, centred text starts at 85 and right-aligned text at 69.
    const int left = horizontal == TA_CENTER ? x - width / 2 : horizontal == TA_RIGHT ? x - width : x;
    // With y = 50, ascent 15 and descent 4, the baseline is 65 for top alignment, 46 for bottom
    // and 50 for baseline.
    const int baseline = vertical == TA_BASELINE ? y : vertical == TA_BOTTOM ? y - face->Descent() : y + face->Ascent();
    SClip clip = ((options & ETO_CLIPPED) && rect) ? Intersect(whole, *rect) : whole;
    if (clip.left >= clip.right || clip.top >= clip.bottom) return TRUE;
    // The whole text cell is painted before the first glyph; filling per glyph would erase ink
    // that overhangs from its neighbour.
    if (dc->m_BkMode == OPAQUE) {
        const RECT cell = {left, baseline - face->Ascent(), left + width, baseline + face->Descent()};
        const SClip box = Intersect(clip, cell);
        if (box.left < box.right && box.top < box.bottom) Fill(bitmap, box, PixelOf(dc->m_BkColour));
    }
    const DWORD pixel = PixelOf(dc->m_TextColour);
    int pen = left;
    ForEachGlyph(*face, text, count, [&](int index, const zelplat::SGlyphImage& glyph) {
        // The pen advances for clipped glyphs too, so the visible ones keep their places.
        DrawGlyph(bitmap, clip, pen, baseline, glyph, pixel);
        pen += dx ? dx[index] : glyph.advance;
    });
    return TRUE;
}
