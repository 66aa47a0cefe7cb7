// Entry points of the image reader: picks the reader from the leading bytes and
// answers the level-size questions the device asks when it creates textures.
#include "Platform/Image/ImageDecoder.h"

#include "Platform/Image/DdsReader.h"
#include "Platform/Image/ImageFailure.h"
#include "Platform/Image/StbImageReader.h"

#include <algorithm>
#include <bit>
#include <new>

namespace zelplat {

bool DecodeImage(const void* data, size_t size, DecodedImage& out)
{
    out = DecodedImage{};
    ClearImageFailure();
    if (data == nullptr || size == 0) return RefuseImage("no data");
    const auto* bytes = static_cast<const uint8_t*>(data);
    try {
        // A file with the DDS magic is never handed on: the picture readers
        // guess some formats (TGA) from loose header checks and could accept it.
        if (HasDdsMagic(bytes, size)) return ReadDdsImage(bytes, size, out);
        return ReadStbImage(bytes, size, out);
    } catch (const std::bad_alloc&) {
        out = DecodedImage{};
        return RefuseImage("out of memory");
    }
}

uint32_t ImageLevelSize(uint32_t format, uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0) return 0;
    uint64_t bytes = 0;
    if (format == kImageFormatA8R8G8B8 || format == kImageFormatX8R8G8B8) {
        bytes = uint64_t(width) * height * 4;
    } else if (format == kImageFormatDXT1 || format == kImageFormatDXT2 || format == kImageFormatDXT3 ||
               format == kImageFormatDXT4 || format == kImageFormatDXT5) {
        const uint64_t blockBytes = format == kImageFormatDXT1 ? 8 : 16;
        bytes = ((uint64_t(width) + 3) / 4) * ((uint64_t(height) + 3) / 4) * blockBytes;
    }
    return bytes <= UINT32_MAX ? uint32_t(bytes) : 0;
}

uint32_t MipLevelCount(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0) return 0;
    return uint32_t(std::bit_width(std::max(width, height)));
}

} // namespace zelplat
