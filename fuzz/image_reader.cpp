// Feeds arbitrary bytes to the image reader: it must refuse or decode, never
// read out of bounds, and a success must describe a consistent level chain.
#include "Platform/Image/ImageDecoder.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zelplat::DecodedImage image;
    if (!zelplat::DecodeImage(data, size, image)) return 0;
    if (image.levels.empty() || image.levels.size() > zelplat::MipLevelCount(image.width, image.height)) std::abort();
    for (size_t i = 0; i < image.levels.size(); ++i) {
        const uint32_t width = std::max(1u, image.width >> i);
        const uint32_t height = std::max(1u, image.height >> i);
        if (image.levels[i].size() != zelplat::ImageLevelSize(image.format, width, height)) std::abort();
    }
    return 0;
}
