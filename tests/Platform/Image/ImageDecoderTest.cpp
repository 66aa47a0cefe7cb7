// The entry points: level sizes and chain lengths the device relies on, and
// refusal of input that is no image at all.
#include "Platform/Image/ImageDecoder.h"

#include <gtest/gtest.h>

#include <string>

using namespace zelplat;

// Checks the size and chain-length helpers against values worked out by hand, and that
// DecodeImage() refuses input that is no image. ImageLevelSize() reports failure as 0, which
// covers unknown formats, empty dimensions and sizes beyond 32 bits.
struct LevelSizeCase {
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint32_t bytes;
};

TEST(ImageDecoder, LevelSizes)
{
    // Block formats round each side up to 4 pixels: 9x2 in DXT5 is 3 * 1 blocks of 16 bytes, 48 in
    // all. In the last row, adding 3 to the width in 32 bits would wrap to 2 and give no blocks.
    const LevelSizeCase cases[] = {
        {kImageFormatA8R8G8B8, 3, 5, 60},
        {kImageFormatX8R8G8B8, 1, 1, 4},
        {kImageFormatDXT1, 1, 1, 8},
        {kImageFormatDXT1, 5, 4, 16},
        {kImageFormatDXT3, 4, 4, 16},
        {kImageFormatDXT5, 9, 2, 48},
        {kImageFormatDXT2, 16384, 16384, 256u << 20},
        {kImageFormatA8R8G8B8, 0, 4, 0},
        {kImageFormatUnknown, 4, 4, 0},
        {MakeImageFourCC('D', 'X', 'T', '6'), 4, 4, 0},
        {kImageFormatA8R8G8B8, 65536, 65536, 0}, // does not fit 32 bits
        {kImageFormatDXT1, 0xFFFFFFFF, 1, 0},
    };
    for (const LevelSizeCase& c : cases)
        EXPECT_EQ(ImageLevelSize(c.format, c.width, c.height), c.bytes)
            << c.format << " " << c.width << "x" << c.height;
}

TEST(ImageDecoder, MipLevelCounts)
{
    EXPECT_EQ(MipLevelCount(1, 1), 1u);
    EXPECT_EQ(MipLevelCount(2, 1), 2u);
    // The sizes run 5x3, 2x1, 1x1: halves round down and a side stops at 1.
    EXPECT_EQ(MipLevelCount(5, 3), 3u);
    EXPECT_EQ(MipLevelCount(256, 256), 9u);
    EXPECT_EQ(MipLevelCount(1, 16384), 15u);
    EXPECT_EQ(MipLevelCount(0, 8), 0u);
}

TEST(ImageDecoder, FourCCMatchesDirect3DCodes)
{
    // The first character sits in the lowest byte, so 'D' is the final 0x44.
    EXPECT_EQ(kImageFormatDXT1, 0x31545844u);
    EXPECT_EQ(kImageFormatDXT5, 0x35545844u);
}

TEST(ImageDecoder, RefusesWhatIsNoImage)
{
    const std::string text = "This is a plain text file, not a picture of any kind.";
    const uint8_t zeros[64] = {};
    const uint8_t ddsMagicOnly[] = {'D', 'D', 'S', ' '};
    DecodedImage image;
    EXPECT_FALSE(DecodeImage(nullptr, 0, image));
    // A valid pointer with size 0 must be refused as well.
    EXPECT_FALSE(DecodeImage(text.data(), 0, image));
    EXPECT_FALSE(DecodeImage(text.data(), text.size(), image));
    EXPECT_FALSE(DecodeImage(zeros, sizeof(zeros), image));
    EXPECT_FALSE(DecodeImage(ddsMagicOnly, sizeof(ddsMagicOnly), image));
    EXPECT_TRUE(image.levels.empty());
}
