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

inline zelmath::Mat4f LookAt(const zelmath::Vec3f& eye, const zelmath::Vec3f& at, const zelmath::Vec3f& up)
{
    const zelmath::Vec3f z = (at - eye).Normalized();
    const zelmath::Vec3f x = up.Cross(z).Normalized();
    const zelmath::Vec3f y = z.Cross(x);
    zelmath::Mat4f m = zelmath::Mat4f::Identity();
    const zelmath::Vec3f axes[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        m.m[0 + c] = axes[c].x;
        m.m[4 + c] = axes[c].y;
        m.m[8 + c] = axes[c].z;
        m.m[12 + c] = -axes[c].Dot(eye);
    }
    return m;
}

inline zelmath::Mat4f Perspective(float fovY, float aspect, float zn, float zf)
{
    zelmath::Mat4f m;
    const float ys = 1.0f / std::tan(fovY / 2);
    m.m[0] = ys / aspect;
    m.m[5] = ys;
    m.m[10] = zf / (zf - zn);
    m.m[11] = 1;
    m.m[14] = -zn * zf / (zf - zn);
    return m;
}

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
