// Matrix operations.
#include "Platform/Device/GL/MatrixMath.h"

#include <cmath>

namespace zelplat {

D3DMATRIX IdentityMatrix()
{
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.f;
    return m;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

D3DMATRIX NormalMatrix(const D3DMATRIX& m)
{
    const float a = m._11, b = m._12, c = m._13;
    const float d = m._21, e = m._22, f = m._23;
    const float g = m._31, h = m._32, i = m._33;
    const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
    const float det = a * c00 + b * c01 + c * c02;
    D3DMATRIX r = IdentityMatrix();
    if (std::fabs(det) < 1e-20f)
        return r;
    const float s = 1.f / det;
    // The inverse transpose is the cofactor matrix over the determinant.
    r._11 = c00 * s;
    r._12 = c01 * s;
    r._13 = c02 * s;
    r._21 = (c * h - b * i) * s;
    r._22 = (a * i - c * g) * s;
    r._23 = (b * g - a * h) * s;
    r._31 = (b * f - c * e) * s;
    r._32 = (c * d - a * f) * s;
    r._33 = (a * e - b * d) * s;
    return r;
}

D3DVECTOR TransformVector(const D3DVECTOR& v, const D3DMATRIX& m, float w)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31 + w * m._41, v.x * m._12 + v.y * m._22 + v.z * m._32 + w * m._42,
            v.x * m._13 + v.y * m._23 + v.z * m._33 + w * m._43};
}

}  // namespace zelplat
