// Wide literals, conversions and the wide formatter.
#include <climits>

#include <gtest/gtest.h>

#include "Platform/Text/WideConvert.h"
#include "Platform/Text/WideFormat.h"

using namespace zelplat;
using namespace zelplat::literals;

namespace {

// Checks wide literals, UTF-8 conversion and printf-style wide formatting, both into a string and
// into a fixed field. Formatted results are turned back into UTF-8 by Narrow, so expectations can
// be plain narrow strings. FormatField wraps the field version and watches for writes past the
// given capacity.
std::string Narrow(const WString& s)
{
    return WideToUtf8(s);
}

} // namespace

TEST(WideLiteral, ConvertsEachUnitAndTerminates)
{
    const wchar16* w = u"Zel\u00e9\U0001F600"_w;
    // Four single units plus a surrogate pair make 6. The assertion also guards the indexing
    // below.
    ASSERT_EQ(WideLength(w), 6u);
    EXPECT_EQ(w[3], 0x00E9);
    EXPECT_EQ(w[4], 0xD83D);
    EXPECT_EQ(w[5], 0xDE00);
    EXPECT_EQ(w[6], 0);
    EXPECT_EQ(WideLength(ZW(__FILE__)), sizeof(__FILE__) - 1);
    // One literal, one static copy.
    EXPECT_EQ(u"same"_w, u"same"_w);
}

TEST(WideConvert, RoundTripsAllPlanes)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
    const WString wide = Utf8ToWide(text);
    // The 11 bytes hold five characters; the last but one lies above U+FFFF and takes two units,
    // giving 6.
    EXPECT_EQ(wide.size(), 6u);
    EXPECT_EQ(WideToUtf8(wide), text);
}

TEST(WideConvert, ReplacesInvalidInput)
{
    // Each rejected byte gets its own U+FFFD: the overlong and surrogate forms have three bytes
    // and give three marks. Decoding resumes at the next byte, so the 'z' survives.
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"\xC3", "\xEF\xBF\xBD"},                      // truncated sequence
        {"\x80z", "\xEF\xBF\xBDz"},                    // stray continuation
        {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // encoded surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(WideToUtf8(Utf8ToWide(c.in)), c.out) << c.in;
    const wchar16 lone[] = {'a', 0xD800, 'b', 0};
    EXPECT_EQ(WideToUtf8(lone), "a\xEF\xBF\xBD" "b");
}

TEST(WideFormat, PlaceholdersAndFlags)
{
    // A star takes its width or precision from the argument before the value, so 4, 1 prints 1 in
    // four columns. An unknown placeholder is copied as it stands, while a lone percent sign at
    // the end is dropped.
    struct Case {
        WString got;
        const char* want;
    } cases[] = {
        {WideFormat(u"Init. %s."_w, u"Create device"_w), "Init. Create device."},
        {WideFormat(u"%i/%d"_w, -7, INT_MIN), "-7/-2147483648"},
        {WideFormat(u"%f"_w, 1.0), "1.000000"},
        {WideFormat(u"%5d|%-5d|%05d|%+d"_w, 42, 42, 42, 42), "   42|42   |00042|+42"},
        {WideFormat(u"%.2f|%8.3f|%e"_w, 3.14159, 2.5, 1000.0), "3.14|   2.500|1.000000e+03"},
        {WideFormat(u"%6s|%-6s|%.2s"_w, u"ab"_w, u"ab"_w, u"abcd"_w), "    ab|ab    |ab"},
        {WideFormat(u"%x %X %u %o"_w, 255u, 255u, 4000000000u, 8u), "ff FF 4000000000 10"},
        {WideFormat(u"%*d|%-*d|%.*f"_w, 4, 1, 3, 2, 1, 0.25), "   1|2  |0.2"},
        {WideFormat(u"100%%"_w), "100%"},
        {WideFormat(u"%c%c"_w, 'o', 'k'), "ok"},
        {WideFormat(u"%S|%hs"_w, "narrow", "too"), "narrow|too"},
        {WideFormat(u"%s"_w, static_cast<const wchar16*>(nullptr)), "(null)"},
        {WideFormat(u"%lld %I64d"_w, 1LL << 40, -(1LL << 40)), "1099511627776 -1099511627776"},
        {WideFormat(u"%q and %"_w), "%q and "},
    };
    for (const Case& c : cases) EXPECT_EQ(Narrow(c.got), c.want);
}

namespace {

WString FormatField(std::size_t capacity, const wchar16* format, ...)
{
    // Four extra units past the capacity hold 0x7777; the loop below reports any that the
    // formatter changed.
    std::vector<wchar16> field(capacity + 4, 0x7777);
    va_list args;
    va_start(args, format);
    WideFormatToField(field.data(), capacity, format, args);
    va_end(args);
    for (std::size_t i = capacity; i < field.size(); ++i) EXPECT_EQ(field[i], 0x7777) << "overrun at " << i;
    return WString(field.data());
}

} // namespace

TEST(WideFormat, FieldIsCutAndTerminated)
{
    // The capacity includes the terminator: 6 leaves five letters, and 1 leaves an empty string.
    EXPECT_EQ(Narrow(FormatField(6, u"%s"_w, u"abcdefgh"_w)), "abcde");
    EXPECT_EQ(Narrow(FormatField(1, u"%s"_w, u"abc"_w)), "");
    // A pair that does not fit is dropped whole.
    const WString cut = FormatField(3, u"a\U0001F600"_w);
    // Of 3 units, 'a' and the terminator take two. The pair needs two more, so half of it would
    // have fitted.
    EXPECT_EQ(cut.size(), 1u);
}
