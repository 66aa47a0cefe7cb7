// The metrics file of a resource font: an XML "Font" element naming the font
// and its texture size, with one "Symbol" per character giving its glyph
// rectangle (and, for fonts with an effect, the effect rectangle) in texels.
// The file comes from outside: anything malformed is reported and refused.
#pragma once

#include <vector>

#include "Core/CoreTypes.h"
#include "Platform/Text/WideString.h"
#include "Render/FontManager/FontInfo.h"

namespace zelcore {

class TiXmlDocument;

struct SFontMetrics {
    zelplat::WString m_Name;
    int m_Width = 0, m_Height = 0;
    int m_WithEffect = 0;
    int m_DTop = 0, m_DBottom = 0;
    int m_IntervalX = 0, m_IntervalY = 0;
    int m_MaxH = 0;
    // Indexed by code, the highest code + 1 entries; codes without a "Symbol"
    // have exists 0. Effect glyphs only when m_WithEffect is non-zero.
    std::vector<SGlyph> m_Glyphs;
    std::vector<SGlyph> m_EffectGlyphs;
};

// ZEL_OK with out filled, or ZEL_FAIL after reporting what is wrong.
ZELRESULT ReadFontMetrics(const TiXmlDocument& document, SFontMetrics& out);

} // namespace zelcore
