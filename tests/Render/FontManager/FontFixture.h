// The render system fixture with fonts: a small resource font made here (a
// 32-bit TGA whose glyph rectangles are opaque and everything else clear, and
// its metrics file), system fonts drawn with the default text settings and no
// raster scaling, and a manager of the tests' own that shows its records.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Render/FontManager/Font.h"
#include "Render/FontManager/FontManager.h"
#include "Render/RenderSystem/RenderSystemFixture.h"

namespace zeltest {

class CRecordFontManager : public zelcore::CFontManager {
  public:
    using CFontManager::CFontManager;
    using CFontManager::GetFontNode;
};

struct SGlyphRect {
    char16_t c;
    int x, y, w, h;
};

// The tests' resource font "Blocks": 'A' 4 by 8 texels, 'B' 6 by 8, the
// space 3 by 8, in a 32 by 16 texture; glyph height 8, no spacing of its own.
const SGlyphRect kBlockGlyphs[] = {{u'A', 0, 0, 3, 7}, {u'B', 8, 0, 5, 7}, {u' ', 16, 0, 2, 7}};

class FontTest : public RenderSystemTest {
  protected:
    void SetUp() override
    {
        RenderSystemTest::SetUp();
        ASSERT_TRUE(Open());
    }

    void TearDown() override
    {
        m_Fonts.clear();
        RenderSystemTest::TearDown();
    }

    static void WriteFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(name, std::ios::binary) << bytes;
    }

    // An uncompressed 32-bit TGA, top row first; texels inside a rectangle
    // are opaque white, all others clear.
    static std::string BlockTexture(int width, int height, const std::vector<SGlyphRect>& rects)
    {
        std::string tga(18, '\0');
        tga[2] = 2;
        tga[12] = static_cast<char>(width & 0xFF);
        tga[13] = static_cast<char>(width >> 8);
        tga[14] = static_cast<char>(height & 0xFF);
        tga[15] = static_cast<char>(height >> 8);
        tga[16] = 32;
        tga[17] = 0x28;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                bool inside = false;
                for (const SGlyphRect& r : rects)
                    inside |= x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h;
                const char v = inside ? '\xFF' : '\0';
                tga += std::string{v, v, v, v};
            }
        return tga;
    }

    static std::string SymbolsXml(const std::vector<SGlyphRect>& rects)
    {
        std::string xml;
        for (const SGlyphRect& r : rects) {
            const std::string c = r.c == u'&' ? "&amp;" : std::string(1, static_cast<char>(r.c));
            xml += "<Symbol Char=\"" + c + "\" x=\"" + std::to_string(r.x) + "\" y=\"" + std::to_string(r.y) +
                   "\" w=\"" + std::to_string(r.w) + "\" h=\"" + std::to_string(r.h) + "\"/>\n";
        }
        return xml;
    }

    // "blocks.tga" and "blocks.xml", added to the render system's fonts.
    bool AddBlocks()
    {
        const std::vector<SGlyphRect> rects(std::begin(kBlockGlyphs), std::end(kBlockGlyphs));
        WriteFile("blocks.tga", BlockTexture(32, 16, rects));
        WriteFile("blocks.xml",
                  "<Font Name=\"Blocks\" Width=\"32\" Height=\"16\" MaxH=\"8\">\n" + SymbolsXml(rects) + "</Font>\n");
        return m_Render->AddResourceFont(ZW("blocks.tga"), ZW("blocks.xml")) == zelcore::ZEL_OK;
    }

    // Text settings, no raster scaling, so one texel is one pixel.
    void Prepare(zelcore::CFont& font)
    {
        font.SetRenderSetingID(m_Render->GetRenderSetingID(ZW("MT_FONT_TEXT")));
        font.SetShadowRenderSetingID(m_Render->GetRenderSetingID(ZW("MT_FONT_SHADOW")));
        font.SetEffectRenderSetingID(m_Render->GetRenderSetingID(ZW("MT_FONT_EFFECT")));
        font.SetScaleRaster(0);
    }

    zelcore::CFont& Blocks(int inMemory = 0, unsigned long maxChars = 64)
    {
        m_Fonts.emplace_back(std::make_unique<zelcore::CFont>());
        zelcore::CFont& font = *m_Fonts.back();
        EXPECT_EQ(zelcore::ZEL_OK, m_Render->CreateFontW(font, ZW("Blocks"), 0, 0, inMemory, 1, maxChars));
        Prepare(font);
        return font;
    }

    zelcore::CFont& System(const unsigned short* face, int size, int bold = 0, int inMemory = 0,
                           unsigned long maxChars = 64)
    {
        m_Fonts.emplace_back(std::make_unique<zelcore::CFont>());
        zelcore::CFont& font = *m_Fonts.back();
        EXPECT_EQ(zelcore::ZEL_OK, m_Render->CreateFontW(font, face, size, bold, inMemory, 0, maxChars));
        Prepare(font);
        return font;
    }

    zelcore::CFontManager& Manager() { return *m_Render->GetFontManager(); }

    // Handles the tests hold; released before the render system goes.
    std::vector<std::unique_ptr<zelcore::CFont>> m_Fonts;
};

} // namespace zeltest
