// Names and sizes of the colour formats the adapter table talks about.
#include <gtest/gtest.h>

#include "Platform/Text/WideString.h"
#include "Render/RenderSystem/AddapterInfo.h"

using namespace zelcore;
using namespace zelplat::literals;

// Each row goes through both lookups, and the size is the sum of the channel widths in the name:
// value 23 must give "R5G6B5" and 5 + 6 + 5 = 16.
TEST(FormatInfo, NamesAndSizesOfKnownFormats)
{
    const struct {
        int value;
        const unsigned short* name;
        // Padding counts towards the size, so X8R8G8B8 is 32 bits, not 24.
        int bits;
    } cases[] = {
        {20, u"R8G8B8"_w, 24},
        {21, u"A8R8G8B8"_w, 32},
        {22, u"X8R8G8B8"_w, 32},
        {23, u"R5G6B5"_w, 16},
        {24, u"X1R5G5B5"_w, 16},
        {25, u"A1R5G5B5"_w, 16},
        {26, u"A4R4G4B4"_w, 16},
        {27, u"R3G3B2"_w, 8},
        {28, u"A8"_w, 8},
        {29, u"A8R3G3B2"_w, 16},
        {30, u"X4R4G4B4"_w, 16},
        {31, u"A2B10G10R10"_w, 32},
        {32, u"A8B8G8R8"_w, 32},
        {33, u"X8B8G8R8"_w, 32},
        {34, u"G16R16"_w, 32},
        {35, u"A2R10G10B10"_w, 32},
        {36, u"A16B16G16R16"_w, 64},
        {40, u"A8P8"_w, 16},
        {41, u"P8"_w, 8},
        {50, u"L8"_w, 8},
        {51, u"A8L8"_w, 16},
        {52, u"A4L4"_w, 8},
        {61, u"L6V5U5"_w, 16},
        {67, u"A2W10V10U10"_w, 32},
    };
    for (const auto& c : cases) {
        const D3DFORMAT format = static_cast<D3DFORMAT>(c.value);
        unsigned short name[FORMAT_NAME_SIZE];
        // Refilled for every row so that a name left from the previous row cannot satisfy the
        // comparison.
        for (unsigned short& unit : name)
            unit = '#';
        GetFormatToString(format, name);
        EXPECT_EQ(zelplat::WString(c.name), zelplat::WString(name)) << "format " << c.value;
        EXPECT_EQ(c.bits, GetSizeFormat(format)) << "format " << c.value;
    }
}

TEST(FormatInfo, UnknownFormatsLeaveTheNameAndHaveNoSize)
{
    // DXT1 is a four-character code far above the table's values, and -1 lies below them.
    for (int value : {0, 37, 60, 70, 80, static_cast<int>(D3DFMT_DXT1), -1}) {
        const D3DFORMAT format = static_cast<D3DFORMAT>(value);
        // Starting from real text tells an untouched buffer from one cleared to an empty string.
        unsigned short name[FORMAT_NAME_SIZE] = {'k', 'e', 'e', 'p', 0};
        GetFormatToString(format, name);
        EXPECT_EQ(zelplat::WString(u"keep"_w), zelplat::WString(name)) << "format " << value;
        EXPECT_EQ(0, GetSizeFormat(format)) << "format " << value;
    }
}

TEST(FormatInfo, ShortBufferGetsATerminatedPrefix)
{
    unsigned short name[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    // The size counts the terminator: 5 units hold "A16B" and a zero in name[4].
    GetFormatToString(D3DFMT_A16B16G16R16, name, 5);
    EXPECT_EQ(zelplat::WString(u"A16B"_w), zelplat::WString(name));
    // The first unit past the stated size still lies inside the array, so an overrun shows here.
    EXPECT_EQ('x', name[5]);
}
