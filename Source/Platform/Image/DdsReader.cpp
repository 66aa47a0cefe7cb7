// DDS layout: the magic "DDS ", a 124-byte header holding a 32-byte pixel
// format, then every level of the mip chain back to back, largest first. The
// header pitch is only validated: writers disagree on it, and levels below 0
// carry none, so the levels are read tightly packed, as Direct3D writes them.
#include "Platform/Image/DdsReader.h"

#include "Platform/Image/ImageFailure.h"

#include <algorithm>
#include <bit>

#include "Core/ByteReader.h"

namespace zelplat {

namespace {

// Decodes a DDS texture held in memory into a list of mip levels, keeping DXT blocks as stored and
// widening uncompressed texels to 32 bits. ReadDdsImage parses the header, checks it, settles the
// pixel format and adds up the level sizes before it allocates or reads a level. Uncompressed
// formats are described by a MaskLayout, which ConvertLevel uses to pull the channels out of each
// texel. For compressed data that layout stays at its defaults, and a bytesPerPixel of 0 is how
// the size and pitch helpers recognise it. The output is assigned only on success.
constexpr size_t kMagicSize = 4;
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;

constexpr uint32_t kFlagPitch = 0x8;
constexpr uint32_t kFlagMipMapCount = 0x20000;

constexpr uint32_t kPixelAlphaPixels = 0x1;
constexpr uint32_t kPixelAlpha = 0x2;
constexpr uint32_t kPixelFourCC = 0x4;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kPixelLuminance = 0x20000;

constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2Volume = 0x200000;

struct DdsHeader {
    uint32_t size;
    uint32_t flags;
    uint32_t height;
    uint32_t width;
    uint32_t pitch;
    uint32_t mipMapCount;
    uint32_t pixelFormatSize;
    uint32_t pixelFlags;
    uint32_t fourCC;
    uint32_t bitCount;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
    uint32_t caps2;
};

// One colour channel of an uncompressed texel: where its bits sit and how many.
struct Channel {
    // Position of the channel's lowest bit, counted from bit 0 of the texel.
    uint32_t shift = 0;
    // 0 means the texel has no such channel.
    uint32_t bits = 0;
};

struct MaskLayout {
    uint32_t bytesPerPixel = 0;
    bool luminance = false;
    bool hasAlpha = false;
    Channel red;
    Channel green;
    Channel blue;
    Channel alpha;
};

// Reads the header's fields in file order, stepping over those the reader
// does not use (depth, reserved words, caps); false if the header is short.
bool ParseHeader(zelcore::CByteReader& file, DdsHeader& header)
{
    // The fields are read from a sub-reader confined to the header, so the trailing words that are
    // not read need no skipping here. Failure is tested once, after the last field.
    zelcore::CByteReader h = file.Sub(kHeaderSize);
    header.size = h.U32();
    header.flags = h.U32();
    header.height = h.U32();
    header.width = h.U32();
    header.pitch = h.U32();
    h.Skip(4);
    header.mipMapCount = h.U32();
    h.Skip(11 * 4);
    header.pixelFormatSize = h.U32();
    header.pixelFlags = h.U32();
    header.fourCC = h.U32();
    header.bitCount = h.U32();
    header.redMask = h.U32();
    header.greenMask = h.U32();
    header.blueMask = h.U32();
    header.alphaMask = h.U32();
    h.Skip(4);
    header.caps2 = h.U32();
    return !h.Failed();
}

bool IsCompressedFormat(uint32_t fourCC)
{
    return fourCC == kImageFormatDXT1 || fourCC == kImageFormatDXT2 || fourCC == kImageFormatDXT3 ||
           fourCC == kImageFormatDXT4 || fourCC == kImageFormatDXT5;
}

// A mask must lie inside the texel and be one run of bits, or the channel
// could not be widened to 8 bits by a shift.
bool MakeChannel(uint32_t mask, uint32_t bitCount, Channel& channel)
{
    channel = Channel{};
    // An absent channel is valid and keeps 0 bits.
    if (mask == 0) return true;
    // The width test comes first because shifting a 32-bit value by 32 is undefined.
    if (bitCount < 32 && (mask >> bitCount) != 0) return false;
    const uint32_t shift = uint32_t(std::countr_zero(mask));
    // A single run of ones plus one is a power of two. 0x07E0 gives shift 5 and 0x3F + 1 = 0x40,
    // so it passes with 6 bits; 0x0505 gives 0x506 and is refused. The 64-bit sum leaves room for
    // a mask of all 32 bits.
    const uint64_t run = uint64_t(mask >> shift) + 1;
    if (!std::has_single_bit(run)) return false;
    channel.shift = shift;
    channel.bits = uint32_t(std::popcount(mask));
    return true;
}

uint8_t ExpandChannel(uint32_t texel, Channel channel)
{
    if (channel.bits == 0) return 0;
    // Computed in 64 bits because a channel may be 32 bits wide.
    const uint64_t maxValue = (uint64_t(1) << channel.bits) - 1;
    const uint64_t value = (uint64_t(texel) >> channel.shift) & maxValue;
    // Wide channels keep their top 8 bits, so 1023 in 10 bits becomes 255. Narrow ones are scaled
    // with rounding, so both ends are reached: in 5 bits, 31 becomes 255 and 16 becomes 132.
    if (channel.bits >= 8) return uint8_t(value >> (channel.bits - 8));
    return uint8_t((value * 255 + maxValue / 2) / maxValue);
}

bool DescribeMasks(const DdsHeader& header, MaskLayout& layout)
{
    if (header.bitCount != 8 && header.bitCount != 16 && header.bitCount != 24 && header.bitCount != 32) return false;
    const bool rgb = (header.pixelFlags & kPixelRgb) != 0;
    const bool luminance = (header.pixelFlags & kPixelLuminance) != 0;
    const bool alphaOnly = (header.pixelFlags & kPixelAlpha) != 0;
    const bool alphaPixels = (header.pixelFlags & kPixelAlphaPixels) != 0;
    layout.bytesPerPixel = header.bitCount / 8;
    // RGB wins when both flags are set.
    layout.luminance = luminance && !rgb;
    // Both a flag and a mask are needed; a leftover alpha mask without a flag is ignored.
    layout.hasAlpha = (alphaOnly || alphaPixels) && header.alphaMask != 0;
    bool colour = false;
    if (rgb || luminance) {
        // Luminance is carried in the red mask alone, so green and blue count only for RGB.
        colour = (header.redMask | (rgb ? header.greenMask | header.blueMask : 0)) != 0;
        if (!MakeChannel(header.redMask, header.bitCount, layout.red)) return false;
        if (rgb && !MakeChannel(header.greenMask, header.bitCount, layout.green)) return false;
        if (rgb && !MakeChannel(header.blueMask, header.bitCount, layout.blue)) return false;
    }
    if (layout.hasAlpha && !MakeChannel(header.alphaMask, header.bitCount, layout.alpha)) return false;
    // A format with no usable channel is refused. Alpha alone is enough, and its colour then
    // decodes as black.
    return colour || layout.hasAlpha;
}

std::vector<uint8_t> ConvertLevel(const uint8_t* source, uint32_t width, uint32_t height, const MaskLayout& layout)
{
    const size_t pixels = size_t(width) * height;
    std::vector<uint8_t> level(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = source + i * layout.bytesPerPixel;
        uint32_t texel = 0;
        // Texels are little-endian: the bytes 00 F8 form 0xF800, which is full red in a 5-6-5
        // layout.
        for (uint32_t b = 0; b < layout.bytesPerPixel; ++b)
            texel |= uint32_t(p[b]) << (8 * b);
        const uint8_t red = ExpandChannel(texel, layout.red);
        uint8_t* target = &level[i * 4];
        // Bytes go out as blue, green, red, alpha, the memory order of A8R8G8B8. Luminance repeats
        // its one value in all three colours.
        target[0] = layout.luminance ? red : ExpandChannel(texel, layout.blue);
        target[1] = layout.luminance ? red : ExpandChannel(texel, layout.green);
        target[2] = red;
        target[3] = layout.hasAlpha ? ExpandChannel(texel, layout.alpha) : 255;
    }
    return level;
}

uint32_t StoredLevelCount(const DdsHeader& header)
{
    // A count without its flag, or a count of 0, means the base level only.
    if ((header.flags & kFlagMipMapCount) == 0 || header.mipMapCount == 0) return 1;
    return header.mipMapCount;
}

bool HeaderIsSound(const DdsHeader& header)
{
    if (header.size != kHeaderSize || header.pixelFormatSize != kPixelFormatSize) return false;
    if (header.width == 0 || header.height == 0) return false;
    if (header.width > kImageMaxDimension || header.height > kImageMaxDimension) return false;
    if ((header.caps2 & (kCaps2CubeMap | kCaps2Volume)) != 0) return false;
    // The dimensions are checked before MipLevelCount is called. This limit also bounds the
    // per-level loops in ReadDdsImage.
    return StoredLevelCount(header) <= MipLevelCount(header.width, header.height);
}

// Bytes level i occupies in the file; the uncompressed ones are tightly packed.
uint64_t StoredLevelSize(const DdsHeader& header, const MaskLayout& layout, uint32_t width, uint32_t height)
{
    if (layout.bytesPerPixel == 0) return ImageLevelSize(header.fourCC, width, height);
    return uint64_t(width) * height * layout.bytesPerPixel;
}

bool PitchIsSound(const DdsHeader& header, const MaskLayout& layout)
{
    if (layout.bytesPerPixel == 0 || (header.flags & kFlagPitch) == 0 || header.pitch == 0) return true;
    // A minimum only: 100 texels of 3 bytes need a pitch of at least 300. The product is 64-bit so
    // that it cannot wrap.
    return header.pitch >= uint64_t(header.width) * layout.bytesPerPixel;
}

} // namespace

bool HasDdsMagic(const uint8_t* data, size_t size)
{
    // The size is tested first, so shorter data is never read.
    return size >= kMagicSize && data[0] == 'D' && data[1] == 'D' && data[2] == 'S' && data[3] == ' ';
}

bool ReadDdsImage(const uint8_t* data, size_t size, DecodedImage& out)
{
    if (!HasDdsMagic(data, size)) return RefuseImage("the data has no DDS magic");
    zelcore::CByteReader file(data, size);
    file.Skip(kMagicSize);
    DdsHeader header;
    if (!ParseHeader(file, header)) return RefuseImage("the DDS header is cut short");
    if (!HeaderIsSound(header)) return RefuseImage("the DDS header is malformed or over the size limits");

    MaskLayout layout;
    const bool compressed = (header.pixelFlags & kPixelFourCC) != 0;
    // DescribeMasks also fills the layout, and it runs only for uncompressed data.
    if (compressed ? !IsCompressedFormat(header.fourCC) : !DescribeMasks(header, layout))
        return RefuseImage("the DDS pixel format is not one we load");
    if (!PitchIsSound(header, layout)) return RefuseImage("the DDS pitch is shorter than a row");

    const uint32_t format =
        compressed ? header.fourCC : (layout.hasAlpha ? kImageFormatA8R8G8B8 : kImageFormatX8R8G8B8);
    const uint32_t levelCount = StoredLevelCount(header);
    // Two totals, because they can differ: a 4x4 level at 24 bits takes 48 bytes in the file and
    // 64 once decoded. Both are checked before memory is reserved for the levels.
    uint64_t chainSize = 0;
    uint64_t decodedSize = 0;
    for (uint32_t i = 0; i < levelCount; ++i) {
        // A side that reaches 1 stays there while the other goes on halving: 8x2 is followed by
        // 4x1, 2x1 and 1x1.
        const uint32_t width = std::max(1u, header.width >> i);
        const uint32_t height = std::max(1u, header.height >> i);
        chainSize += StoredLevelSize(header, layout, width, height);
        decodedSize += ImageLevelSize(format, width, height);
    }
    if (decodedSize == 0 || decodedSize > kImageMaxReaderBytes)
        return RefuseImage("the DDS image needs more memory than the reader may use");
    if (chainSize > file.Remaining()) return RefuseImage("the DDS file ends inside its levels");

    DecodedImage image;
    image.format = format;
    image.width = header.width;
    image.height = header.height;
    image.levels.reserve(levelCount);
    for (uint32_t i = 0; i < levelCount; ++i) {
        const uint32_t width = std::max(1u, header.width >> i);
        const uint32_t height = std::max(1u, header.height >> i);
        const size_t stored = size_t(StoredLevelSize(header, layout, width, height));
        const uint8_t* source = file.Take(stored);
        // Tested before source is used, since the pointer means nothing after a failed Take.
        if (file.Failed()) return RefuseImage("the DDS file ends inside its levels");
        if (compressed)
            image.levels.emplace_back(source, source + stored);
        else
            image.levels.push_back(ConvertLevel(source, width, height, layout));
    }
    // The only write to out, so a refused image leaves the caller's object as it was.
    out = std::move(image);
    return true;
}

} // namespace zelplat
