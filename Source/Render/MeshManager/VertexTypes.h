// The plain vertex records: the in-memory layouts of vertex buffers and the
// layouts of vertex data in model files. 32-bit members, no padding, copied
// member by member, so a record and the bytes of a file are the same thing.
#pragma once

#include <type_traits>

namespace zelcore {

struct SVertexXYZ {
    float x, y, z;
};

struct STextureCoord {
    float u, v;
};

// Position and normal ("XYZNormal").
struct SVertex {
    float x, y, z;
    float nx, ny, nz;
};

// Position, blend weights, normal ("XYZB1Normal" to "XYZB3Normal", and B4).
struct SVertexB1 {
    float x, y, z;
    float b[1];
    float nx, ny, nz;
};
struct SVertexB2 {
    float x, y, z;
    float b[2];
    float nx, ny, nz;
};
struct SVertexB3 {
    float x, y, z;
    float b[3];
    float nx, ny, nz;
};
struct SVertexB4 {
    float x, y, z;
    float b[4];
    float nx, ny, nz;
};

struct SVertexTextureCoord {
    float x, y, z;
    float u, v;
};

// Offered to the game; the library reads none of their members.
struct SVertexInterface {
    float m[5];
};
struct SVertexRWHTextureCoord {
    float x, y, z, rhw;
    float u, v;
};
struct SVertexLine {
    float m[4];
};
struct SVertexFont {
    float m[6];
};

template <class T, unsigned Size>
constexpr bool kIsVertexRecord = sizeof(T) == Size&& std::is_standard_layout_v<T>&& std::is_trivially_copyable_v<T>;

static_assert(kIsVertexRecord<SVertexXYZ, 12> && kIsVertexRecord<STextureCoord, 8> && kIsVertexRecord<SVertex, 24>);
static_assert(kIsVertexRecord<SVertexB1, 28> && kIsVertexRecord<SVertexB2, 32> && kIsVertexRecord<SVertexB3, 36> &&
              kIsVertexRecord<SVertexB4, 40>);
static_assert(kIsVertexRecord<SVertexTextureCoord, 20> && kIsVertexRecord<SVertexInterface, 20> &&
              kIsVertexRecord<SVertexRWHTextureCoord, 24> && kIsVertexRecord<SVertexLine, 16> &&
              kIsVertexRecord<SVertexFont, 24>);

} // namespace zelcore
