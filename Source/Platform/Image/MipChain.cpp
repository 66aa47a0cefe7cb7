// Box filter over 2x2 texels; an odd last row or column is dropped, as in a
// plain halving, so every destination texel weighs its sources equally.
#include "Platform/Image/MipChain.h"

#include <algorithm>

namespace zelplat {

namespace {

constexpr uint32_t kBytesPerPixel = 4;

std::vector<uint8_t> HalveLevel(const std::vector<uint8_t>& source, uint32_t width, uint32_t height)
{
    const uint32_t halfWidth = std::max(1u, width / 2);
    const uint32_t halfHeight = std::max(1u, height / 2);
    std::vector<uint8_t> half(size_t(halfWidth) * halfHeight * kBytesPerPixel);
    for (uint32_t y = 0; y < halfHeight; ++y) {
        // A side of 1 averages the same texel twice rather than reading past it.
        const size_t row0 = size_t(2 * y) * width;
        const size_t row1 = size_t(std::min(2 * y + 1, height - 1)) * width;
        for (uint32_t x = 0; x < halfWidth; ++x) {
            const size_t col0 = 2 * x;
            const size_t col1 = std::min(2 * x + 1, width - 1);
            const uint8_t* texels[4] = {&source[(row0 + col0) * kBytesPerPixel], &source[(row0 + col1) * kBytesPerPixel],
                                        &source[(row1 + col0) * kBytesPerPixel], &source[(row1 + col1) * kBytesPerPixel]};
            uint8_t* target = &half[(size_t(y) * halfWidth + x) * kBytesPerPixel];
            for (uint32_t c = 0; c < kBytesPerPixel; ++c)
                target[c] = uint8_t((texels[0][c] + texels[1][c] + texels[2][c] + texels[3][c] + 2) / 4);
        }
    }
    return half;
}

} // namespace

void AppendBoxFilteredMips(DecodedImage& image)
{
    uint32_t width = image.width;
    uint32_t height = image.height;
    const uint32_t count = MipLevelCount(width, height);
    image.levels.reserve(count);
    while (image.levels.size() < count) {
        image.levels.push_back(HalveLevel(image.levels.back(), width, height));
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
}

} // namespace zelplat
