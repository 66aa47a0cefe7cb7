// What the demo scene is made of, computed rather than loaded: the box's
// vertices, the overlay quads, the two procedural textures' texels and the
// camera matrices. Nothing here touches the device.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/Math/Mat4.h"
#include "Platform/Device/D3D9Types.h"

namespace zeldemo {

// The layout of the "XYZNormalTex1" declaration: one interleaved stream.
struct SBoxVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// The layout of D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct SScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};

constexpr DWORD kScreenVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A unit cube centred on the origin as a triangle list (12 triangles), wound
// clockwise seen from outside so that the default culling keeps the faces
// turned to the camera.
std::vector<SBoxVertex> BuildBoxVertices();

// Two triangles covering the screen rectangle (left, top, width, height) in
// pixels, the whole texture mapped across it, tinted by colour.
void AppendScreenQuad(std::vector<SScreenVertex>& out, float left, float top, float width, float height,
                      D3DCOLOR colour);

// Rows of size x size texels of 32 bits, top row first.
std::vector<uint32_t> CheckerTexels(unsigned int size, unsigned int cells);
// White, with an alpha that falls from opaque at the centre to clear at the rim.
std::vector<uint32_t> GlowTexels(unsigned int size);

zelmath::Mat4f PerspectiveLH(float fovY, float aspect, float zNear, float zFar);
D3DMATRIX ToD3DMatrix(const zelmath::Mat4f& matrix);

} // namespace zeldemo
