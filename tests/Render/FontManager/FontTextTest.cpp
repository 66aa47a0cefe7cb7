// Measuring, the word list and line breaking, on the tests' block font, whose
// glyph widths are known exactly (A 4, B 6, space 3, height 8).
#include <string>

#include "Render/FontManager/FontFixture.h"

namespace {

using zelcore::CFont;
using zeltest::FontTest;

zelplat::WString W(const char16_t* text)
{
    zelplat::WString out;
    for (; *text; ++text)
        out.push_back(*text);
    return out;
}

struct SWordCase {
    const char16_t* text;
    std::vector<std::pair<const char16_t*, int>> words;
};

class WordListFont : public CFont {
  public:
    using CFont::FindSlova;
};

TEST(FontWords, SplitsAfterSeparatorsAndAtLineFeeds)
{
    const SWordCase cases[] = {
        {u"Hi, you", {{u"Hi, ", 0}, {u"you", 2}}},
        {u"a\nb", {{u"a", 0}, {u"\n", 1}, {u"b", 2}}},
        {u"\nab", {{u"\n", 1}, {u"ab", 2}}},
        {u"one two.", {{u"one ", 0}, {u"two.", 0}}},
        {u"x\u2014y\u2026", {{u"x\u2014", 0}, {u"y\u2026", 0}}},
        {u"", {}},
    };
    WordListFont font;
    for (const SWordCase& c : cases) {
        font.FindSlova(W(c.text).c_str());
        const auto& words = CFont::Words();
        ASSERT_EQ(words.size(), c.words.size()) << zelplat::WideToUtf8(W(c.text).c_str());
        for (size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(zelplat::WideToUtf8(words[i].m_Text), zelplat::WideToUtf8(W(c.words[i].first))) << i;
            EXPECT_EQ(words[i].m_Kind, c.words[i].second) << i;
            EXPECT_EQ(words[i].m_Length, static_cast<int>(words[i].m_Text.size()));
        }
    }
}

TEST_F(FontTest, TextExtentsCountGlyphsSpacingAndLines)
{
    ASSERT_TRUE(AddBlocks());
    CFont& font = Blocks();
    const struct {
        const char16_t* text;
        float w, h;
    } cases[] = {
        {u"", 0, 0},        // the negative height of an empty text is clamped
        {u"A", 4, 8},       //
        {u"AB", 11, 8},     // one pixel between letters, none after the last
        {u"A\n", 4, 8},     // a closing line feed adds no line
        {u"A\nBB", 13, 17}, // the line gap is one pixel
        {u"\n\n", 0, 17},   // two lines of 8 and 1, less the last gap
        {u"Z", 1, 8},       // beyond the table: '?', which has no glyph and measures 1
    };
    for (const auto& c : cases) {
        float w = -1, h = -1;
        ASSERT_EQ(zelcore::ZEL_OK, font.GetTextLength(W(c.text).c_str(), w, h));
        EXPECT_EQ(w, c.w) << zelplat::WideToUtf8(W(c.text).c_str());
        EXPECT_EQ(h, c.h) << zelplat::WideToUtf8(W(c.text).c_str());
    }
    float w = 0, h = 0;
    font.GetTextLength(W(u"ABAB").c_str(), 2, w, h);
    EXPECT_EQ(w, 11);
    // A count of none measures nothing, whatever the text holds.
    for (int count : {0, -1}) {
        font.GetTextLength(W(u"ABAB").c_str(), count, w, h);
        EXPECT_EQ(w, 0) << count;
        EXPECT_EQ(h, 0) << count;
    }
    font.GetCharLength('\n', w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    font.GetCharLength('B', w, h);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(font.IsChar('A'), 1);
    EXPECT_EQ(font.IsChar('C'), 0);
    EXPECT_EQ(font.IsChar(500), 0);
}

TEST_F(FontTest, CodesBeyondASmallTableAreSkipped)
{
    const std::vector<zeltest::SGlyphRect> rects = {{u'!', 0, 0, 1, 7}};
    WriteFile("small.tga", BlockTexture(8, 8, rects));
    WriteFile("small.xml", "<Font Name=\"Small\" Width=\"8\" Height=\"8\" MaxH=\"8\">" + SymbolsXml(rects) + "</Font>");
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->AddResourceFont(ZW("small.tga"), ZW("small.xml")));
    CFont font;
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->CreateFontW(font, ZW("Small"), 0, 0, 1, 1, 8));
    font.SetScaleRaster(0);
    float w = 0, h = 0;
    font.GetTextLength(W(u"A!A").c_str(), w, h);
    EXPECT_EQ(w, 2);
    font.GetCharLength('A', w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(FontTest, ScalesAndTheRasterCoefficientScaleExtents)
{
    ASSERT_TRUE(AddBlocks());
    CFont& font = Blocks();
    float w = 0, h = 0;
    font.SetScaleX(2.0f);
    font.GetTextLength(W(u"AB").c_str(), w, h);
    EXPECT_EQ(w, 8 + 1 + 12);
    EXPECT_EQ(h, 8);

    // The 160 by 120 back buffer gives 160 / 1024 = 0.15625: a 4-texel glyph
    // measures 1 (0.625 rounded), the 1-pixel gap 0.
    EXPECT_FLOAT_EQ(Manager().GetKoefScaleRaster(), 0.15625f);
    font.SetScaleX(1.0f);
    font.SetScaleRaster(1);
    font.GetTextLength(W(u"AB").c_str(), w, h);
    EXPECT_EQ(w, 1 + 1);
    EXPECT_EQ(h, 1);

    // A resource font asked for at 16 pixels is scaled by 16 / 8.
    CFont big;
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->CreateFontW(big, ZW("Blocks"), 16, 0, 1, 1, 8));
    big.SetScaleRaster(0);
    EXPECT_FLOAT_EQ(big.GetScale(), 2.0f);
    big.GetTextLength(W(u"A").c_str(), w, h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 16);
    EXPECT_FLOAT_EQ(big.GetMaxHChar(), 16.0f);
}

TEST_F(FontTest, SettingTheSameValueKeepsTheLayout)
{
    ASSERT_TRUE(AddBlocks());
    CFont& font = Blocks(1);
    const auto rect = zelmath::Rect2<float>::FromCorners(10, 10, 100, 50);
    ASSERT_EQ(zelcore::ZEL_OK, Manager().DrawTextW(font, rect, W(u"AB").c_str(), 0, 0xFFFFFFFF, 0, 0, 0));
    auto* vertices = const_cast<zelcore::STextVertex*>(font.GetVertices());
    vertices[0].x = -1000;
    font.SetScaleX(1.0f);
    font.SetIntervalX(1);
    ASSERT_EQ(zelcore::ZEL_OK, Manager().DrawTextW(font, rect, W(u"AB").c_str(), 0, 0xFFFFFFFF, 0, 0, 0));
    EXPECT_EQ(vertices[0].x, -1000);
    font.SetScaleX(1.5f);
    font.SetScaleX(1.0f);
    ASSERT_EQ(zelcore::ZEL_OK, Manager().DrawTextW(font, rect, W(u"AB").c_str(), 0, 0xFFFFFFFF, 0, 0, 0));
    EXPECT_NE(vertices[0].x, -1000);
}

TEST_F(FontTest, LineBreakingFitsWordsToTheWidth)
{
    ASSERT_TRUE(AddBlocks());
    CFont& font = Blocks();
    // "AA " is 4+1+4+1+3 = 13 wide, "BB" 13 and "BB " 17; words are joined
    // with a gap of 1.
    const struct {
        const char16_t* text;
        float width;
        const char16_t* expected;
    } cases[] = {
        {u"AAAAAAAA", 10, u"AAAAAAAA"},  // a word wider than the line stands alone
        {u"AA BB", 27, u"AA BB"},        // fits exactly
        {u"AA BB", 26, u"AA\nBB"},       // the first word's space becomes the line feed
        {u"AA BB AA", 30, u"AA BB\nAA"}, // 31 with its trailing space, 28 without
        {u"AA BB AA", 27, u"AA\nBB AA"}, // not even without it: a new line
        {u"AA\nBB", 100, u"AA\nBB"},     // line feeds are kept
        {u"", 100, u""},
    };
    for (const auto& c : cases) {
        const auto rect = zelmath::Rect2<float>::FromCorners(0, 0, c.width, 100);
        const unsigned short* result = font.InsertPerenos(W(c.text).c_str(), rect);
        EXPECT_EQ(zelplat::WideToUtf8(result), zelplat::WideToUtf8(W(c.expected)))
            << zelplat::WideToUtf8(W(c.text).c_str()) << " in " << c.width;
    }
    CFont empty;
    EXPECT_EQ(*empty.InsertPerenos(W(u"AA BB").c_str(), zelmath::Rect2<float>::FromCorners(0, 0, 1, 1)), 0);
}

} // namespace
