// Small helpers shared by the image reader tests: texel lookup in a decoded
// level and little-endian byte building for hand-written file fixtures.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace imagetest {

// The texel at (x, y) of a 32-bit level, as the DWORD 0xAARRGGBB.
inline uint32_t Texel(const std::vector<uint8_t>& level, uint32_t width, uint32_t x, uint32_t y)
{
    const size_t at = (size_t(y) * width + x) * 4;
    return uint32_t(level.at(at)) | (uint32_t(level.at(at + 1)) << 8) | (uint32_t(level.at(at + 2)) << 16) |
           (uint32_t(level.at(at + 3)) << 24);
}

class ByteWriter {
  public:
    ByteWriter& U8(uint32_t v)
    {
        bytes.push_back(uint8_t(v));
        return *this;
    }
    ByteWriter& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    ByteWriter& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    ByteWriter& Text(std::string_view text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    ByteWriter& Append(const std::vector<uint8_t>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }

    std::vector<uint8_t> bytes;
};

} // namespace imagetest
