// The ANSI code page setting and the Windows conversion calls.
#include <gtest/gtest.h>

#include "Platform/Text/CodePage.h"
#include "Platform/Text/WideConvert.h"

using namespace zelplat;
using namespace zelplat::literals;

namespace {

// Checks byte to UTF-16 conversion in both directions under the Western and Cyrillic pages, and
// the return values of the Windows-style calls. The ANSI page is a setting that outlives a test,
// so TearDown puts Western back for the next one.
class CodePageTest : public ::testing::Test {
  protected:
    void TearDown() override { SetAnsiCodePage(kCodePageWestern); }
};

} // namespace

TEST_F(CodePageTest, DefaultIsWesternAndOnlyBuiltInPagesAreAccepted)
{
    EXPECT_EQ(AnsiCodePage(), kCodePageWestern);
    // A refused page returns false and leaves the current one in force.
    EXPECT_FALSE(SetAnsiCodePage(437));
    EXPECT_EQ(AnsiCodePage(), kCodePageWestern);
    EXPECT_TRUE(SetAnsiCodePage(kCodePageCyrillic));
    EXPECT_EQ(AnsiCodePage(), kCodePageCyrillic);
}

TEST_F(CodePageTest, DecodesTheUpperHalfOfEachPage)
{
    // Euro sign, an undefined byte, e-acute / Cyrillic capital A, last byte.
    const char bytes[] = "A\x80\x81\xC0\xFF";
    // Byte 0x81 has no Western character and passes through as U+0081.
    EXPECT_EQ(AnsiToWide(bytes, 5), WString(u"A\u20AC\u0081\u00C0\u00FF"_w));
    SetAnsiCodePage(kCodePageCyrillic);
    EXPECT_EQ(AnsiToWide(bytes, 5), WString(u"A\u0402\u0403\u0410\u044F"_w));
    // A fixed-size name field stops at its first zero.
    EXPECT_EQ(AnsiToWide("ab\0cd", 5), WString(u"ab"_w));
    EXPECT_EQ(AnsiToWide(nullptr, 4), WString());
}

TEST_F(CodePageTest, EncodesWithQuestionMarksForTheUnrepresentable)
{
    // The surrogate pair of U+1F600 yields one mark, not two, so with the Cyrillic letter there
    // are two.
    EXPECT_EQ(WideToAnsi(u"caf\u00e9 \u20AC\u0416\U0001F600"_w), "caf\xE9 \x80??");
    SetAnsiCodePage(kCodePageCyrillic);
    EXPECT_EQ(WideToAnsi(u"\u0416\u00e9"_w), "\xC6?");
    EXPECT_EQ(WideToAnsi(nullptr), "");
}

TEST_F(CodePageTest, WindowsSizeContract)
{
    // Length -1 counts the terminator: three characters plus zero make 4. Zero room only asks for
    // the size.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab\xE9", -1, nullptr, 0), 4);
    WCHAR wide[4] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab\xE9", -1, wide, 4), 4);
    EXPECT_EQ(WString(wide), WString(u"ab\u00e9"_w));
    // Room for 3 is one unit short, so the call returns 0.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab\xE9", -1, wide, 3), 0);
    // With an explicit length no terminator is added: two bytes become one unit.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9", 2, wide, 4), 1);
    EXPECT_EQ(wide[0], 0xE9);
    EXPECT_EQ(MultiByteToWideChar(1251, 0, "\xC0", 1, wide, 4), 1);
    EXPECT_EQ(wide[0], 0x410);
    EXPECT_EQ(MultiByteToWideChar(932, 0, "a", 1, wide, 4), 0);

    char narrow[8] = {};
    BOOL used = TRUE;
    // One byte for the first letter, '#' for the second and the terminator make 3.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00e9\u0416"_w, -1, narrow, 8, "#", &used), 3);
    EXPECT_STREQ(narrow, "\xE9#");
    EXPECT_TRUE(used);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9"_w, -1, nullptr, 0, nullptr, nullptr), 3);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9"_w, -1, narrow, 2, nullptr, nullptr), 0);
    // UTF-8 can encode any character, so passing a default character makes the call fail.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"x"_w, 1, narrow, 8, "?", nullptr), 0);
}
