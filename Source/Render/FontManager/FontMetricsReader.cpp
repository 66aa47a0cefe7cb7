// Reads a resource font's metrics file into glyph tables. Rectangles are
// inclusive: a glyph from left to right spans right - left + 1 texels, and
// must lie inside the texture the file declares.
#include "Render/FontManager/FontMetricsReader.h"

#include "Core/Report.h"
#include "Core/Xml/TiXmlDocument.h"
#include "Core/Xml/TiXmlElement.h"
#include "Platform/Text/WideConvert.h"

namespace zelcore {

namespace {

// Wide enough that no sum of two file values overflows.
struct SRect {
    long long left = 0, top = 0, right = 0, bottom = 0;
};

// An optional integer attribute: 0 when absent; false, after reporting, when
// present and not an integer.
bool OptionalInt(const TiXmlElement& element, const char* name, int& value)
{
    value = 0;
    const TiXmlAttribute* attribute = element.Attributes().FindUpper(name);
    if (!attribute) return true;
    if (attribute->QueryIntValue(&value) == TiXmlAttribute::QuerySuccess) return true;
    ZEL_ERROR("Font. Invalid value of attribute %s.", zelplat::Utf8ToWide(attribute->Name()).c_str());
    return false;
}

// "left", "top", "right", "bottom" when "left" is there, else "x", "y", "w", "h".
bool ReadRect(const TiXmlElement& element, SRect& rect)
{
    int a = 0, b = 0, c = 0, d = 0;
    const bool corners = element.Attributes().FindUpper("left") != nullptr;
    if (corners ? !(OptionalInt(element, "left", a) && OptionalInt(element, "top", b) &&
                    OptionalInt(element, "right", c) && OptionalInt(element, "bottom", d))
                : !(OptionalInt(element, "x", a) && OptionalInt(element, "y", b) && OptionalInt(element, "w", c) &&
                    OptionalInt(element, "h", d)))
        return false;
    rect = {a, b, corners ? c : static_cast<long long>(a) + c, corners ? d : static_cast<long long>(b) + d};
    return true;
}

// The rectangle at (dx, dy) from its own place lies inside the texture.
bool InsideTexture(const SRect& r, long long dx, long long dy, const SFontMetrics& m)
{
    const long long left = r.left + dx, top = r.top + dy, right = r.right + dx, bottom = r.bottom + dy;
    return left >= 0 && top >= 0 && left <= right && top <= bottom && right < m.m_Width && bottom < m.m_Height;
}

SGlyph GlyphOf(const SRect& r, long long u, long long v, float x, float y, const SFontMetrics& m)
{
    SGlyph g;
    const float width = static_cast<float>(m.m_Width), height = static_cast<float>(m.m_Height);
    const long long rw = r.right - r.left, rh = r.bottom - r.top;
    g.u = static_cast<float>(u) / width;
    g.v = static_cast<float>(v) / height;
    g.x = x;
    g.y = y;
    g.du = static_cast<float>(rw + 1) / width;
    g.dv = static_cast<float>(rh + 1) / height;
    g.w = static_cast<float>(rw + 1);
    g.h = static_cast<float>(rh + 1);
    g.exists = 1;
    return g;
}

bool ReadHeader(const TiXmlElement& font, SFontMetrics& out)
{
    if (!OptionalInt(font, "Width", out.m_Width) || !OptionalInt(font, "Height", out.m_Height) ||
        !OptionalInt(font, "WithEffect", out.m_WithEffect) || !OptionalInt(font, "DTop", out.m_DTop) ||
        !OptionalInt(font, "DBottom", out.m_DBottom) || !OptionalInt(font, "IntervalX", out.m_IntervalX) ||
        !OptionalInt(font, "IntervalY", out.m_IntervalY) || !OptionalInt(font, "MaxH", out.m_MaxH))
        return false;
    if (out.m_Width <= 0 || out.m_Height <= 0) {
        ZEL_ERROR("Invalid parameters texture font.");
        return false;
    }
    if (out.m_MaxH <= 0) {
        ZEL_ERROR("Height font == 0");
        return false;
    }
    return true;
}

// One "Symbol": its code, its glyph and, with an effect, its effect glyph.
bool ReadSymbol(const TiXmlElement& symbol, SFontMetrics& out, int& code, SGlyph& glyph, SGlyph& effect)
{
    code = symbol.Attributes().FindUpper("Char")->ValueUtf8()[0];
    const TiXmlElement* rectElement = symbol.FirstChildElementUpper("Rect");
    SRect rect;
    if (!ReadRect(rectElement ? *rectElement : symbol, rect)) return false;
    if (!InsideTexture(rect, 0, 0, out)) {
        ZEL_ERROR("Font. Rect of Symbol %i outside texture.", code);
        return false;
    }
    glyph = GlyphOf(rect, rect.left, rect.top, static_cast<float>(rect.left), static_cast<float>(rect.top), out);
    if (!out.m_WithEffect) return true;
    const TiXmlElement* effectElement = symbol.FirstChildElementUpper("RectE");
    if (!effectElement) {
        ZEL_ERROR("No find teg Rect effect for Symbol.");
        return false;
    }
    SRect e;
    if (!ReadRect(*effectElement, e)) return false;
    // The effect rectangle's left and top are offsets from the glyph's.
    if (!InsideTexture({0, 0, e.right - e.left, e.bottom - e.top}, rect.left + e.left, rect.top + e.top, out)) {
        ZEL_ERROR("Font. Rect of Symbol %i outside texture.", code);
        return false;
    }
    effect =
        GlyphOf(e, rect.left + e.left, rect.top + e.top, static_cast<float>(e.left), static_cast<float>(e.top), out);
    return true;
}

} // namespace

ZELRESULT ReadFontMetrics(const TiXmlDocument& document, SFontMetrics& out)
{
    out = SFontMetrics();
    const TiXmlElement* font = document.FirstChildElementUpper("Font");
    if (!font) {
        ZEL_ERROR("No find teg <Font>");
        return ZEL_FAIL;
    }
    const TiXmlAttribute* name = font->Attributes().FindUpper("Name");
    if (!name) {
        ZEL_ERROR("No find attribute Name.");
        return ZEL_FAIL;
    }
    out.m_Name = name->ValueUtf8();
    if (!ReadHeader(*font, out)) return ZEL_FAIL;
    if (!font->FirstChildElementUpper("Symbol")) {
        ZEL_ERROR("No find teg Symbol.");
        return ZEL_FAIL;
    }
    for (const TiXmlElement* symbol = font->IterateChildrenElementUpper("Symbol", nullptr); symbol;
         symbol = font->IterateChildrenElementUpper("Symbol", symbol)) {
        if (!symbol->Attributes().FindUpper("Char")) continue;
        int code = 0;
        SGlyph glyph, effect;
        if (!ReadSymbol(*symbol, out, code, glyph, effect)) return ZEL_FAIL;
        if (static_cast<std::size_t>(code) >= out.m_Glyphs.size()) {
            out.m_Glyphs.resize(static_cast<std::size_t>(code) + 1);
            if (out.m_WithEffect) out.m_EffectGlyphs.resize(static_cast<std::size_t>(code) + 1);
        }
        out.m_Glyphs[static_cast<std::size_t>(code)] = glyph;
        if (out.m_WithEffect) out.m_EffectGlyphs[static_cast<std::size_t>(code)] = effect;
    }
    // Symbols without "Char" are skipped: a file of only those has no glyph.
    if (out.m_Glyphs.empty()) {
        ZEL_ERROR("No find teg Symbol.");
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

} // namespace zelcore
