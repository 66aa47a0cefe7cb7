// The demo's procedural geometry, texels and matrices.
#include "DemoGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Math/Vec3.h"

namespace zeldemo {

namespace {

using zelmath::Vec3f;

// Corner coefficients along a face's two axes, in clockwise order for a
// viewer outside the face.
constexpr float kFaceCorners[6][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, 1}, {1, -1}, {-1, -1}};

// Expects an axis-aligned unit normal; scaling by a half then puts the face on the unit cube. For
// normal (0,0,-1), across is (-1,0,0) and up is (0,-1,0), so the first corner (-1,1) lands at
// (0.5,-0.5,-0.5) with texture coordinates (0,0).
void AppendFace(std::vector<SBoxVertex>& out, const Vec3f& normal)
{
    // The y axis cannot serve as the reference for the top and bottom faces: its cross product
    // with a parallel normal is zero and has no direction to normalize.
    const Vec3f across = normal.y != 0.0f ? Vec3f{1, 0, 0} : Vec3f{0, 1, 0}.Cross(normal).Normalized();
    // across x up == -normal is what makes the corner order clockwise from
    // outside on the device's left-handed screen.
    const Vec3f up = across.Cross(normal);
    for (const auto& corner : kFaceCorners) {
        const Vec3f p = (normal + across * corner[0] + up * corner[1]) * 0.5f;
        // The normal is repeated in all six vertices, so lighting stays flat across the face.
        // Corner coefficients -1 and 1 become u 0 and 1, while v is flipped because texture rows
        // run downwards.
        out.push_back({p.x, p.y, p.z, normal.x, normal.y, normal.z, 0.5f + 0.5f * corner[0], 0.5f - 0.5f * corner[1]});
    }
}

// Each channel must fit in 0 to 255, as a larger value would spill into its neighbour. Argb(255,
// 200, 70, 30) gives 0xFFC8461E.
uint32_t Argb(unsigned int a, unsigned int r, unsigned int g, unsigned int b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace

std::vector<SBoxVertex> BuildBoxVertices()
{
    const Vec3f normals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    std::vector<SBoxVertex> vertices;
    vertices.reserve(36);
    for (const Vec3f& normal : normals)
        AppendFace(vertices, normal);
    return vertices;
}

// Adds to what out already holds, so several quads can share one draw. The vertices are already in
// screen space: z 0 is the near end of the depth range and rhw 1 leaves the pixel positions
// undivided.
void AppendScreenQuad(std::vector<SScreenVertex>& out, float left, float top, float width, float height,
                      D3DCOLOR colour)
{
    const float right = left + width, bottom = top + height;
    const SScreenVertex corners[6] = {{left, top, 0, 1, colour, 0, 0},     {right, top, 0, 1, colour, 1, 0},
                                      {right, bottom, 0, 1, colour, 1, 1}, {left, top, 0, 1, colour, 0, 0},
                                      {right, bottom, 0, 1, colour, 1, 1}, {left, bottom, 0, 1, colour, 0, 1}};
    out.insert(out.end(), std::begin(corners), std::end(corners));
}

std::vector<uint32_t> CheckerTexels(unsigned int size, unsigned int cells)
{
    // cells must not be zero. The lower bound of 1 keeps the divisions below valid when cells
    // exceeds size. An uneven division yields more squares than asked: size 10 with 4 cells gives
    // squares of 2 texels, five to a side.
    const unsigned int cell = std::max(1u, size / cells);
    std::vector<uint32_t> texels(size_t(size) * size);
    for (unsigned int y = 0; y < size; ++y) {
        for (unsigned int x = 0; x < size; ++x) {
            const bool dark = ((x / cell) + (y / cell)) % 2 != 0;
            texels[size_t(y) * size + x] = dark ? Argb(255, 200, 70, 30) : Argb(255, 245, 235, 200);
        }
    }
    return texels;
}

std::vector<uint32_t> GlowTexels(unsigned int size)
{
    std::vector<uint32_t> texels(size_t(size) * size);
    // The midpoint between the first and last texel, 31.5 for a size of 64, which keeps the glow
    // symmetric. It is also the divisor that normalizes distances, so the image needs at least two
    // texels a side.
    const float centre = 0.5f * static_cast<float>(size - 1);
    for (unsigned int y = 0; y < size; ++y) {
        for (unsigned int x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) - centre) / centre, dy = (static_cast<float>(y) - centre) / centre;
            // Corner texels lie about 1.41 from the centre, which would make the fade negative;
            // clamping keeps the square root below defined and the corners clear.
            const float fade = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            // The square root holds the glow bright for longer: at half the radius alpha is 180,
            // where a linear fade would give 128.
            const auto alpha = static_cast<unsigned int>(std::lround(255.0f * std::sqrt(fade)));
            texels[size_t(y) * size + x] = Argb(alpha, 255, 255, 255);
        }
    }
    return texels;
}

// fovY is in radians; aspect must not be zero and zNear must differ from zFar. With row vectors,
// m(2, 3) copies the view depth into w, and the two depth terms map zNear to 0 and zFar to 1 after
// the division by w.
zelmath::Mat4f PerspectiveLH(float fovY, float aspect, float zNear, float zFar)
{
    zelmath::Mat4f m;
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    m(0, 0) = yScale / aspect;
    m(1, 1) = yScale;
    m(2, 2) = zFar / (zFar - zNear);
    m(2, 3) = 1.0f;
    m(3, 2) = -zNear * zFar / (zFar - zNear);
    return m;
}

D3DMATRIX ToD3DMatrix(const zelmath::Mat4f& matrix)
{
    // Both are row-major with the translation in the last row.
    D3DMATRIX out;
    std::memcpy(&out.m[0][0], matrix.m, sizeof matrix.m);
    return out;
}

} // namespace zeldemo
