// The same faces rendered straight through FreeType, to compare the text
// rasteriser and the atlases built on it with: a hinted, antialiased glyph at
// a pixel size, and the Windows ascent of the face (its OS/2 clipping ascent
// scaled and rounded up).
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace zeltest {

// Renders single glyphs and computes line metrics directly with FreeType, so tests have values
// that do not come from the code they check. The constructor opens the face, selects its Unicode
// charmap, sets the pixel size and works out the metrics; Ok() must be true before a glyph is
// requested. Glyph() loads into the face's shared slot and copies the result out, so a returned
// glyph outlives the next load.
struct SReferenceGlyph {
    int advance = 0, left = 0, top = 0, width = 0, rows = 0;
    std::vector<unsigned char> coverage;
    unsigned char At(int x, int y) const
    {
        // Positions outside the bitmap read as 0, so a caller can scan a whole surface and find no
        // ink around the glyph.
        return x >= 0 && y >= 0 && x < width && y < rows ? coverage[static_cast<size_t>(y) * width + x] : 0;
    }
};

class CFreeTypeReference {
  public:
    CFreeTypeReference(const std::string& file, int index, int pixels)
    {
        // The chain stops at the first failure, leaving later handles null for the destructor to
        // skip.
        m_Ok = FT_Init_FreeType(&m_Library) == 0 && FT_New_Face(m_Library, file.c_str(), index, &m_Face) == 0 &&
               FT_Select_Charmap(m_Face, FT_ENCODING_UNICODE) == 0 &&
               FT_Set_Pixel_Sizes(m_Face, 0, static_cast<FT_UInt>(pixels)) == 0;
        if (!m_Ok) return;
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_Face, FT_SFNT_OS2));
        const double scale = static_cast<double>(pixels) / m_Face->units_per_EM;
        // Subtracting 1e-9 stops floating-point noise from adding a pixel: 14.0000000001 gives 14,
        // not 15.
        m_Ascent = static_cast<int>(std::ceil(os2->usWinAscent * scale - 1e-9));
        m_Descent = static_cast<int>(std::ceil(os2->usWinDescent * scale - 1e-9));
    }
    ~CFreeTypeReference()
    {
        if (m_Face) FT_Done_Face(m_Face);
        if (m_Library) FT_Done_FreeType(m_Library);
    }
    CFreeTypeReference(const CFreeTypeReference&) = delete;
    CFreeTypeReference& operator=(const CFreeTypeReference&) = delete;

    bool Ok() const { return m_Ok; }
    int Ascent() const { return m_Ascent; }
    int Descent() const { return m_Descent; }

    SReferenceGlyph Glyph(unsigned long code) const
    {
        SReferenceGlyph g;
        if (FT_Load_Char(m_Face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return g;
        const FT_GlyphSlot slot = m_Face->glyph;
        // Advances are in 64ths of a pixel, and adding 32 rounds to the nearest: 600 is 9.375
        // pixels and gives 9.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.rows = static_cast<int>(slot->bitmap.rows);
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
                g.coverage.push_back(slot->bitmap.buffer[y * slot->bitmap.pitch + x]);
        return g;
    }

    FT_Face Face() const { return m_Face; }

  private:
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
    bool m_Ok = false;
    int m_Ascent = 0, m_Descent = 0;
};

} // namespace zeltest
