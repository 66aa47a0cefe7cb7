// The packed texture form shared by the texture loader and the zelpack tool:
// a 7-byte signature, then an image file with every byte combined by
// exclusive or with one fixed mask.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelcore {

constexpr uint32_t kTexturePackType = 2798;
constexpr size_t kTexturePackHeaderSize = 7;
constexpr unsigned char kTexturePackMask = 0xA7;

// True when the data is at least the signature's size and begins with it
// (2798 as a little-endian u32, then "ZEL").
inline bool IsPackedTexture(const unsigned char* data, size_t size)
{
    if (!data || size < kTexturePackHeaderSize) return false;
    const uint32_t type = uint32_t(data[0]) | (uint32_t(data[1]) << 8) | (uint32_t(data[2]) << 16) |
                          (uint32_t(data[3]) << 24);
    return type == kTexturePackType && data[4] == 'Z' && data[5] == 'E' && data[6] == 'L';
}

// Writes the signature into the first kTexturePackHeaderSize bytes of out.
inline void WriteTexturePackHeader(unsigned char* out)
{
    out[0] = static_cast<unsigned char>(kTexturePackType & 0xFF);
    out[1] = static_cast<unsigned char>((kTexturePackType >> 8) & 0xFF);
    out[2] = static_cast<unsigned char>((kTexturePackType >> 16) & 0xFF);
    out[3] = static_cast<unsigned char>((kTexturePackType >> 24) & 0xFF);
    out[4] = 'Z';
    out[5] = 'E';
    out[6] = 'L';
}

// Packing and unpacking are the same operation: applying the mask twice gives
// the bytes back.
inline void ApplyTexturePackMask(unsigned char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) data[i] ^= kTexturePackMask;
}

} // namespace zelcore
