// Matrix operations.
#include "Platform/Device/GL/MatrixMath.h"

#include <cmath>
#include <cstring>

namespace zelplat {

D3DMATRIX IdentityMatrix()
{
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.f;
    return m;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    // Into a local the arguments cannot alias, so the compiler keeps a row of
    // the product in one vector register: the device runs this on every draw
    // that changes the world matrix.
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    D3DMATRIX out;
    std::memcpy(out.m, r, sizeof(r));
    return out;
}

namespace {

// The inverse transpose of the 3x3 (a b c / d e f / g h i): the cofactor
// matrix over the determinant.
D3DMATRIX InverseTranspose(float a, float b, float c, float d, float e, float f, float g, float h, float i)
{
    const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
    const float det = a * c00 + b * c01 + c * c02;
    D3DMATRIX r = IdentityMatrix();
    if (std::fabs(det) < 1e-20f)
        return r;
    const float s = 1.f / det;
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

}  // namespace

D3DMATRIX NormalMatrix(const D3DMATRIX& m)
{
    return InverseTranspose(m._11, m._12, m._13, m._21, m._22, m._23, m._31, m._32, m._33);
}

D3DVECTOR TransformVector(const D3DVECTOR& v, const D3DMATRIX& m, float w)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31 + w * m._41, v.x * m._12 + v.y * m._22 + v.z * m._32 + w * m._42,
            v.x * m._13 + v.y * m._23 + v.z * m._33 + w * m._43};
}

void NormalMatrixOfProduct(const D3DMATRIX& x, const D3DMATRIX& y, D3DMATRIX& out)
{
    // Only the upper 3x3 block of the product counts, and the result goes
    // straight to its place: the device runs this on every draw that moves.
    float p[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            p[i][j] = x.m[i][0] * y.m[0][j] + x.m[i][1] * y.m[1][j] + x.m[i][2] * y.m[2][j];
    const float c00 = p[1][1] * p[2][2] - p[1][2] * p[2][1];
    const float c01 = p[1][2] * p[2][0] - p[1][0] * p[2][2];
    const float c02 = p[1][0] * p[2][1] - p[1][1] * p[2][0];
    const float det = p[0][0] * c00 + p[0][1] * c01 + p[0][2] * c02;
    out = {};
    out._44 = 1.f;
    if (std::fabs(det) < 1e-20f) {
        out._11 = out._22 = out._33 = 1.f;
        return;
    }
    const float s = 1.f / det;
    out._11 = c00 * s;
    out._12 = c01 * s;
    out._13 = c02 * s;
    out._21 = (p[0][2] * p[2][1] - p[0][1] * p[2][2]) * s;
    out._22 = (p[0][0] * p[2][2] - p[0][2] * p[2][0]) * s;
    out._23 = (p[0][1] * p[2][0] - p[0][0] * p[2][1]) * s;
    out._31 = (p[0][1] * p[1][2] - p[0][2] * p[1][1]) * s;
    out._32 = (p[0][2] * p[1][0] - p[0][0] * p[1][2]) * s;
    out._33 = (p[0][0] * p[1][1] - p[0][1] * p[1][0]) * s;
}

}  // namespace zelplat
