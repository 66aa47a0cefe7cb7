// A font record of the font manager: the glyph atlas (and the optional effect
// atlas of outlines or glows), the glyph table indexed by character code, and
// the line metrics and spacing the layout uses.
#pragma once

#include <vector>

#include "Platform/Text/WideString.h"
#include "Render/TextureManager/Texture.h"

namespace zelcore {

struct SGlyph {
    // Top-left texture coordinate, 0 to 1.
    float u = 0, v = 0;
    // An effect glyph: the effect rectangle's offset from the glyph in pixels;
    // a resource glyph: its rectangle's left and top; 0 for a system font.
    float x = 0, y = 0;
    // Size in texture coordinates.
    float du = 0, dv = 0;
    // Size in pixels; w is the advance all measuring uses.
    float w = 0, h = 0;
    // 1 when the code has a glyph, 0 for a gap in the table.
    int exists = 0;
};

struct SFontInfo {
    zelplat::WString m_Key;
    CTexture m_Texture;
    // Empty when the font has no effect.
    CTexture m_EffectTexture;
    std::vector<SGlyph> m_Glyphs;
    // Empty when the font has no effect.
    std::vector<SGlyph> m_EffectGlyphs;
    // 256 for a system font, the highest code + 1 for a resource font.
    int m_CountGlyphs = 0;
    int m_Reserved = 0;
    // The line height in pixels before scaling.
    int m_Height = 0;
    float m_DTop = 0, m_DBottom = 0;
    // Added to a handle's own spacing when measuring.
    float m_IntervalX = 0, m_IntervalY = 0;
    int m_RefCount = 0;
    int m_Resource = 0;
};

// A vertex of a text quad: position and texture coordinate (FVF XYZ | TEX1).
struct STextVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(STextVertex) == 20);

} // namespace zelcore
