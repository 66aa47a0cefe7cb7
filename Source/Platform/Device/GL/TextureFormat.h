// How each Direct3D texture format is stored in OpenGL: the GL format triple,
// the swizzle that gives Direct3D's sampled values (X8 reads alpha 1, L8
// replicates, A8 reads black), and the memory layout a lock exposes.
#pragma once

#include "Platform/Device/D3D9Types.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace zelplat {

struct STextureFormat {
    D3DFORMAT format;
    GLenum internalFormat;
    GLenum pixelFormat;  // unused for compressed formats
    GLenum pixelType;
    GLint swizzle[4];
    uint32_t bytesPerPixel;  // 0 for block-compressed formats
    uint32_t blockBytes;     // bytes of one 4x4 block, 0 for plain formats
};

// Null for formats the device cannot hold in a texture.
const STextureFormat* FindTextureFormat(D3DFORMAT format);

// Byte distance between rows (rows of blocks) of a level, and its total size.
uint32_t LevelPitch(const STextureFormat& format, uint32_t width);
uint32_t LevelSize(const STextureFormat& format, uint32_t width, uint32_t height);

}  // namespace zelplat
