// DDS files built from the header layout: block levels kept byte for byte,
// uncompressed masks widened to 32-bit texels, and malformed headers refused.
#include "ImageTestSupport.h"
#include "Platform/Image/ImageDecoder.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace zelplat;
using imagetest::ByteWriter;
using imagetest::Texel;

namespace {

// Builds DDS files in memory and runs them through DecodeImage() to check the format, level sizes
// and texels that come out, or that the file is refused. BuildDds() writes a header from a
// DdsFields value and appends the payload, so a test sets just the fields it cares about.
// Sequence() supplies counting bytes, which reveal data taken from a wrong offset. One
// parameterised suite decodes a single texel per mask layout; the other damages a valid DXT1 file,
// or swaps in another layout, and expects an empty result.
constexpr uint32_t kFlagPitch = 0x8;
constexpr uint32_t kFlagMipMapCount = 0x20000;
constexpr uint32_t kPixelAlphaPixels = 0x1;
constexpr uint32_t kPixelAlpha = 0x2;
constexpr uint32_t kPixelFourCC = 0x4;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kPixelLuminance = 0x20000;
constexpr uint32_t kCaps2CubeMap = 0x200;

// The defaults describe a 1x1 image with correct structure sizes but no pixel layout. A test has
// to set pixelFlags together with either fourCC or bitCount and masks, since a file without layout
// flags is refused.
struct DdsFields {
    uint32_t headerSize = 124;
    uint32_t flags = 0x1007; // caps, height, width, pixel format
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t pitch = 0;
    uint32_t mipMapCount = 0;
    uint32_t pixelFormatSize = 32;
    uint32_t pixelFlags = 0;
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    uint32_t caps2 = 0;
};

// Writes 128 bytes before the payload: the 4-byte magic and a 124-byte header. headerSize and
// pixelFormatSize are merely stored, so changing them gives a wrong claim without moving any later
// field.
std::vector<uint8_t> BuildDds(const DdsFields& f, const std::vector<uint8_t>& payload)
{
    ByteWriter w;
    // The format stores height before width; the zero between pitch and mip count is the depth,
    // unused for flat images.
    w.Text("DDS ").U32(f.headerSize).U32(f.flags).U32(f.height).U32(f.width).U32(f.pitch).U32(0).U32(f.mipMapCount);
    for (int i = 0; i < 11; ++i)
        w.U32(0);
    w.U32(f.pixelFormatSize).U32(f.pixelFlags).U32(f.fourCC).U32(f.bitCount);
    for (uint32_t mask : f.masks)
        w.U32(mask);
    // 0x1000 is the capability bit that marks a texture; caps2 follows it, then three unused
    // words.
    w.U32(0x1000).U32(f.caps2).U32(0).U32(0).U32(0);
    return w.Append(payload).bytes;
}

std::vector<uint8_t> Sequence(size_t count)
{
    std::vector<uint8_t> bytes(count);
    // Byte i holds i + 1, wrapping to 0 after 255, so offset 15 holds 0x10 and expected texels can
    // be worked out by hand.
    std::iota(bytes.begin(), bytes.end(), uint8_t(1));
    return bytes;
}

// A complete chain for 8x8 has four levels, 8, 4, 2 and 1 pixels wide. The refusal tests start
// from this file, so it must stay valid.
DdsFields Dxt1WithMips()
{
    DdsFields f;
    f.flags |= kFlagMipMapCount;
    f.width = 8;
    f.height = 8;
    f.mipMapCount = 4;
    f.pixelFlags = kPixelFourCC;
    f.fourCC = kImageFormatDXT1;
    return f;
}

// 8x8 DXT1: 2x2 blocks, then three single-block levels.
constexpr size_t kDxt1ChainSize = 32 + 8 + 8 + 8;

} // namespace

TEST(DdsReader, KeepsBlockCompressedMipChainAsStored)
{
    const std::vector<uint8_t> payload = Sequence(kDxt1ChainSize);
    const std::vector<uint8_t> file = BuildDds(Dxt1WithMips(), payload);
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image));
    EXPECT_EQ(image.format, kImageFormatDXT1);
    EXPECT_EQ(image.width, 8u);
    EXPECT_EQ(image.height, 8u);
    ASSERT_EQ(image.levels.size(), 4u);
    size_t offset = 0;
    for (const std::vector<uint8_t>& level : image.levels) {
        // Checked before the iterators are formed, because an oversized level would carry them
        // past the end of the payload.
        ASSERT_LE(offset + level.size(), payload.size());
        EXPECT_EQ(level, std::vector<uint8_t>(payload.begin() + offset, payload.begin() + offset + level.size()));
        offset += level.size();
    }
    // Reaching the exact end shows that the levels together cover the payload with nothing
    // skipped.
    EXPECT_EQ(offset, payload.size());
}

TEST(DdsReader, SizesPartialBlocksOfSixteenByteFormats)
{
    DdsFields f;
    // Partial blocks count as whole ones: 5 pixels need 2 blocks across and 3 rows need 1 down, so
    // 2 * 1 * 16 = 32 bytes.
    f.width = 5;
    f.height = 3;
    f.pixelFlags = kPixelFourCC;
    f.fourCC = kImageFormatDXT5;
    const std::vector<uint8_t> file = BuildDds(f, Sequence(2 * 1 * 16));
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image));
    EXPECT_EQ(image.format, kImageFormatDXT5);
    ASSERT_EQ(image.levels.size(), 1u);
    EXPECT_EQ(image.levels[0].size(), 32u);
}

// texel is the stored value read as a little-endian number of bitCount bits, and expectedArgb is
// the decoded texel as 0xAARRGGBB.
struct MaskCase {
    const char* name;
    uint32_t pixelFlags;
    uint32_t bitCount;
    uint32_t masks[4];
    uint32_t texel;
    uint32_t expectedFormat;
    uint32_t expectedArgb;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << c.name;
}

class DdsMaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(DdsMaskTest, WidensTexelToThirtyTwoBits)
{
    const MaskCase& c = GetParam();
    DdsFields f;
    f.pixelFlags = c.pixelFlags;
    f.bitCount = c.bitCount;
    std::copy(std::begin(c.masks), std::end(c.masks), f.masks);
    std::vector<uint8_t> texel;
    // The low byte goes first and just bitCount / 8 bytes are written: 0x112233 at 24 bits becomes
    // 33 22 11.
    for (uint32_t b = 0; b < c.bitCount / 8; ++b)
        texel.push_back(uint8_t(c.texel >> (8 * b)));
    const std::vector<uint8_t> file = BuildDds(f, texel);
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image));
    EXPECT_EQ(image.format, c.expectedFormat);
    ASSERT_EQ(image.levels.size(), 1u);
    EXPECT_EQ(Texel(image.levels[0], 1, 0, 0), c.expectedArgb) << std::hex << Texel(image.levels[0], 1, 0, 0);
}

constexpr uint32_t kRgbAlpha = kPixelRgb | kPixelAlphaPixels;

// Narrow channels are expected to be scaled to the full range, not shifted: the 4-bit value 8
// becomes 0x88 and the 5-bit value 31 becomes 0xFF. Layouts without alpha come out opaque,
// luminance is repeated in red, green and blue, and an alpha-only texel is black. The case name
// becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DdsMaskTest,
    testing::Values(
        MaskCase{"A8R8G8B8",
                 kRgbAlpha,
                 32,
                 {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                 0x80112233,
                 kImageFormatA8R8G8B8,
                 0x80112233},
        // The alpha mask without the alpha flag is unused bits, as writers of X8R8G8B8 leave it.
        MaskCase{"X8R8G8B8",
                 kPixelRgb,
                 32,
                 {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                 0x00112233,
                 kImageFormatX8R8G8B8,
                 0xFF112233},
        MaskCase{"A8B8G8R8",
                 kRgbAlpha,
                 32,
                 {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
                 0x80332211,
                 kImageFormatA8R8G8B8,
                 0x80112233},
        MaskCase{"R8G8B8", kPixelRgb, 24, {0xFF0000, 0xFF00, 0xFF, 0}, 0x112233, kImageFormatX8R8G8B8, 0xFF112233},
        MaskCase{
            "A1R5G5B5Opaque", kRgbAlpha, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}, 0x801F, kImageFormatA8R8G8B8, 0xFF0000FF},
        MaskCase{
            "A1R5G5B5Clear", kRgbAlpha, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}, 0x7C00, kImageFormatA8R8G8B8, 0x00FF0000},
        MaskCase{"X1R5G5B5", kPixelRgb, 16, {0x7C00, 0x3E0, 0x1F, 0}, 0x03E0, kImageFormatX8R8G8B8, 0xFF00FF00},
        // 32 of 63 green steps is 130 of 255 once rounded.
        MaskCase{
            "R5G6B5", kPixelRgb, 16, {0xF800, 0x7E0, 0x1F, 0}, 0xF800 | (32 << 5), kImageFormatX8R8G8B8, 0xFFFF8200},
        MaskCase{"A4R4G4B4", kRgbAlpha, 16, {0xF00, 0xF0, 0xF, 0xF000}, 0x8F05, kImageFormatA8R8G8B8, 0x88FF0055},
        MaskCase{"L8", kPixelLuminance, 8, {0xFF, 0, 0, 0}, 0x7F, kImageFormatX8R8G8B8, 0xFF7F7F7F},
        MaskCase{"A8", kPixelAlpha, 8, {0, 0, 0, 0xFF}, 0x40, kImageFormatA8R8G8B8, 0x40000000},
        MaskCase{"A8L8",
                 kPixelLuminance | kPixelAlphaPixels,
                 16,
                 {0xFF, 0, 0, 0xFF00},
                 0x40C0,
                 kImageFormatA8R8G8B8,
                 0x40C0C0C0}),
    [](const testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

TEST(DdsReader, ReadsUncompressedLevelsTightlyPacked)
{
    // 3x2 R8G8B8 with its 1x1 level: no row padding between texels or levels.
    DdsFields f;
    f.flags |= kFlagMipMapCount | kFlagPitch;
    f.width = 3;
    f.height = 2;
    // Three texels of 3 bytes make a row of 9, which is not rounded up to a multiple of four.
    f.pitch = 9;
    f.mipMapCount = 2;
    f.pixelFlags = kPixelRgb;
    f.bitCount = 24;
    f.masks[0] = 0xFF0000;
    f.masks[1] = 0xFF00;
    f.masks[2] = 0xFF;
    // The first level takes 6 * 3 = 18 bytes and the second takes the last 3.
    const std::vector<uint8_t> file = BuildDds(f, Sequence(6 * 3 + 3));
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image));
    ASSERT_EQ(image.levels.size(), 2u);
    // Output texels are 4 bytes wide, so the 18 stored bytes grow to 24.
    ASSERT_EQ(image.levels[0].size(), 6u * 4);
    ASSERT_EQ(image.levels[1].size(), 4u);
    // Stored bytes are B, G, R: texel (2, 1) is the sixth, bytes 16..18.
    EXPECT_EQ(Texel(image.levels[0], 3, 2, 1), 0xFF121110u);
    // The second level starts at offset 18, whose bytes are 0x13, 0x14 and 0x15 for blue, green
    // and red.
    EXPECT_EQ(Texel(image.levels[1], 1, 0, 0), 0xFF151413u);
}

TEST(DdsReader, AcceptsDataPastTheLastLevel)
{
    // Seven bytes beyond the chain must not cause a refusal; a payload that is too short does, as
    // the LastLevelShortByOne case shows.
    std::vector<uint8_t> file = BuildDds(Dxt1WithMips(), Sequence(kDxt1ChainSize + 7));
    DecodedImage image;
    EXPECT_TRUE(DecodeImage(file.data(), file.size(), image));
}

// mutate changes the fields of a valid DXT1 file before it is built. It is a plain function
// pointer, so the lambdas in the table cannot capture anything.
struct CorruptCase {
    const char* name;
    void (*mutate)(DdsFields&);
    size_t payloadSize;
};

void PrintTo(const CorruptCase& c, std::ostream* os)
{
    *os << c.name;
}

class DdsCorruptTest : public testing::TestWithParam<CorruptCase> {};

TEST_P(DdsCorruptTest, RefusesAndLeavesOutputEmpty)
{
    const CorruptCase& c = GetParam();
    DdsFields f = Dxt1WithMips();
    // The starting file decodes on its own, so a refusal comes from this change or from the
    // payload size.
    c.mutate(f);
    const std::vector<uint8_t> file = BuildDds(f, Sequence(c.payloadSize));
    DecodedImage image;
    // The output is filled beforehand so the checks below can tell a reset image from one that was
    // left alone.
    image.format = kImageFormatA8R8G8B8;
    image.levels.resize(1);
    EXPECT_FALSE(DecodeImage(file.data(), file.size(), image));
    EXPECT_EQ(image.format, kImageFormatUnknown);
    EXPECT_TRUE(image.levels.empty());
}

// Serves the cases in which the header is right and just the payload is too short.
void Unchanged(DdsFields&) {}

// Replaces the DXT1 description with a 2x1 image of 32-bit texels, which needs 8 bytes. fourCC and
// mipMapCount keep their old values, but the flags no longer announce them.
void MakeA8R8G8B8(DdsFields& f)
{
    f.flags = 0x1007;
    f.width = 2;
    f.height = 1;
    f.pixelFlags = kRgbAlpha;
    f.bitCount = 32;
    f.masks[0] = 0xFF0000;
    f.masks[1] = 0xFF00;
    f.masks[2] = 0xFF;
    f.masks[3] = 0xFF000000;
}

// Cases about a bad header field mostly carry enough payload for the image, so that a short buffer
// cannot be the reason for the refusal. LastLevelShortByOne, NoPayload, HugeChainInTinyFile and
// UncompressedShort are short on purpose.
INSTANTIATE_TEST_SUITE_P(
    Headers, DdsCorruptTest,
    testing::Values(CorruptCase{"LastLevelShortByOne", Unchanged, kDxt1ChainSize - 1},
                    CorruptCase{"NoPayload", Unchanged, 0},
                    CorruptCase{"HeaderSize", [](DdsFields& f) { f.headerSize = 100; }, kDxt1ChainSize},
                    CorruptCase{"PixelFormatSize", [](DdsFields& f) { f.pixelFormatSize = 0; }, kDxt1ChainSize},
                    CorruptCase{"ZeroWidth", [](DdsFields& f) { f.width = 0; }, kDxt1ChainSize},
                    CorruptCase{"ZeroHeight", [](DdsFields& f) { f.height = 0; }, kDxt1ChainSize},
                    CorruptCase{"WidthOverLimit", [](DdsFields& f) { f.width = kImageMaxDimension + 1; },
                                kDxt1ChainSize},
                    // Claims the whole 16384 chain: must fail on the size check, not read past the buffer.
                    CorruptCase{"HugeChainInTinyFile",
                                [](DdsFields& f) {
                                    f.width = kImageMaxDimension;
                                    f.height = kImageMaxDimension;
                                    // 16384 is 2^14, so a full chain has 14 halvings plus the base
                                    // level; the count itself is valid and the missing data has to
                                    // cause the refusal.
                                    f.mipMapCount = 15;
                                },
                                kDxt1ChainSize},
                    CorruptCase{"MoreLevelsThanTheChain", [](DdsFields& f) { f.mipMapCount = 5; }, 4096},
                    CorruptCase{"UnknownFourCC", [](DdsFields& f) { f.fourCC = MakeImageFourCC('D', 'X', '1', '0'); },
                                kDxt1ChainSize},
                    CorruptCase{"CubeMap", [](DdsFields& f) { f.caps2 = 0xFE00 | kCaps2CubeMap; }, 4096},
                    CorruptCase{"NoLayoutFlags", [](DdsFields& f) { f.pixelFlags = 0; }, kDxt1ChainSize},
                    CorruptCase{"PitchBelowRow",
                                [](DdsFields& f) {
                                    MakeA8R8G8B8(f);
                                    f.flags |= kFlagPitch;
                                    // A row of two 4-byte texels needs 8 bytes, twice the pitch
                                    // claimed here.
                                    f.pitch = 4;
                                },
                                8},
                    CorruptCase{"SplitMask",
                                [](DdsFields& f) {
                                    MakeA8R8G8B8(f);
                                    // The set bits form two separate runs, so they do not describe
                                    // one channel value that a single shift could extract.
                                    f.masks[0] = 0x00FF00FF;
                                },
                                8},
                    CorruptCase{"MaskOutsideTexel",
                                [](DdsFields& f) {
                                    MakeA8R8G8B8(f);
                                    // The masks still reach up to bit 31, beyond the 16 bits a
                                    // texel now has.
                                    f.bitCount = 16;
                                },
                                8},
                    CorruptCase{"OddBitCount",
                                [](DdsFields& f) {
                                    MakeA8R8G8B8(f);
                                    // 12 bits do not fill a whole number of bytes, so texels would
                                    // not start on byte boundaries.
                                    f.bitCount = 12;
                                },
                                8},
                    CorruptCase{"RgbWithoutMasks",
                                [](DdsFields& f) {
                                    MakeA8R8G8B8(f);
                                    f.pixelFlags = kPixelRgb;
                                    // The RGB flag promises colour, but no mask says where any
                                    // channel lies.
                                    f.masks[0] = f.masks[1] = f.masks[2] = 0;
                                },
                                8},
                    CorruptCase{"UncompressedShort", MakeA8R8G8B8, 7}),
    [](const testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

TEST(DdsReader, RefusesHeaderCutShort)
{
    const std::vector<uint8_t> file = BuildDds(Dxt1WithMips(), {});
    DecodedImage image;
    // The complete header is 128 bytes, so the sizes tried are the magic alone, a cut in the
    // middle and one byte short.
    for (size_t size : {size_t(4), size_t(64), file.size() - 1})
        EXPECT_FALSE(DecodeImage(file.data(), size, image)) << size;
}
