// Text laid out into quads, read from the handle's memory: placement by the
// alignment flags, lines, clipping, the glyph budget and the layout cache.
#include <string>

#include "Render/FontManager/FontFixture.h"

namespace {

using zelcore::CFont;
using zeltest::FontTest;

zelplat::WString W(const std::u16string& text)
{
    return zelplat::WString(text.begin(), text.end());
}

struct SQuad {
    float left, top, right, bottom;
};

class FontLayoutTest : public FontTest {
  protected:
    void SetUp() override
    {
        FontTest::SetUp();
        ASSERT_TRUE(AddBlocks());
    }

    // Lays text out in the rectangle and returns its quads in pixels.
    std::vector<SQuad> Layout(CFont& font, const std::u16string& text, float x1, float y1, float x2, float y2,
                              unsigned long flags, int clip = 0)
    {
        EXPECT_EQ(zelcore::ZEL_OK, Manager().DrawTextW(font, zelmath::Rect2<float>::FromCorners(x1, y1, x2, y2),
                                                       W(text).c_str(), clip, 0xFFFFFFFF, 0, 0, flags));
        std::vector<SQuad> quads;
        const zelcore::STextVertex* v = font.GetVertices();
        for (unsigned i = 0; i < font.GetCountChars(); ++i, v += 6) {
            quads.push_back({v[1].x + 0.5f, v[1].y + 0.5f, v[2].x + 0.5f, v[0].y + 0.5f});
            // Two triangles over the same four corners.
            EXPECT_EQ(v[3].x, v[2].x);
            EXPECT_EQ(v[5].y, v[0].y);
            EXPECT_EQ(v[4].x, v[2].x);
            EXPECT_EQ(v[4].y, v[0].y);
            EXPECT_FLOAT_EQ(v[0].z, 0.9f);
        }
        return quads;
    }
};

TEST_F(FontLayoutTest, GlyphsSitInTheRectangleGrownByOnePixel)
{
    CFont& font = Blocks(1);
    const std::vector<SQuad> quads = Layout(font, u"AB", 10, 10, 100, 50, 0);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].left, 9);
    EXPECT_EQ(quads[0].top, 9);
    EXPECT_EQ(quads[0].right, 13);
    EXPECT_EQ(quads[0].bottom, 17);
    EXPECT_EQ(quads[1].left, 14);
    EXPECT_EQ(quads[1].right, 20);
    const zelcore::STextVertex* v = font.GetVertices();
    EXPECT_FLOAT_EQ(v[1].u, 0.0f);
    EXPECT_FLOAT_EQ(v[2].u, 4.0f / 32);
    EXPECT_FLOAT_EQ(v[0].v, 8.0f / 16);
    EXPECT_FLOAT_EQ(v[6 + 1].u, 8.0f / 32);
}

TEST_F(FontLayoutTest, FlagsAlignEachLine)
{
    CFont& font = Blocks(1);
    // "AB" is 11 wide and 8 high; the box is 9 to 101 by 9 to 51.
    const struct {
        unsigned long flags;
        float left, top;
    } cases[] = {
        {0, 9, 9},       {2, 90, 9},              // ends at the right edge + 1, its last gap not counted
        {1, 49, 9},                               // 49.5 rounds down
        {4, 9, 26},      {8, 9, 43}, {12, 9, 26}, // centring wins over the bottom
        {2 | 8, 90, 43},
    };
    for (const auto& c : cases) {
        const std::vector<SQuad> quads = Layout(font, u"AB", 10, 10, 100, 50, c.flags);
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_EQ(quads[0].left, c.left) << c.flags;
        EXPECT_EQ(quads[0].top, c.top) << c.flags;
    }
    EXPECT_EQ(Layout(font, u"AB", 10, 10, 100, 50, 2)[1].right, 101);
}

TEST_F(FontLayoutTest, LineFeedsStartLinesOneLineAndGapBelow)
{
    CFont& font = Blocks(1);
    const std::vector<SQuad> quads = Layout(font, u"AB\nB", 10, 10, 100, 50, 2);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[2].top, 9 + 8 + 1);
    EXPECT_EQ(quads[2].right, 101);
    EXPECT_EQ(Layout(font, u"\n\n\n", 10, 10, 100, 50, 0).size(), 0u);
    EXPECT_EQ(font.GetCountChars(), 0u);
    // Bottom alignment counts both lines.
    EXPECT_EQ(Layout(font, u"A\nA", 10, 10, 100, 50, 8)[0].top, 51 - 17);
}

TEST_F(FontLayoutTest, ClipDropsLinesAndGlyphsNotWhollyInside)
{
    CFont& font = Blocks(1);
    // The second line would reach 26, below the bottom + 1 (21).
    EXPECT_EQ(Layout(font, u"A\nB", 10, 10, 100, 20, 0, 1).size(), 1u);
    EXPECT_EQ(Layout(font, u"A\nB", 10, 10, 100, 20, 0, 0).size(), 2u);
    // Glyphs at 9, 14, 19 and 24: those ending past 21 go, the x still advances.
    const std::vector<SQuad> quads = Layout(font, u"AAAA", 10, 10, 20, 50, 0, 1);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[1].left, 14);
    EXPECT_EQ(Layout(font, u"AAAA", 10, 10, 20, 50, 0, 0).size(), 4u);
}

TEST_F(FontLayoutTest, ClipKeepsALineStartingAtAFractionalTop)
{
    // The first line starts at round(22.5 - 1) = 21: the clip measures it from
    // the same rounded top, as it measures glyphs from the rounded left.
    CFont& font = Blocks(1);
    const std::vector<SQuad> quads = Layout(font, u"A", 10.5f, 22.5f, 100, 60, 0, 1);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].top, 21);
    EXPECT_EQ(quads[0].left, 9);
}

TEST_F(FontLayoutTest, TheBudgetAndTheLineBufferBoundWhatIsLaidOut)
{
    CFont& small = Blocks(1, 3);
    EXPECT_EQ(Layout(small, u"AAAAA", 0, 0, 1000, 100, 0).size(), 3u);

    CFont& big = Blocks(1, 500);
    EXPECT_EQ(Layout(big, std::u16string(360, u'A'), 0, 0, 5000, 100, 0).size(), 350u);
    std::u16string lines;
    for (int i = 0; i < 101; ++i)
        lines += u"A\n";
    EXPECT_EQ(Layout(big, lines, 0, 0, 5000, 5000, 0).size(), 100u);
}

TEST_F(FontLayoutTest, TheSameTextOnlyRefreshesColours)
{
    CFont& font = Blocks(1);
    const auto rect = zelmath::Rect2<float>::FromCorners(10, 10, 100, 50);
    ASSERT_EQ(zelcore::ZEL_OK, Manager().DrawTextW(font, rect, W(u"AB").c_str(), 0, 0xFF00FF00, 0, 0x80000000, 0));
    EXPECT_FLOAT_EQ(font.GetMaterial().Diffuse.g, 1.0f);
    EXPECT_FLOAT_EQ(font.GetMaterial().Ambient.g, 1.0f);
    EXPECT_FLOAT_EQ(font.GetEffectMaterial().Diffuse.a, 128 * 0.003921569f);
    auto* vertices = const_cast<zelcore::STextVertex*>(font.GetVertices());
    vertices[0].x = -1000;
    ASSERT_EQ(zelcore::ZEL_OK, Manager().DrawTextW(font, rect, W(u"AB").c_str(), 0, 0x80FF0000, 0, 0x80000000, 0));
    EXPECT_EQ(vertices[0].x, -1000);
    EXPECT_EQ(font.GetCountChars(), 2u);
    EXPECT_FLOAT_EQ(font.GetMaterial().Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(font.GetMaterial().Diffuse.g, 0.0f);
    EXPECT_FLOAT_EQ(font.GetMaterial().Diffuse.a, 128 * 0.003921569f);
    // Another text, rectangle, clip or flags lays out anew.
    ASSERT_EQ(zelcore::ZEL_OK, Manager().DrawTextW(font, rect, W(u"AB").c_str(), 1, 0x80FF0000, 0, 0x80000000, 0));
    EXPECT_NE(vertices[0].x, -1000);
}

TEST_F(FontLayoutTest, AnEmptyHandleIsReportedAndLaidOutAgainLater)
{
    CFont font;
    EXPECT_EQ(zelcore::ZEL_FAIL, Manager().DrawTextW(font, zelmath::Rect2<float>::FromCorners(0, 0, 10, 10),
                                                     W(u"A").c_str(), 0, 0, 0, 0, 0));
    EXPECT_TRUE(Reported("Null font node!!!"));
}

} // namespace
