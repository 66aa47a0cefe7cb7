// A camera for the converted-model draw tests: view and projection in the
// device's row-vector, left-handed convention, and where a point lands on
// the back buffer.
#pragma once

#include <cmath>
#include <cstring>

#include "Core/Math/Mat4.h"
#include "Core/Math/Vec3.h"
#include "Platform/Device/D3D9Types.h"

namespace zeltest {

inline D3DMATRIX ToDevice(const zelmath::Mat4f& m)
{
    D3DMATRIX d;
    std::memcpy(&d, m.m, sizeof(d));
    return d;
}

inline void Project(const zelmath::Mat4f& viewProjection, const zelmath::Vec3f& p, int width, int height, float& x,
                    float& y)
{
    const float* m = viewProjection.m;
    const float cx = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
    const float cy = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
    const float cw = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
    x = (cx / cw + 1) / 2 * width;
    y = (1 - cy / cw) / 2 * height;
}

} // namespace zeltest
