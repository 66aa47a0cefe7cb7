// The texture format table.
#include "Platform/Device/GL/TextureFormat.h"

namespace zelplat {

namespace {

// Holds one row per supported texture format and works out the memory size of a level from it. A
// caller finds the row first and passes it to LevelPitch and LevelSize, where a nonzero blockBytes
// selects counting in 4x4 blocks.
constexpr GLint R = GL_RED, G = GL_GREEN, B = GL_BLUE, A = GL_ALPHA, ONE = GL_ONE, ZERO = GL_ZERO;

// Rows may share GL storage and differ only in the swizzle, as A8R8G8B8 and X8R8G8B8 do.
const STextureFormat kFormats[] = {
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {R, G, B, A}, 4, 0},
    {D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {R, G, B, ONE}, 4, 0},
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {ZERO, ZERO, ZERO, R}, 1, 0},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {R, R, R, ONE}, 1, 0},
    {D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {R, R, R, G}, 2, 0},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {R, G, B, A}, 2, 0},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, A}, 2, 0},
    {D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, ONE}, 2, 0},
    {D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {R, G, B, ONE}, 2, 0},
    {D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, {R, G, B, A}, 0, 8},
    {D3DFMT_DXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {R, G, B, A}, 0, 16},
    {D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {R, G, B, A}, 0, 16},
    {D3DFMT_DXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {R, G, B, A}, 0, 16},
    {D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {R, G, B, A}, 0, 16},
};

}  // namespace

// The result points into the constant table, so it stays valid and must not be freed.
const STextureFormat* FindTextureFormat(D3DFORMAT format)
{
    for (const STextureFormat& f : kFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

uint32_t LevelPitch(const STextureFormat& format, uint32_t width)
{
    // Rounds up to whole blocks: a DXT1 level 5 wide has 2 blocks, 16 bytes.
    if (format.blockBytes)
        return ((width + 3) / 4) * format.blockBytes;
    return width * format.bytesPerPixel;
}

uint32_t LevelSize(const STextureFormat& format, uint32_t width, uint32_t height)
{
    // A 10x10 DXT5 level has 3 block rows of 48 bytes, 144 in all.
    const uint32_t rows = format.blockBytes ? (height + 3) / 4 : height;
    return LevelPitch(format, width) * rows;
}

}  // namespace zelplat
