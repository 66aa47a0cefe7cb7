// Measuring: a character's and a text's extent in the handle's scales and
// spacing, with the record's glyph advances and line height.
#include <algorithm>
#include <cstdint>

#include "Core/Report.h"
#include "Render/FontManager/FontManager.h"
#include "Render/FontManager/TextRounding.h"

namespace zelcore {

namespace {

constexpr int kQuestionMark = 63;

// The glyph a code measures as: beyond the table the question mark when the
// table has one, else none (-1).
int MeasuredCode(const SFontInfo& record, unsigned short c)
{
    // A code inside the table is kept even when its exists flag is 0. With 100 glyphs, code 200
    // becomes 63; with 50 glyphs it becomes -1, since entry 63 is not there to read.
    if (c < record.m_CountGlyphs) return c;
    return record.m_CountGlyphs >= 64 ? kQuestionMark : -1;
}

} // namespace

float CFontManager::RasterKoef(const CFont& font) const
{
    return font.m_ScaleRaster ? m_KoefScaleRaster : 1.0f;
}

// Takes no question mark fallback, so a character can answer 0 here and still have a measured
// width.
int CFontManager::IsCharFont(CFont& font, unsigned short c)
{
    const SFontInfo* record = GetFontNode(font.m_ID);
    if (!record || c >= record->m_CountGlyphs) return 0;
    return record->m_Glyphs[c].exists;
}

ZELRESULT CFontManager::GetCharLength(CFont& font, unsigned short c, float& w, float& h)
{
    const SFontInfo* record = GetFontNode(font.m_ID);
    if (!record) {
        ZEL_ERROR("Null memory\n");
        return ZEL_FAIL;
    }
    // Cleared only once the record is found: on ZEL_FAIL the caller's w and h keep their old
    // values.
    w = h = 0;
    const int code = MeasuredCode(*record, c);
    if (code < 0 || c == '\n') return ZEL_OK;
    const float s = RasterKoef(font) * font.m_Scale;
    h = TextRoundNZ(static_cast<float>(record->m_Height) * font.m_ScaleY * s);
    w = TextRoundNZ(record->m_Glyphs[code].w * font.m_ScaleX * s);
    return ZEL_OK;
}

ZELRESULT CFontManager::GetTextLength(CFont& font, const unsigned short* text, float& w, float& h)
{
    return MeasureText(font, text, SIZE_MAX, w, h);
}

// A count below 0 is no characters, as 0 is.
ZELRESULT CFontManager::GetTextLength(CFont& font, const unsigned short* text, int count, float& w, float& h)
{
    return MeasureText(font, text, count > 0 ? static_cast<std::size_t>(count) : 0, w, h);
}

ZELRESULT CFontManager::MeasureText(CFont& font, const unsigned short* text, std::size_t limit, float& w, float& h)
{
    const SFontInfo* record = GetFontNode(font.m_ID);
    if (!record) {
        ZEL_ERROR("Null memory\n");
        return ZEL_FAIL;
    }
    const float k = RasterKoef(font);
    const float s = k * font.m_Scale;
    // The gaps follow the raster factor but not the font's own scales. A summed interval of 1 at a
    // factor of 1.5 gives 1.5, which rounds down to 1.
    const float gapX = TextRound((static_cast<float>(font.m_IntervalX) + record->m_IntervalX) * k);
    const float gapY = TextRound((static_cast<float>(font.m_IntervalY) + record->m_IntervalY) * k);
    const float lineH = TextRoundNZ(static_cast<float>(record->m_Height) * font.m_ScaleY * s);
    float x = 0, y = 0, widest = 0;
    for (std::size_t i = 0; text && i < limit && text[i]; ++i) {
        const unsigned short c = text[i];
        if (c == '\n') {
            // Each glyph adds a gap after itself, so the last one is taken off: two glyphs 10 wide
            // with a gap of 2 reach x = 24 and measure 22.
            widest = std::max(widest, x - gapX);
            y += lineH + gapY;
            x = 0;
            continue;
        }
        const int code = MeasuredCode(*record, c);
        // A character without a glyph adds neither width nor gap.
        if (code < 0) continue;
        x += TextRoundNZ(record->m_Glyphs[code].w * font.m_ScaleX * s) + gapX;
    }
    if (x != 0) {
        y += lineH;
        widest = std::max(widest, x - gapX);
    } else {
        y -= gapY;
    }
    // Negative intervals can pull the sums below zero, and an empty text with a positive line gap
    // ends at -gapY; both are held at 0.
    w = widest < 0 ? 0 : widest;
    h = y < 0 ? 0 : y;
    return ZEL_OK;
}

} // namespace zelcore
