// Text drawn through the render system on the real headless device, read back
// from the presented image: block glyphs at exact places and colours, the
// alignments, clipping and a line break, the shadow pass, quads from memory,
// and a system font whose pixels are FreeType's coverage of the same face.
#include <string>

#include "Platform/Gdi/FontFace.h"
#include "Platform/Gdi/FreeTypeReference.h"
#include "Render/FontManager/FontFixture.h"

namespace {

using zelcore::CFont;
using zeltest::FontTest;

constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kBlack = 0xFF000000;

zelplat::WString W(const char16_t* text)
{
    zelplat::WString out;
    for (; *text; ++text)
        out.push_back(*text);
    return out;
}

class TextDrawTest : public FontTest {
  protected:
    // One frame with text drawn in the rectangle, read back.
    void DrawFrame(CFont& font, const char16_t* text, float x1, float y1, float x2, float y2, DWORD flags, int clip = 0,
                   DWORD colour = kRed, DWORD mode = 0, DWORD effect = 0)
    {
        BeginFrame(kBlack);
        ASSERT_EQ(zelcore::ZEL_OK, m_Render->DrawTextW(font, zelmath::Rect2<float>::FromCorners(x1, y1, x2, y2),
                                                       W(text).c_str(), clip, colour, mode, effect, flags));
        ASSERT_EQ(zelcore::ZEL_OK, m_Render->End());
        ASSERT_TRUE(Screen());
    }

    // Every pixel of the screen is colour inside the boxes and black outside.
    // Each channel may be a few steps off: llvmpipe's linear filtering at a
    // texel centre takes a trace of the clear texel beside a glyph's edge.
    void ExpectBlocks(const std::vector<std::pair<RECT, D3DCOLOR>>& boxes)
    {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                D3DCOLOR expected = 0;
                for (const auto& [box, colour] : boxes)
                    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) expected = colour & 0xFFFFFF;
                const D3DCOLOR pixel = Pixel(x, y);
                for (int shift = 0; shift < 24; shift += 8)
                    ASSERT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF),
                                kFilterSteps)
                        << "at " << x << "," << y << ": " << std::hex << pixel << " for " << expected;
            }
    }

    static constexpr int kFilterSteps = 4;
};

TEST_F(TextDrawTest, BlockGlyphsLandOnTheirPixelsInTheTextColour)
{
    ASSERT_TRUE(AddBlocks());
    CFont& font = Blocks();
    DrawFrame(font, u"AB", 10, 10, 100, 50, 0);
    ExpectBlocks({{{9, 9, 13, 17}, kRed}, {{14, 9, 20, 17}, kRed}});
}

TEST_F(TextDrawTest, ACodeWithoutAGlyphDrawsNothingAndKeepsItsPlace)
{
    // A code beyond the table draws as '?', which the font lacks, and 'a' is
    // a gap in the table: each keeps the pixel it measures and draws nothing,
    // where a quad would sample the atlas's corner texel, inside 'A'.
    WriteFile("gaps.tga", BlockTexture(32, 16, {{u'A', 0, 0, 3, 7}, {u'z', 8, 0, 5, 7}}));
    WriteFile("gaps.xml", R"(<Font Name="Gaps" Width="32" Height="16" MaxH="8">
        <Symbol Char="A" x="0" y="0" w="3" h="7"/><Symbol Char="z" x="8" y="0" w="5" h="7"/></Font>)");
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->AddResourceFont(ZW("gaps.tga"), ZW("gaps.xml")));
    CFont font;
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->CreateFontW(font, ZW("Gaps"), 0, 0, 0, 1, 8));
    Prepare(font);
    DrawFrame(font, u"A\u0100aA", 10, 10, 100, 50, 0);
    // A at 9, the two missing codes a pixel and a gap each, then A at 18.
    ExpectBlocks({{{9, 9, 13, 17}, kRed}, {{18, 9, 22, 17}, kRed}});
    EXPECT_EQ(font.GetCountChars(), 2u);
}

TEST_F(TextDrawTest, QuadsFromMemoryDrawTheSame)
{
    ASSERT_TRUE(AddBlocks());
    CFont& font = Blocks(1);
    DrawFrame(font, u"BA", 10, 10, 100, 50, 0, 0, 0xFF00FF00);
    ExpectBlocks({{{9, 9, 15, 17}, 0xFF00FF00}, {{16, 9, 20, 17}, 0xFF00FF00}});
}

TEST_F(TextDrawTest, AlignmentPlacesTheText)
{
    ASSERT_TRUE(AddBlocks());
    CFont& font = Blocks();
    DrawFrame(font, u"AB", 10, 10, 100, 50, 2 | 8);
    ExpectBlocks({{{90, 43, 94, 51}, kRed}, {{95, 43, 101, 51}, kRed}});
    DrawFrame(font, u"AB", 10, 10, 100, 50, 1 | 4);
    ExpectBlocks({{{49, 26, 53, 34}, kRed}, {{54, 26, 60, 34}, kRed}});
}

TEST_F(TextDrawTest, ALineBreakDrawsTheNextLineBelowAndClipDropsIt)
{
    ASSERT_TRUE(AddBlocks());
    CFont& font = Blocks();
    DrawFrame(font, u"A\nB", 10, 10, 100, 20, 0);
    ExpectBlocks({{{9, 9, 13, 17}, kRed}, {{9, 18, 15, 26}, kRed}});
    DrawFrame(font, u"A\nB", 10, 10, 100, 20, 0, 1);
    ExpectBlocks({{{9, 9, 13, 17}, kRed}});
}

TEST_F(TextDrawTest, TheShadowPassDrawsBeneathTheTextMovedByAPixel)
{
    ASSERT_TRUE(AddBlocks());
    CFont& font = Blocks();
    DrawFrame(font, u"A", 10, 10, 100, 50, 0, 0, kRed, 1, 0xFF0000FF);
    ExpectBlocks({{{9, 9, 13, 17}, 0xFF0000FF}, {{10, 10, 14, 18}, kRed}});
    // The world matrix is the one from before the call.
    zelmath::Mat4f world;
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_WORLD, &world));
    EXPECT_EQ(world.m[12], 0.0f);
    EXPECT_EQ(world.m[13], 0.0f);
}

TEST_F(TextDrawTest, ShadowedTextsStayInPlaceFrameAfterFrame)
{
    ASSERT_TRUE(AddBlocks());
    CFont& first = Blocks();
    CFont& second = Blocks();
    for (int frame = 0; frame < 3; ++frame) {
        BeginFrame(kBlack);
        for (CFont* font : {&first, &second})
            ASSERT_EQ(zelcore::ZEL_OK,
                      m_Render->DrawTextW(*font,
                                          zelmath::Rect2<float>::FromCorners(font == &first ? 10 : 40, 10, 100, 50),
                                          ZW("A"), 0, kRed, 1, 0xFF0000FF, 0));
        ASSERT_EQ(zelcore::ZEL_OK, m_Render->End());
        ASSERT_TRUE(Screen());
        ExpectBlocks({{{9, 9, 13, 17}, 0xFF0000FF},
                      {{10, 10, 14, 18}, kRed},
                      {{39, 9, 43, 17}, 0xFF0000FF},
                      {{40, 10, 44, 18}, kRed}});
    }
}

TEST_F(TextDrawTest, TheEffectPassDrawsTheEffectTextureUnderTheText)
{
    // The glyph A is 4 by 8 texels at (2, 2); its effect rectangle starts a
    // texel up and left of it and is 6 by 10.
    WriteFile("glow.tga", BlockTexture(16, 16, {{u'A', 2, 2, 3, 7}}));
    WriteFile("glow_effect.tga", BlockTexture(16, 16, {{u'A', 1, 1, 5, 9}}));
    WriteFile("glow.xml", R"(<Font Name="Glow" Width="16" Height="16" MaxH="8" WithEffect="1">
        <Symbol Char="A" x="2" y="2" w="3" h="7"><RectE x="-1" y="-1" w="5" h="9"/></Symbol></Font>)");
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->AddResourceFont(ZW("glow.tga"), ZW("glow_effect.tga"), ZW("glow.xml")));
    CFont font;
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->CreateFontW(font, ZW("Glow"), 0, 0, 0, 1, 8));
    Prepare(font);
    DrawFrame(font, u"A", 10, 10, 100, 50, 0, 0, kRed, 2, 0xFF0000FF);
    ExpectBlocks({{{8, 8, 14, 18}, 0xFF0000FF}, {{9, 9, 13, 17}, kRed}});
    // Without mode 2 only the text pass draws, through the same quads.
    DrawFrame(font, u"A", 10, 10, 100, 50, 0, 0, kRed, 0, 0xFF0000FF);
    ExpectBlocks({{{9, 9, 13, 17}, kRed}});
}

TEST_F(TextDrawTest, TheSameTextNextFrameSendsTheSameDrawsWithoutALock)
{
    ASSERT_TRUE(AddBlocks());
    CFont& font = Blocks();
    DrawFrame(font, u"AB", 10, 10, 100, 50, 0);
    const SDeviceStatistics before = Stats();
    DrawFrame(font, u"AB", 10, 10, 100, 50, 0, 0, 0xFF00FF00);
    const SDeviceStatistics after = Stats();
    ExpectBlocks({{{9, 9, 13, 17}, 0xFF00FF00}, {{14, 9, 20, 17}, 0xFF00FF00}});
    EXPECT_EQ(after.Draws - before.Draws, 1u);
}

TEST_F(TextDrawTest, ASystemFontDrawsFreeTypesCoverageOfTheFace)
{
    CFont& font = System(ZW("Arial"), 12);
    DrawFrame(font, u"Hg", 20, 20, 150, 100, 0, 0, 0xFFFFFFFF);
    std::string file;
    int index = 0;
    ASSERT_TRUE(zelplat::MatchFaceFile(ZW("Arial"), FW_NORMAL, false, file, index));
    zeltest::CFreeTypeReference reference(file, index, 16);
    ASSERT_TRUE(reference.Ok());
    // The glyphs' cells start at the box's corner (19, 19), a pixel between them.
    const zeltest::SReferenceGlyph h = reference.Glyph('H'), g = reference.Glyph('g');
    const int baseline = 19 + reference.Ascent();
    int ink = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            int coverage = std::max<int>(h.At(x - 19 - h.left, y - baseline + h.top),
                                         g.At(x - (19 + h.advance + 1) - g.left, y - baseline + g.top));
            // The text setting's alpha test drops coverage below 8.
            if (coverage < 8) coverage = 0;
            const D3DCOLOR pixel = Pixel(x, y);
            ASSERT_NEAR(static_cast<int>(pixel & 0xFF), coverage, kFilterSteps) << "at " << x << "," << y;
            ASSERT_EQ(pixel, (pixel & 0xFF) * 0x010101u);
            ink += coverage > 0;
        }
    EXPECT_GT(ink, 40);
}

TEST_F(TextDrawTest, ASystemFontsAtlasSurvivesAModeChange)
{
    CFont& font = System(ZW("Arial"), 12);
    DrawFrame(font, u"Hg", 20, 20, 150, 100, 0, 0, 0xFFFFFFFF);
    const zelplat::DecodedImage before = m_Screen;

    ASSERT_EQ(zelcore::ZEL_OK, m_Render->ReleaseAndSave());
    int fullScreen = 0;
    ASSERT_EQ(zelcore::ZEL_OK, m_Window->ReInit(kWidth, kHeight, fullScreen));
    m_Params = Params(kWidth, kHeight);
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->ReInit(m_Window->GetHWnd(), m_Params));
    EXPECT_FLOAT_EQ(Manager().GetKoefScaleRaster(), 120.0f / 768.0f);
    font.ReInit();
    DrawFrame(font, u"Hg", 20, 20, 150, 100, 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(m_Screen.levels[0], before.levels[0]);
}

TEST_F(TextDrawTest, ThePointFormDrawsInA1000By800Box)
{
    ASSERT_TRUE(AddBlocks());
    CFont& font = Blocks();
    BeginFrame(kBlack);
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->DrawTextW(font, 30.0f, 20.0f, W(u"A").c_str(), kRed, 0, 0));
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    // Given y first: the box's corner is (20, 30).
    ExpectBlocks({{{19, 29, 23, 37}, kRed}});
}

TEST_F(TextDrawTest, DrawingWithoutARecordOrSettingIsReported)
{
    CFont empty;
    BeginFrame(kBlack);
    EXPECT_EQ(zelcore::ZEL_FAIL, m_Render->DrawTextW(empty, zelmath::Rect2<float>::FromCorners(0, 0, 10, 10),
                                                     W(u"A").c_str(), 0, kRed, 0));
    EXPECT_TRUE(Reported("Null memory"));
    ASSERT_TRUE(AddBlocks());
    CFont& font = Blocks();
    font.SetRenderSetingID(-1);
    EXPECT_EQ(zelcore::ZEL_FAIL,
              m_Render->DrawTextW(font, zelmath::Rect2<float>::FromCorners(0, 0, 10, 10), W(u"A").c_str(), 0, kRed, 0));
    EXPECT_TRUE(Reported("Bind font render setings"));
    m_Render->End();
}

} // namespace
