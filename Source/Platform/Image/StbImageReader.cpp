// The picture formats go through stb_image, restricted to the formats we load
// and to in-memory input. Its own dimension cap backs up the size check made
// from the header before any pixel buffer is allocated.
#include "Platform/Image/StbImageReader.h"

#include "Platform/Image/MipChain.h"

#include <algorithm>
#include <climits>
#include <memory>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#define STBI_ONLY_HDR
#define STBI_ONLY_PNM
#define STBI_MAX_DIMENSIONS 16384
// Static linkage keeps stb's symbols out of the library's exports; the parts
// of its interface we leave unused would otherwise warn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace zelplat {

namespace {

static_assert(STBI_MAX_DIMENSIONS == kImageMaxDimension);

constexpr uint32_t kLdrBytesPerPixel = 4;
constexpr uint32_t kHdrBytesPerPixel = 3 * sizeof(float);

struct StbFree {
    void operator()(void* pixels) const { stbi_image_free(pixels); }
};

bool WithinLimits(int width, int height, uint32_t bytesPerPixel)
{
    if (width <= 0 || height <= 0) return false;
    if (uint32_t(width) > kImageMaxDimension || uint32_t(height) > kImageMaxDimension) return false;
    return uint64_t(width) * uint64_t(height) * bytesPerPixel <= kImageMaxDecodedBytes;
}

// RGBA bytes to the B, G, R, A order of a little-endian A8R8G8B8 texel.
std::vector<uint8_t> FromRgba8(const uint8_t* rgba, size_t pixels)
{
    std::vector<uint8_t> level(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        level[i * 4 + 0] = rgba[i * 4 + 2];
        level[i * 4 + 1] = rgba[i * 4 + 1];
        level[i * 4 + 2] = rgba[i * 4 + 0];
        level[i * 4 + 3] = rgba[i * 4 + 3];
    }
    return level;
}

uint8_t ClampToByte(float value)
{
    // Written so that NaN lands on 0 instead of an undefined conversion.
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return uint8_t(value * 255.0f + 0.5f);
}

// High dynamic range is clamped to 0..1: the device has no float formats, and
// a clamp keeps the values an artist authored at or below 1 unchanged.
std::vector<uint8_t> FromRgbFloat(const float* rgb, size_t pixels)
{
    std::vector<uint8_t> level(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        level[i * 4 + 0] = ClampToByte(rgb[i * 3 + 2]);
        level[i * 4 + 1] = ClampToByte(rgb[i * 3 + 1]);
        level[i * 4 + 2] = ClampToByte(rgb[i * 3 + 0]);
        level[i * 4 + 3] = 255;
    }
    return level;
}

bool DecodeLevelZero(const stbi_uc* data, int size, bool hdr, std::vector<uint8_t>& level, int& width, int& height)
{
    int channels = 0;
    if (hdr) {
        std::unique_ptr<float, StbFree> pixels(stbi_loadf_from_memory(data, size, &width, &height, &channels, 3));
        if (!pixels || !WithinLimits(width, height, kHdrBytesPerPixel)) return false;
        level = FromRgbFloat(pixels.get(), size_t(width) * size_t(height));
        return true;
    }
    std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(data, size, &width, &height, &channels, 4));
    if (!pixels || !WithinLimits(width, height, kLdrBytesPerPixel)) return false;
    level = FromRgba8(pixels.get(), size_t(width) * size_t(height));
    return true;
}

// Decided by content: formats disagree on whether they carry an alpha channel
// (GIF always reports one), and an opaque image samples the same either way.
bool HasTranslucentTexel(const std::vector<uint8_t>& level)
{
    for (size_t i = 3; i < level.size(); i += 4)
        if (level[i] != 255) return true;
    return false;
}

} // namespace

bool ReadStbImage(const uint8_t* data, size_t size, DecodedImage& out)
{
    if (size == 0 || size > size_t(INT_MAX)) return false;
    const int length = int(size);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return false;
    const bool hdr = stbi_is_hdr_from_memory(data, length) != 0;
    if (!WithinLimits(width, height, hdr ? kHdrBytesPerPixel : kLdrBytesPerPixel)) return false;

    std::vector<uint8_t> level;
    if (!DecodeLevelZero(data, length, hdr, level, width, height)) return false;

    DecodedImage image;
    image.format = HasTranslucentTexel(level) ? kImageFormatA8R8G8B8 : kImageFormatX8R8G8B8;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.levels.push_back(std::move(level));
    AppendBoxFilteredMips(image);
    out = std::move(image);
    return true;
}

} // namespace zelplat
