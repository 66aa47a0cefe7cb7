// The sizes the device refuses to go past, so that a wrong argument is an
// error code rather than gigabytes committed. The capabilities report the
// ones Direct3D has a field for.
#pragma once

#include <cstdint>

namespace zelplat {

// Bytes of one vertex buffer, and of the vertices of one draw from memory.
constexpr uint32_t kMaxVertexBufferBytes = 256u << 20;
// Texels along either side of a texture.
constexpr uint32_t kMaxTextureSide = 8192;
// Bytes of one texture, every level of its chain together.
constexpr uint64_t kMaxTextureBytes = 256u << 20;
// Primitives of one draw (MaxPrimitiveCount).
constexpr uint32_t kMaxPrimitiveCount = 0xfffff;

}  // namespace zelplat
