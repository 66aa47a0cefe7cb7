// Decodes texture files held in memory into levels laid out the way Direct3D 9
// stores them, so that the device can upload them without further conversion.
// The format is recognised from the bytes alone; the file name plays no part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelplat {

constexpr uint32_t MakeImageFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

// Format codes carry the Direct3D 9 D3DFORMAT numbers.
constexpr uint32_t kImageFormatUnknown = 0;
constexpr uint32_t kImageFormatA8R8G8B8 = 21;
constexpr uint32_t kImageFormatX8R8G8B8 = 22;
constexpr uint32_t kImageFormatDXT1 = MakeImageFourCC('D', 'X', 'T', '1');
constexpr uint32_t kImageFormatDXT2 = MakeImageFourCC('D', 'X', 'T', '2');
constexpr uint32_t kImageFormatDXT3 = MakeImageFourCC('D', 'X', 'T', '3');
constexpr uint32_t kImageFormatDXT4 = MakeImageFourCC('D', 'X', 'T', '4');
constexpr uint32_t kImageFormatDXT5 = MakeImageFourCC('D', 'X', 'T', '5');

// Largest accepted side, in pixels, for every source format.
constexpr uint32_t kImageMaxDimension = 16384;
// Most memory the reader may hold at once for one image: the decoder's own
// buffers, the conversion to texels and the mip chain, as estimated from the
// header before any pixel buffer exists, so that a small file claiming a huge
// size is refused without being decoded.
constexpr uint64_t kImageMaxReaderBytes = 256ull << 20;

// A decoded image. Level 0 comes first; level i is max(1, width >> i) by
// max(1, height >> i) pixels, tightly packed:
// - A8R8G8B8 / X8R8G8B8: 4 bytes a pixel in B, G, R, A memory order (the
//   DWORD 0xAARRGGBB little-endian), rows top first; X8R8G8B8 has alpha 255.
// - DXT1..DXT5: 4x4 blocks of 8 bytes (DXT1) or 16 bytes (DXT2..DXT5), rows of
//   blocks top first, max(1, (w + 3) / 4) blocks a row.
struct DecodedImage {
    uint32_t format = kImageFormatUnknown;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<std::vector<uint8_t>> levels;
};

// Decodes DDS (DXT1..DXT5 as stored, uncompressed RGB, luminance and alpha
// layouts converted to A8R8G8B8 or X8R8G8B8, mip chain kept as stored), and
// PNG, JPEG, BMP, TGA, GIF (first frame), HDR (clamped to 0..1) and PNM, which
// get a full box-filtered mip chain.
// DDS images take A8R8G8B8 when the file declares alpha; the other formats
// take it when any pixel has alpha below 255, X8R8G8B8 otherwise.
// Returns false on empty, unknown, corrupt or oversized data (a side above
// kImageMaxDimension, a decode needing more than kImageMaxReaderBytes); out
// is then left empty. Never reads outside [data, data + size). The caller owns
// both buffers.
bool DecodeImage(const void* data, size_t size, DecodedImage& out);

// Why the last DecodeImage on this thread returned false, in a few words
// (stb's reason for the picture formats); empty after a success.
const char* ImageFailureReason();

// Bytes of one level of the given size; 0 for an unknown format, a zero side
// or a size that does not fit 32 bits.
uint32_t ImageLevelSize(uint32_t format, uint32_t width, uint32_t height);

// Levels of a full chain down to 1x1 (1 for a 1x1 image); 0 for a zero side.
uint32_t MipLevelCount(uint32_t width, uint32_t height);

} // namespace zelplat
