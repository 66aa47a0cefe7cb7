// Text into quads: the text split into lines, each line placed by the
// alignment flags, and six vertices written for each glyph that the clip
// keeps, into the handle's memory or its locked vertex buffer. The layout is
// cached in the handle: the same text in the same place only refreshes colours.
#include <algorithm>

#include "Core/Report.h"
#include "Render/FontManager/FontManager.h"
#include "Render/FontManager/TextRounding.h"

namespace zelcore {

namespace {

constexpr float kTextZ = 0.9f;
// About 1 / 255, so a colour byte of 255 becomes 1.0 and one of 128 roughly 0.502.
constexpr float kByteToUnit = 0.003921569f;
// Bits of the flags argument. Centre is tested before right and middle before bottom, so flags of
// 3 centre a line; with no bit set the text starts at the top left.
constexpr unsigned long kCentre = 1, kRight = 2, kMiddle = 4, kBottom = 8;

// Unpacks a colour with alpha in its top byte, then red, green and blue: 0x80FF0000 gives an alpha
// of about 0.5, full red and no green or blue.
void SetColour(D3DMATERIAL9& material, unsigned long colour)
{
    material.Diffuse.a = static_cast<float>((colour >> 24) & 0xFF) * kByteToUnit;
    material.Diffuse.r = static_cast<float>((colour >> 16) & 0xFF) * kByteToUnit;
    material.Diffuse.g = static_cast<float>((colour >> 8) & 0xFF) * kByteToUnit;
    material.Diffuse.b = static_cast<float>(colour & 0xFF) * kByteToUnit;
    material.Ambient = material.Diffuse;
}

// Compares the corners alone: the width and height DrawTextW caches are derived from them, and the
// caller's rectangle may carry other values there.
bool SameCorners(const zelmath::Rect2<float>& a, const zelmath::Rect2<float>& b)
{
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Null counts as empty text, which is also how DrawTextW caches it, so repeated calls with null
// can still hit the cache.
bool SameText(const zelplat::WString& cached, const unsigned short* text)
{
    return cached == (text ? text : ZW(""));
}

// Two triangles, clockwise on screen: bottom-left, top-left, top-right, then
// top-right, bottom-right, bottom-left; corners moved onto texel centres.
void WriteQuad(STextVertex* v, float left, float top, float right, float bottom, const SGlyph& g)
{
    // All four edges move by the same half pixel, so the size is kept: a glyph 10 wide at x 20
    // spans 19.5 to 29.5.
    left -= 0.5f;
    right -= 0.5f;
    top -= 0.5f;
    bottom -= 0.5f;
    const STextVertex bl = {left, bottom, kTextZ, g.u, g.v + g.dv};
    const STextVertex tl = {left, top, kTextZ, g.u, g.v};
    const STextVertex tr = {right, top, kTextZ, g.u + g.du, g.v};
    const STextVertex br = {right, bottom, kTextZ, g.u + g.du, g.v + g.dv};
    v[0] = bl;
    v[1] = tl;
    v[2] = tr;
    v[3] = tr;
    v[4] = br;
    v[5] = bl;
}

} // namespace

// SplitLines and WriteQuads read the rectangle, clip and flags from the handle's cache, not from
// arguments, so the cache has to be filled before either runs.
ZELRESULT CFontManager::DrawTextW(CFont& font, const zelmath::Rect2<float>& rect, const unsigned short* text, int clip,
                                  unsigned long colour, unsigned long mode, unsigned long effectColour,
                                  unsigned long flags)
{
    if (!font.m_bChange && SameCorners(rect, font.m_CacheRect) && SameText(font.m_CacheText, text) &&
        flags == font.m_CacheFlags && mode == font.m_CacheMode && clip == font.m_CacheClip) {
        // Colours live in the materials and not in the vertices, so a new colour leaves the quads
        // as they are.
        if (colour != font.m_CacheColor) {
            font.m_CacheColor = static_cast<DWORD>(colour);
            SetColour(font.m_Material, colour);
        }
        if (effectColour != font.m_CacheEffectColor) {
            font.m_CacheEffectColor = static_cast<DWORD>(effectColour);
            SetColour(font.m_EffectMaterial, effectColour);
        }
        return ZEL_OK;
    }
    // SplitLines appends to this list and WriteQuads indexes it by line number, so offsets left
    // from the previous text would place lines wrongly.
    m_LineOffsets.clear();
    font.m_CacheMode = static_cast<DWORD>(mode);
    // Cleared ahead of the work; the failure paths below set it again, so that an identical call
    // retries instead of taking the cached path.
    font.m_bChange = false;
    font.m_CacheColor = static_cast<DWORD>(colour);
    font.m_CacheEffectColor = static_cast<DWORD>(effectColour);
    font.m_CacheRect = zelmath::Rect2<float>{rect.x1,           rect.y1,           rect.x2,        rect.y2,
                                             rect.x2 - rect.x1, rect.y2 - rect.y1, rect.reserved1, rect.reserved2};
    font.m_CacheClip = clip;
    font.m_CacheFlags = static_cast<DWORD>(flags);
    SetColour(font.m_Material, colour);
    SetColour(font.m_EffectMaterial, effectColour);
    font.m_CacheText = text ? text : ZW("");

    const SFontInfo* record = GetFontNode(font.m_ID);
    if (!record) {
        ZEL_ERROR("Null font node!!!");
        // Laid out again next time, when the record may be there.
        font.m_bChange = true;
        return ZEL_FAIL;
    }
    float maxGlyphH = 0;
    float height = 0;
    const int lineCount = SplitLines(font, *record, text, maxGlyphH);
    const float k = RasterKoef(font);
    // Glyph sizes and line heights scale by s, while spacing scales by k alone and so ignores the
    // handle's own m_Scale.
    const float s = k * font.m_Scale;
    const float lineAdvance = TextRoundNZ(static_cast<float>(record->m_Height) * font.m_ScaleY * s) +
                              TextRound((static_cast<float>(font.m_IntervalY) + record->m_IntervalY) * k);
    for (int i = 0; i < lineCount; ++i) {
        // The spacing belongs to the line feed, so an unclosed last line adds its bare height.
        // With a height of 20, a spacing of 1 and scales of 1, two lines parted by a line feed
        // take 21 + 20 = 41.
        const bool closedByLineFeed = m_LineLengths[i] < 0;
        height += closedByLineFeed ? lineAdvance : TextRound(static_cast<float>(record->m_Height) * font.m_ScaleY * s);
    }
    // The rectangle is widened by one pixel on each side, as SplitLines and WriteQuads do too. For
    // y from 10 to 110 and a height of 41, middle gives (111 - 9 - 41) * 0.5 + 9 = 39.5 before
    // rounding.
    const float top = rect.y1 - 1, bottom = rect.y2 + 1;
    float startY = top;
    if (flags & kMiddle)
        startY = (bottom - top - height) * 0.5f + top;
    else if (flags & kBottom)
        startY = bottom - height;
    const ZELRESULT result = WriteQuads(font, *record, lineCount, TextRound(startY), maxGlyphH);
    if (result < 0) font.m_bChange = true;
    return result;
}

// Lines into m_Lines with their start x in m_LineOffsets; a line closed by a
// line feed keeps its length negated (-1 - length), so the height knows it.
int CFontManager::SplitLines(CFont& font, const SFontInfo& record, const unsigned short* text, float& maxGlyphH)
{
    const float k = RasterKoef(font);
    const float s = k * font.m_Scale;
    const float gapX = TextRound((static_cast<float>(font.m_IntervalX) + record.m_IntervalX) * k);
    const float left = font.m_CacheRect.x1 - 1, right = font.m_CacheRect.x2 + 1;
    const unsigned long flags = font.m_CacheFlags;
    int lines = 0;
    int length = 0;
    float width = 0;
    bool open = false;
    // Ends the current line: works out its start x, stores its length and resets the counters for
    // the next one.
    auto close = [&](bool byLineFeed) {
        // Each glyph added a gap after itself; the last one is taken back so that alignment uses
        // the visible width.
        if (length > 0) width -= gapX;
        float x = left;
        // With left 0, right 100 and a width of 40, a centred line starts at 30 and a
        // right-aligned one at 60.
        if (flags & kCentre)
            x = (right - left - width) * 0.5f + left;
        else if (flags & kRight)
            x = right - width;
        // The terminator fits because a line holds at most kMaxLineChars (350) codes in a row of
        // kLineRoom (400).
        m_Lines[lines][length] = 0;
        // The extra -1 keeps an empty closed line (-1) apart from an empty open one (0). Five
        // characters closed by a line feed give -6, and -1 - (-6) gives 5 back.
        m_LineLengths[lines] = byLineFeed ? -1 - length : length;
        m_LineOffsets.push_back(x);
        ++lines;
        length = 0;
        width = 0;
        open = false;
    };
    // Null text gives no lines, and whatever follows the hundredth line is dropped.
    for (const unsigned short* p = text; p && *p && lines < kMaxLines; ++p) {
        unsigned short c = *p;
        if (c == '\n') {
            close(true);
            continue;
        }
        // Keeps every stored code a valid index into the glyph table, which WriteQuads relies on.
        // A code past the end becomes 63, the question mark, or is skipped when the table is too
        // short to hold that.
        if (c >= record.m_CountGlyphs) {
            if (record.m_CountGlyphs < 64) continue;
            c = 63;
        }
        open = true;
        // Characters past the limit are dropped up to the next line feed; they do not wrap onto a
        // new line.
        if (length >= kMaxLineChars) continue;
        m_Lines[lines][length++] = c;
        // Rounded glyph by glyph, as WriteQuads does when it steps x, so the measured width
        // matches the placed quads.
        width += TextRoundNZ(record.m_Glyphs[c].w * font.m_ScaleX * s) + gapX;
        maxGlyphH = std::max(maxGlyphH, record.m_Glyphs[c].h);
    }
    // Closes a last line that has no line feed. Text ending in a line feed adds no empty line
    // after it.
    if (open && lines < kMaxLines) close(false);
    return lines;
}

ZELRESULT CFontManager::WriteQuads(CFont& font, const SFontInfo& record, int lineCount, float startY, float maxGlyphH)
{
    unsigned int glyphs = 0;
    // Counts every stored code, including gaps and glyphs the clip will drop, so this is an upper
    // bound on the quads.
    for (int i = 0; i < lineCount; ++i)
        glyphs += static_cast<unsigned int>(m_LineLengths[i] < 0 ? -1 - m_LineLengths[i] : m_LineLengths[i]);
    if (glyphs == 0) {
        font.m_CountChars = 0;
        return ZEL_OK;
    }
    // Never more quads than the buffer was created for; longer text loses its tail. Skipped glyphs
    // do not use up the budget, since only written quads count against it.
    const unsigned int budget = std::min(glyphs, font.m_MaxChars);
    if (budget == 0) {
        font.m_CountChars = 0;
        return ZEL_OK;
    }
    STextVertex* out = font.m_pVertices;
    if (!out) {
        void* data = nullptr;
        // Six vertices of 20 bytes each make 120 bytes a glyph, so a budget of 10 locks 1200
        // bytes.
        if (font.m_Buffer.Lock(0, budget * 6 * sizeof(STextVertex), &data, 0) < 0 || !data) {
            ZEL_ERROR("DrawText. Lock font buffer.");
            return ZEL_FAIL;
        }
        out = static_cast<STextVertex*>(data);
    }

    const float k = RasterKoef(font);
    const float s = k * font.m_Scale;
    const float gapX = TextRound((static_cast<float>(font.m_IntervalX) + record.m_IntervalX) * k);
    const float lineGap = TextRound((static_cast<float>(font.m_IntervalY) + record.m_IntervalY) * k);
    const float lineH = TextRoundNZ(static_cast<float>(record.m_Height) * s * font.m_ScaleY);
    const float clipH = TextRoundNZ(s * maxGlyphH * font.m_ScaleY);
    const float left = TextRound(font.m_CacheRect.x1 - 1), right = font.m_CacheRect.x2 + 1;
    // Lines start at the rounded top, so the clip measures from it too (as
    // glyphs from the rounded left): else a top of .5 drops the first line.
    const float top = TextRound(font.m_CacheRect.y1 - 1), bottom = font.m_CacheRect.y2 + 1;
    const bool clip = font.m_CacheClip != 0;
    const bool effect = !record.m_EffectGlyphs.empty();
    unsigned int written = 0;
    float y = startY;
    for (int line = 0; line < lineCount && written < budget; ++line) {
        // A line is kept only when both its top and its bottom, by the tallest glyph of the text,
        // lie inside; a partly visible line is dropped whole.
        if (clip && (y < top || y > bottom || y + clipH < top || y + clipH > bottom)) {
            y += clipH + lineGap;
            continue;
        }
        const int length = m_LineLengths[line] < 0 ? -1 - m_LineLengths[line] : m_LineLengths[line];
        float x = TextRound(m_LineOffsets[static_cast<std::size_t>(line)]);
        for (int i = 0; i < length && written < budget; ++i) {
            const unsigned short c = m_Lines[line][i];
            const SGlyph& g = record.m_Glyphs[c];
            const float gw = TextRoundNZ(s * g.w * font.m_ScaleX);
            // A gap in the table has no texels: its quad would show whatever
            // lies at the atlas's corner.
            const bool inside = !clip || (x >= left && x <= right && x + gw >= left && x + gw <= right);
            // A skipped glyph writes nothing but still advances x below, so its neighbours keep
            // their places.
            if (g.exists && inside) {
                // Indexed by quads written and not by character, so the quads stay packed without
                // holes.
                STextVertex* v = out + static_cast<std::size_t>(written) * 6;
                if (effect) {
                    // The effect glyph supplies the quad's offset, size and texture coordinates,
                    // while the advance still comes from the plain glyph.
                    const SGlyph& e = record.m_EffectGlyphs[c];
                    const float qLeft = x + TextRoundNZ(s * e.x * font.m_ScaleX);
                    const float qTop = y - TextRound(s * record.m_DTop) + TextRoundNZ(s * e.y * font.m_ScaleY);
                    WriteQuad(v, qLeft, qTop, qLeft + TextRoundNZ(s * e.w * font.m_ScaleX),
                              qTop + TextRoundNZ(s * e.h * font.m_ScaleY), e);
                } else {
                    const float qTop = y - TextRound(record.m_DTop);
                    WriteQuad(v, x, qTop, x + gw, qTop + TextRoundNZ(s * g.h * font.m_ScaleY), g);
                }
                ++written;
            }
            x += gw + gapX;
        }
        y += lineH + lineGap;
    }
    // Only the vertex buffer was locked; quads in memory need no unlock.
    if (!font.m_pVertices && font.m_Buffer.Unlock() < 0) {
        ZEL_ERROR("Unlock font buffer\n");
        return ZEL_FAIL;
    }
    font.m_CountChars = written;
    return ZEL_OK;
}

} // namespace zelcore
