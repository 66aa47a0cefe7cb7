// The picture formats go through stb_image, restricted to the formats we load.
// Its own dimension cap backs up the size check made from the header before
// any pixel buffer is allocated. Pixels are read through callbacks rather than
// from memory: stb does not check every read, and left to itself it accepts a
// truncated PNM, TGA, BMP, HDR, GIF or JPEG, for some of them with texels it
// never wrote. The callbacks zero what is missing and tell us it was missing.
#include "Platform/Image/StbImageReader.h"

#include "Platform/Image/ImageFailure.h"
#include "Platform/Image/MipChain.h"
#include "Platform/Image/StbInputCheck.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// stb reads parts of its state that a corrupt file never filled (the tables
// of a JPEG scan, coefficients no scan wrote); zeroed memory makes what it
// then reads defined, whatever the heap held before.
void* StbAllocate(size_t size)
{
    return std::calloc(1, size);
}

void* StbReallocate(void* block, size_t oldSize, size_t newSize)
{
    auto* grown = static_cast<unsigned char*>(std::realloc(block, newSize));
    if (grown != nullptr && newSize > oldSize) std::memset(grown + oldSize, 0, newSize - oldSize);
    return grown;
}

} // namespace

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_MALLOC(size) StbAllocate(size)
#define STBI_REALLOC_SIZED(block, oldSize, newSize) StbReallocate(block, oldSize, newSize)
#define STBI_FREE(block) std::free(block)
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

bool WithinDimensions(int width, int height)
{
    if (width <= 0 || height <= 0) return false;
    return uint32_t(width) <= kImageMaxDimension && uint32_t(height) <= kImageMaxDimension;
}

enum class StbFormat { Png, Jpeg, Gif, Hdr, Other };

StbFormat FormatOf(const uint8_t* data, size_t size)
{
    auto opens = [&](const char* magic, size_t length) {
        return size >= length && std::memcmp(data, magic, length) == 0;
    };
    if (opens("\x89PNG", 4)) return StbFormat::Png;
    if (opens("\xFF\xD8", 2)) return StbFormat::Jpeg;
    if (opens("GIF8", 4)) return StbFormat::Gif;
    if (opens("#?", 2)) return StbFormat::Hdr;
    return StbFormat::Other;
}

struct StbHeader {
    StbFormat format;
    uint64_t width;
    uint64_t height;
    uint64_t channels;
    uint64_t sampleBytes;
};

// What stb holds at its peak, after its allocations in the release we build
// against: PNG the inflated rows beside the image and, for 16-bit samples,
// the 8-bit copy; JPEG a plane per component and the progressive
// coefficients (2 bytes a sample) over the image padded to whole blocks, then
// the interleaved output; GIF its output, background and history; HDR its
// floats; BMP, TGA and PNM the image and a converted copy.
uint64_t StbPeakBytes(const StbHeader& h)
{
    const uint64_t pixels = h.width * h.height;
    const uint64_t samples = pixels * h.channels * h.sampleBytes;
    switch (h.format) {
    case StbFormat::Png:
        return 3 * samples;
    case StbFormat::Jpeg:
        return ((h.width + 15) & ~15ull) * ((h.height + 15) & ~15ull) * h.channels * 3 + samples;
    case StbFormat::Gif:
        return pixels * 9;
    case StbFormat::Hdr:
        return pixels * kHdrBytesPerPixel;
    case StbFormat::Other:
        return 3 * samples;
    }
    return UINT64_MAX;
}

// The peak of the reader for one image, phase by phase, counting what is
// alive together: stb decoding; stb's result beside our texels; the chain.
uint64_t ReaderPeakBytes(const StbHeader& h)
{
    const uint64_t pixels = h.width * h.height;
    const uint64_t result = h.format == StbFormat::Hdr ? pixels * kHdrBytesPerPixel : pixels * h.channels;
    uint64_t chain = 0;
    for (uint32_t i = 0; i < MipLevelCount(uint32_t(h.width), uint32_t(h.height)); ++i)
        chain +=
            uint64_t(std::max<uint64_t>(1, h.width >> i)) * std::max<uint64_t>(1, h.height >> i) * kLdrBytesPerPixel;
    return std::max({StbPeakBytes(h), result + pixels * kLdrBytesPerPixel, chain});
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

bool DecodeLevelZero(const uint8_t* data, size_t size, bool hdr, std::vector<uint8_t>& level, int width, int height)
{
    MemoryStream stream{data, size};
    int channels = 0;
    int decodedWidth = 0;
    int decodedHeight = 0;
    if (hdr) {
        std::unique_ptr<float, StbFree> pixels(
            stbi_loadf_from_callbacks(&kStreamCallbacks, &stream, &decodedWidth, &decodedHeight, &channels, 3));
        if (!pixels) return RefuseImage(stbi_failure_reason());
        if (stream.overran) return RefuseImage("the file ends inside its pixel data");
        if (decodedWidth != width || decodedHeight != height)
            return RefuseImage("the image size changed while decoding");
        level = FromRgbFloat(pixels.get(), size_t(width) * size_t(height));
        return true;
    }
    std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_callbacks(&kStreamCallbacks, &stream, &decodedWidth, &decodedHeight, &channels, 0));
    if (!pixels) return RefuseImage(stbi_failure_reason());
    if (stream.overran) return RefuseImage("the file ends inside its pixel data");
    if (decodedWidth != width || decodedHeight != height) return RefuseImage("the image size changed while decoding");
    if (channels < 1 || channels > 4) return RefuseImage("the image has an unknown channel count");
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
    if (size == 0 || size > size_t(INT_MAX)) return RefuseImage("the file is empty or over 2 GB");
    if (const char* problem = StbInputProblem(data, size)) return RefuseImage(problem);
    const int length = int(size);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return RefuseImage(stbi_failure_reason());
    if (!WithinDimensions(width, height)) return RefuseImage("the image is larger than 16384 pixels a side");
    const bool hdr = stbi_is_hdr_from_memory(data, length) != 0;
    const StbHeader header{FormatOf(data, size), uint64_t(width), uint64_t(height),
                           uint64_t(std::clamp(channels, 1, 4)), stbi_is_16_bit_from_memory(data, length) ? 2u : 1u};
    if (ReaderPeakBytes(header) > kImageMaxReaderBytes)
        return RefuseImage("decoding the image needs more memory than the reader may use");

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
