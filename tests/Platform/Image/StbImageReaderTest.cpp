// Picture formats built in the test: PNG and JPEG through stb's writer, the
// others by hand from their layouts. Checks texel values, orientation, the
// alpha decision, the generated mip chain and refusal of corrupt input.
#include "ImageTestSupport.h"
#include "Platform/Image/ImageDecoder.h"
#include "Platform/Image/StbInputCheck.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdlib>
#include <string>

using namespace zelplat;
using imagetest::ByteWriter;
using imagetest::Texel;

namespace {

void AppendToVector(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
}

std::vector<uint8_t> WritePng(int width, int height, int channels, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> file;
    stbi_write_png_to_func(AppendToVector, &file, width, height, channels, pixels.data(), width * channels);
    return file;
}

DecodedImage Decode(const std::vector<uint8_t>& file)
{
    DecodedImage image;
    EXPECT_TRUE(DecodeImage(file.data(), file.size(), image));
    return image;
}

bool Refuses(const std::vector<uint8_t>& file)
{
    DecodedImage image;
    return !DecodeImage(file.data(), file.size(), image) && image.levels.empty();
}

} // namespace

TEST(StbImageReader, PngWithTranslucentTexelBecomesA8R8G8B8)
{
    // RGBA, 2x2: red, green / blue, half-transparent white.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    const DecodedImage image = Decode(WritePng(2, 2, 4, rgba));
    EXPECT_EQ(image.format, kImageFormatA8R8G8B8);
    ASSERT_EQ(image.width, 2u);
    ASSERT_EQ(image.height, 2u);
    ASSERT_EQ(image.levels.size(), 2u);
    EXPECT_EQ(Texel(image.levels[0], 2, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Texel(image.levels[0], 2, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(Texel(image.levels[0], 2, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(Texel(image.levels[0], 2, 1, 1), 0x80FFFFFFu);
    // Box filter with rounding: (255 + 0 + 0 + 255 + 2) / 4 = 128 per colour, alpha (3 * 255 + 128 + 2) / 4 = 223.
    ASSERT_EQ(image.levels[1].size(), 4u);
    EXPECT_EQ(Texel(image.levels[1], 1, 0, 0), 0xDF808080u);
}

TEST(StbImageReader, OpaqueImageWithAlphaChannelBecomesX8R8G8B8)
{
    const std::vector<uint8_t> rgba = {10, 20, 30, 255};
    const DecodedImage image = Decode(WritePng(1, 1, 4, rgba));
    EXPECT_EQ(image.format, kImageFormatX8R8G8B8);
    ASSERT_EQ(image.levels.size(), 1u);
    EXPECT_EQ(Texel(image.levels[0], 1, 0, 0), 0xFF0A141Eu);
}

TEST(StbImageReader, GeneratesFullChainForOddSizes)
{
    // 5x3 greyscale ramp; levels 5x3, 2x1, 1x1.
    std::vector<uint8_t> grey(15);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(i * 16);
    const DecodedImage image = Decode(WritePng(5, 3, 1, grey));
    EXPECT_EQ(image.format, kImageFormatX8R8G8B8);
    ASSERT_EQ(image.levels.size(), 3u);
    EXPECT_EQ(image.levels[0].size(), 5u * 3 * 4);
    EXPECT_EQ(image.levels[1].size(), 2u * 1 * 4);
    EXPECT_EQ(image.levels[2].size(), 1u * 1 * 4);
    // Level 1 texel 1 averages columns 2..3 of rows 0..1: (32 + 48 + 112 + 128 + 2) / 4 = 80.
    EXPECT_EQ(Texel(image.levels[1], 2, 1, 0), 0xFF505050u);
}

namespace {

// 8x8 of one colour, R 200, G 100, B 50.
std::vector<uint8_t> SolidJpeg()
{
    std::vector<uint8_t> rgb(8 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 200;
        rgb[i + 1] = 100;
        rgb[i + 2] = 50;
    }
    std::vector<uint8_t> file;
    stbi_write_jpg_to_func(AppendToVector, &file, 8, 8, 3, rgb.data(), 100);
    return file;
}

// 2x2, 24 bits, rows padded to 4 bytes, stored bottom row first:
// red, white over blue, green.
std::vector<uint8_t> BottomUpBmp()
{
    ByteWriter w;
    w.Text("BM").U32(14 + 40 + 16).U32(0).U32(14 + 40);
    w.U32(40).U32(2).U32(2).U16(1).U16(24).U32(0).U32(16).U32(2835).U32(2835).U32(0).U32(0);
    w.U8(0xFF).U8(0).U8(0).U8(0).U8(0xFF).U8(0).U16(0);
    w.U8(0).U8(0).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U16(0);
    return w.bytes;
}

// Uncompressed true colour 2x1, 32 bits, 8 alpha bits, origin top-left; texels are B, G, R, A.
std::vector<uint8_t> TopDownTga()
{
    ByteWriter w;
    w.U8(0).U8(0).U8(2).U16(0).U16(0).U8(0).U16(0).U16(0).U16(2).U16(1).U8(32).U8(0x28);
    w.U8(0x30).U8(0x20).U8(0x10).U8(0x40);
    w.U8(0x33).U8(0x22).U8(0x11).U8(0xFF);
    return w.bytes;
}

// Flat RGBE texels, value = mantissa * 2^(exponent - 136): (2, 2, 0) and (1, 0.5, 0.25).
std::vector<uint8_t> FlatHdr()
{
    ByteWriter w;
    w.Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n");
    w.U8(128).U8(128).U8(0).U8(130);
    w.U8(128).U8(64).U8(32).U8(129);
    return w.bytes;
}

} // namespace

TEST(StbImageReader, JpegKeepsColourWithinCompressionError)
{
    const DecodedImage image = Decode(SolidJpeg());
    EXPECT_EQ(image.format, kImageFormatX8R8G8B8);
    ASSERT_EQ(image.levels.size(), 4u);
    const std::vector<uint8_t>& level = image.levels[0];
    EXPECT_NEAR(level[0], 50, 3);
    EXPECT_NEAR(level[1], 100, 3);
    EXPECT_NEAR(level[2], 200, 3);
    EXPECT_EQ(level[3], 255);
}

TEST(StbImageReader, BmpBottomUpRowsComeOutTopFirst)
{
    const DecodedImage image = Decode(BottomUpBmp());
    EXPECT_EQ(image.format, kImageFormatX8R8G8B8);
    EXPECT_EQ(Texel(image.levels[0], 2, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Texel(image.levels[0], 2, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Texel(image.levels[0], 2, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(Texel(image.levels[0], 2, 1, 1), 0xFF00FF00u);
}

TEST(StbImageReader, TgaWithAlphaBitsBecomesA8R8G8B8)
{
    const DecodedImage image = Decode(TopDownTga());
    EXPECT_EQ(image.format, kImageFormatA8R8G8B8);
    EXPECT_EQ(Texel(image.levels[0], 2, 0, 0), 0x40102030u);
    EXPECT_EQ(Texel(image.levels[0], 2, 1, 0), 0xFF112233u);
}

TEST(StbImageReader, PnmColourAndGrey)
{
    ByteWriter colour;
    colour.Text("P6\n2 1\n255\n").U8(0x11).U8(0x22).U8(0x33).U8(0xAA).U8(0xBB).U8(0xCC);
    const DecodedImage rgb = Decode(colour.bytes);
    EXPECT_EQ(rgb.format, kImageFormatX8R8G8B8);
    EXPECT_EQ(Texel(rgb.levels[0], 2, 0, 0), 0xFF112233u);
    EXPECT_EQ(Texel(rgb.levels[0], 2, 1, 0), 0xFFAABBCCu);

    ByteWriter grey;
    grey.Text("P5\n1 1\n255\n").U8(0x42);
    EXPECT_EQ(Texel(Decode(grey.bytes).levels[0], 1, 0, 0), 0xFF424242u);

    // 16-bit samples: stb's own widening of these to four channels overran its buffer.
    ByteWriter deep;
    deep.Text("P6\n2 1\n65535\n");
    for (int i = 0; i < 6; ++i)
        deep.U16(0xFFFF);
    const DecodedImage wide = Decode(deep.bytes);
    ASSERT_EQ(wide.levels.size(), 2u);
    EXPECT_EQ(Texel(wide.levels[0], 2, 1, 0), 0xFFFFFFFFu);
}

TEST(StbImageReader, HdrIsClampedToByteRange)
{
    const DecodedImage image = Decode(FlatHdr());
    EXPECT_EQ(image.format, kImageFormatX8R8G8B8);
    EXPECT_EQ(Texel(image.levels[0], 2, 0, 0), 0xFFFFFF00u);
    EXPECT_EQ(Texel(image.levels[0], 2, 1, 0), 0xFFFF8040u);
}

namespace {

// A 2x2 GIF89a, four-entry palette, index 3 transparent. The LZW stream stays
// at 3-bit codes by clearing the table after every second texel.
std::vector<uint8_t> TinyGif()
{
    ByteWriter w;
    w.Text("GIF89a").U16(2).U16(2).U8(0x81).U8(0).U8(0);
    w.U8(255).U8(0).U8(0).U8(0).U8(255).U8(0).U8(0).U8(0).U8(255).U8(255).U8(255).U8(255);
    w.U8(0x21).U8(0xF9).U8(4).U8(0x01).U16(0).U8(3).U8(0);
    w.U8(0x2C).U16(0).U16(0).U16(2).U16(2).U8(0);
    const uint32_t codes[] = {4, 0, 1, 4, 2, 3, 5};
    uint32_t bits = 0;
    uint32_t bitCount = 0;
    std::vector<uint8_t> packed;
    for (uint32_t code : codes) {
        bits |= code << bitCount;
        bitCount += 3;
        while (bitCount >= 8) {
            packed.push_back(uint8_t(bits));
            bits >>= 8;
            bitCount -= 8;
        }
    }
    if (bitCount > 0) packed.push_back(uint8_t(bits));
    w.U8(2).U8(uint32_t(packed.size())).Append(packed).U8(0).U8(0x3B);
    return w.bytes;
}

} // namespace

TEST(StbImageReader, GifTransparentIndexBecomesAlpha)
{
    const DecodedImage image = Decode(TinyGif());
    EXPECT_EQ(image.format, kImageFormatA8R8G8B8);
    EXPECT_EQ(Texel(image.levels[0], 2, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Texel(image.levels[0], 2, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(Texel(image.levels[0], 2, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(Texel(image.levels[0], 2, 1, 1) >> 24, 0u);
}

TEST(StbImageReader, RefusesTruncatedPng)
{
    std::vector<uint8_t> grey(16 * 16);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(std::rand());
    std::vector<uint8_t> file = WritePng(16, 16, 1, grey);
    ASSERT_GT(file.size(), 60u);
    file.resize(file.size() / 2);
    EXPECT_TRUE(Refuses(file));
}

namespace {

// IHDR width and height sit big-endian at bytes 16 and 20; stb skips the CRC.
std::vector<uint8_t> PngClaiming(int channels, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> file = WritePng(1, 1, channels, std::vector<uint8_t>(size_t(channels), 0));
    for (int i = 0; i < 4; ++i) {
        file[16 + i] = uint8_t(width >> (24 - 8 * i));
        file[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    return file;
}

std::string ReasonFor(const std::vector<uint8_t>& file)
{
    DecodedImage image;
    EXPECT_FALSE(DecodeImage(file.data(), file.size(), image));
    return ImageFailureReason();
}

} // namespace

TEST(StbImageReader, RefusesDimensionsOverLimitsBeforeDecoding)
{
    EXPECT_TRUE(Refuses(PngClaiming(1, kImageMaxDimension + 1, 1)));
    EXPECT_TRUE(Refuses(PngClaiming(1, 1, kImageMaxDimension + 1)));
    // Each side is allowed, the area is not: 16384 x 8192 x 4 bytes is 512 MiB.
    EXPECT_TRUE(Refuses(PngClaiming(1, kImageMaxDimension, kImageMaxDimension / 2)));
}

// An 8192 x 8192 PNG of 261 KB once took the reader to 1.1 GB: stb's inflated
// rows and image, our texels and the chain. The header alone now refuses it,
// while a 4096 x 4096 RGBA claim is let through to the decoder (which then
// finds the 1x1 data short).
TEST(StbImageReader, HeaderClaimingMoreMemoryThanTheReaderMayUseIsRefusedBeforeDecoding)
{
    const std::string tooLarge = "more memory than the reader may use";
    EXPECT_NE(ReasonFor(PngClaiming(3, 8192, 8192)).find(tooLarge), std::string::npos);
    EXPECT_NE(ReasonFor(PngClaiming(1, 8192, 8192)).find(tooLarge), std::string::npos);
    const std::string decoded = ReasonFor(PngClaiming(4, 4096, 4096));
    EXPECT_EQ(decoded.find(tooLarge), std::string::npos) << decoded;
    EXPECT_NE(decoded, "");
}

TEST(StbImageReader, RefusesPnmNumbersBeyondAnyImage)
{
    for (const char* header :
         {"P6\n99999999999 1\n255\n", "P5 1 1 2555555555555\n", "P6\n#c\n1\n#c\n77777777777 255\n"}) {
        ByteWriter w;
        w.Text(header).U8(1).U8(2).U8(3);
        EXPECT_TRUE(Refuses(w.bytes)) << header;
    }
}

TEST(StbImageReader, RefusesJpegHuffmanTableOfMoreThan256Codes)
{
    std::vector<uint8_t> jpeg = SolidJpeg();
    size_t table = 0;
    for (size_t i = 2; i + 1 < jpeg.size() && table == 0; ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC4) table = i;
    ASSERT_NE(table, 0u);
    // Marker, length, class and slot, then the 16 code counts.
    for (size_t i = 0; i < 16; ++i)
        jpeg[table + 5 + i] = 0x20;
    EXPECT_TRUE(Refuses(jpeg));
}

TEST(StbImageReader, PngChunkLongerThanTheFileIsRefusedBeforeStbAllocatesIt)
{
    const std::vector<uint8_t> png = WritePng(2, 2, 4, std::vector<uint8_t>(16, 200));
    EXPECT_EQ(StbInputProblem(png.data(), png.size()), nullptr);
    std::vector<uint8_t> cut(png.begin(), png.begin() + 33); // signature and IHDR
    for (uint8_t b : std::initializer_list<uint8_t>{0xFE, 0xFE, 0xFE, 0xFE, 'I', 'D', 'A', 'T', 0x78, 0x9C})
        cut.push_back(b);
    EXPECT_NE(StbInputProblem(cut.data(), cut.size()), nullptr);
    EXPECT_TRUE(Refuses(cut));
}

// stb itself would accept each of these cut files, filling the missing texels
// with zeros or with whatever its buffer held.
TEST(StbImageReader, RefusesFilesCutInsidePixelData)
{
    ByteWriter pnm;
    pnm.Text("P6\n4 4\n255\n").U8(1).U8(2).U8(3);
    const std::vector<uint8_t> jpeg = SolidJpeg();
    const std::vector<uint8_t> gif = TinyGif();
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        size_t keep;
    } cases[] = {
        {"PNM", pnm.bytes, pnm.bytes.size()},
        {"BMP", BottomUpBmp(), BottomUpBmp().size() - 5},
        {"TGA", TopDownTga(), TopDownTga().size() - 2},
        {"HDR", FlatHdr(), FlatHdr().size() - 2},
        {"GIF", gif, gif.size() - 3},
        {"JPEG", jpeg, jpeg.size() * 2 / 3},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> cut(c.file.begin(), c.file.begin() + c.keep);
        EXPECT_TRUE(Refuses(cut)) << c.name;
    }
}
