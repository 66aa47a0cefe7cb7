// The picture formats go through stb_image, restricted to the formats we load.
// Its own dimension cap backs up the size check made from the header before
// any pixel buffer is allocated. Pixels are read through callbacks rather than
// from memory: stb does not check every read, and left to itself it accepts a
// truncated PNM, TGA, BMP, HDR, GIF or JPEG, for some of them with texels it
// never wrote. The callbacks zero what is missing and tell us it was missing.
#include "Platform/Image/StbImageReader.h"

#include "Platform/Image/MipChain.h"
#include "Platform/Image/StbInputCheck.h"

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

// stb asks for a buffer of this size whenever it runs dry; a short answer to
// such a refill is the normal end of the file, an empty one is not.
constexpr int kStbRefillSize = 128;

struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t position = 0;
    bool overran = false;
};

int ReadStream(void* user, char* out, int wanted)
{
    auto* stream = static_cast<MemoryStream*>(user);
    const size_t count = std::min(size_t(wanted), stream->size - stream->position);
    std::copy_n(stream->data + stream->position, count, out);
    std::fill(out + count, out + wanted, char(0));
    stream->position += count;
    if (count < size_t(wanted) && (count == 0 || wanted != kStbRefillSize)) stream->overran = true;
    return int(count);
}

void SkipStream(void* user, int n)
{
    auto* stream = static_cast<MemoryStream*>(user);
    if (n < 0) {
        stream->position -= std::min(stream->position, size_t(-int64_t(n)));
        return;
    }
    const size_t left = stream->size - stream->position;
    if (size_t(n) > left) stream->overran = true;
    stream->position += std::min(size_t(n), left);
}

int StreamAtEnd(void* user)
{
    const auto* stream = static_cast<const MemoryStream*>(user);
    return stream->position >= stream->size;
}

constexpr stbi_io_callbacks kStreamCallbacks = {ReadStream, SkipStream, StreamAtEnd};

struct StbFree {
    void operator()(void* pixels) const { stbi_image_free(pixels); }
};

bool WithinLimits(int width, int height, uint32_t bytesPerPixel)
{
    if (width <= 0 || height <= 0) return false;
    if (uint32_t(width) > kImageMaxDimension || uint32_t(height) > kImageMaxDimension) return false;
    return uint64_t(width) * uint64_t(height) * bytesPerPixel <= kImageMaxDecodedBytes;
}

// Grey, grey + alpha, RGB or RGBA bytes to the B, G, R, A order of a
// little-endian A8R8G8B8 texel. stb is asked for the file's own channels and
// we widen them here: its own widening of 16-bit PNM data writes past its
// buffer in the release we build against.
std::vector<uint8_t> FromChannels8(const uint8_t* source, size_t pixels, int channels)
{
    std::vector<uint8_t> level(pixels * 4);
    const bool grey = channels < 3;
    const bool alpha = channels == 2 || channels == 4;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* texel = source + i * size_t(channels);
        level[i * 4 + 0] = grey ? texel[0] : texel[2];
        level[i * 4 + 1] = grey ? texel[0] : texel[1];
        level[i * 4 + 2] = texel[0];
        level[i * 4 + 3] = alpha ? texel[channels - 1] : 255;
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

bool DecodeLevelZero(const uint8_t* data, size_t size, bool hdr, std::vector<uint8_t>& level, int& width, int& height)
{
    MemoryStream stream{data, size};
    int channels = 0;
    if (hdr) {
        std::unique_ptr<float, StbFree> pixels(
            stbi_loadf_from_callbacks(&kStreamCallbacks, &stream, &width, &height, &channels, 3));
        if (!pixels || stream.overran || !WithinLimits(width, height, kHdrBytesPerPixel)) return false;
        level = FromRgbFloat(pixels.get(), size_t(width) * size_t(height));
        return true;
    }
    std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_callbacks(&kStreamCallbacks, &stream, &width, &height, &channels, 0));
    if (!pixels || stream.overran || !WithinLimits(width, height, kLdrBytesPerPixel)) return false;
    if (channels < 1 || channels > 4) return false;
    level = FromChannels8(pixels.get(), size_t(width) * size_t(height), channels);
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
    if (!StbCanReadSafely(data, size)) return false;
    const int length = int(size);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return false;
    const bool hdr = stbi_is_hdr_from_memory(data, length) != 0;
    if (!WithinLimits(width, height, hdr ? kHdrBytesPerPixel : kLdrBytesPerPixel)) return false;

    std::vector<uint8_t> level;
    if (!DecodeLevelZero(data, size, hdr, level, width, height)) return false;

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
