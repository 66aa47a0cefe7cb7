// The pieces of the box scene that the device and the mesh benchmarks share:
// the unit box, the matrices the device would upload, the thread's CPU clock
// and a measurement of frames by it, and the median with its spread over
// repeated measurements.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <vector>

#include "Platform/Device/D3D9Types.h"

namespace zelbench {

inline double ThreadCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// A unit box: 36 vertices of position and normal, and their texture coordinates.
inline void BuildBox(std::vector<float>& positionsNormals, std::vector<float>& texcoords)
{
    const float faces[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    for (const auto& n : faces) {
        // Two axes across the face, chosen so the triangles wind clockwise seen from outside.
        float u[3] = {n[1] + n[2], n[0], 0}, v[3];
        if (n[1] != 0) {
            u[0] = 1, u[1] = 0, u[2] = 0;
        }
        v[0] = n[1] * u[2] - n[2] * u[1];
        v[1] = n[2] * u[0] - n[0] * u[2];
        v[2] = n[0] * u[1] - n[1] * u[0];
        const float corners[6][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}, {-1, -1}};
        for (const auto& c : corners) {
            for (int k = 0; k < 3; ++k)
                positionsNormals.push_back(0.5f * (n[k] + c[0] * u[k] + c[1] * v[k]));
            positionsNormals.insert(positionsNormals.end(), n, n + 3);
            texcoords.push_back(c[0] * 0.5f + 0.5f);
            texcoords.push_back(0.5f - c[1] * 0.5f);
        }
    }
}

// The texel of the benchmarks' 64 x 64 checker texture at index i.
inline uint32_t CheckerTexel(int i)
{
    return ((i / 8 + i / 512) % 2) ? 0xffffffffu : 0xff4080c0u;
}

inline D3DMATRIX Translation(float x, float y, float z, float spin)
{
    D3DMATRIX m = {};
    m._11 = std::cos(spin), m._13 = -std::sin(spin), m._22 = 1, m._31 = std::sin(spin), m._33 = std::cos(spin);
    m._41 = x, m._42 = y, m._43 = z, m._44 = 1;
    return m;
}

inline D3DMATRIX PerspectiveLH(float fovY, float aspect, float zn, float zf)
{
    D3DMATRIX m = {};
    const float ys = 1.f / std::tan(fovY / 2), xs = ys / aspect;
    m._11 = xs, m._22 = ys, m._33 = zf / (zf - zn), m._34 = 1, m._43 = -zn * zf / (zf - zn);
    return m;
}

inline D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// The inverse transpose of the upper 3x3, which carries normals.
inline D3DMATRIX NormalMatrix(const D3DMATRIX& m)
{
    D3DMATRIX r = {};
    r._44 = 1;
    const float det = m._11 * (m._22 * m._33 - m._23 * m._32) - m._12 * (m._21 * m._33 - m._23 * m._31) +
                      m._13 * (m._21 * m._32 - m._22 * m._31);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            r.m[i][j] = (m.m[i1][j1] * m.m[i2][j2] - m.m[i1][j2] * m.m[i2][j1]) / det;
        }
    return r;
}

// The projection followed by the device's half-pixel shift, which moves clip
// x and y by a fixed share of w.
inline D3DMATRIX ShiftedProjection(const D3DMATRIX& p, float pixelShift, int width, int height)
{
    D3DMATRIX r = p;
    const float dx = 2.f * pixelShift / width, dy = -2.f * pixelShift / height;
    for (int i = 0; i < 4; ++i) {
        r.m[i][0] += p.m[i][3] * dx;
        r.m[i][1] += p.m[i][3] * dy;
    }
    return r;
}

// The boxes of a scene of count boxes on a square grid, spinning a little
// more each, in front of a camera at the origin; and for the plain OpenGL
// program the pair of each box's world-view-projection matrix (shifted
// projection given) and normal matrix, 32 floats in Direct3D's order.
inline void BoxGrid(int count, const D3DMATRIX& view, const D3DMATRIX& shiftedProjection,
                    std::vector<D3DMATRIX>& worlds, std::vector<float>& rawBoxes)
{
    worlds.clear();
    rawBoxes.clear();
    const int side = static_cast<int>(std::ceil(std::sqrt(count)));
    const D3DMATRIX viewProjection = Multiply(view, shiftedProjection);
    for (int i = 0; i < count; ++i) {
        const D3DMATRIX w =
            Translation((i % side - side / 2) * 1.5f, (i / side - side / 2) * 1.5f, side * 1.2f, i * 0.1f);
        worlds.push_back(w);
        const D3DMATRIX pair[2] = {Multiply(w, viewProjection), NormalMatrix(Multiply(w, view))};
        rawBoxes.insert(rawBoxes.end(), &pair[0].m[0][0], &pair[0].m[0][0] + 32);
    }
}

struct SResult {
    double fps;
    double cpuMicrosPerDraw;
};

// Runs frames of draws draws each, enough of them for about drawsPerMeasurement
// draws and never below 10 frames: the frame rate and the thread's CPU time per draw.
inline SResult Measure(int draws, int drawsPerMeasurement, const std::function<void()>& frame)
{
    const int frames = std::max(10, drawsPerMeasurement / draws);
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuSeconds();
    for (int f = 0; f < frames; ++f)
        frame();
    const double cpuSpent = ThreadCpuSeconds() - cpu;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {frames / wall, cpuSpent * 1e6 / (static_cast<double>(frames) * draws)};
}

struct SSpread {
    double median, low, high;
};

inline SSpread Spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

} // namespace zelbench
