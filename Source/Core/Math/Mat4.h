// 4x4 matrix as the device uses it: row-major (element (r, c) at 4r + c), row
// vectors (a point is the row (x, y, z, 1) times the matrix, no division by
// w), translation in elements 12, 13, 14, so A * B applies A first. Model
// files store matrices in this element order.
#pragma once

#include <cmath>
#include <type_traits>

#include "Core/Math/Vec3.h"
#include "Core/Math/Vec4.h"

namespace zelmath {

template <typename T> struct Mat4 {
    T m[16] = {};

    static constexpr Mat4 Identity()
    {
        Mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = T(1);
        return r;
    }
    static constexpr Mat4 Translation(T x, T y, T z)
    {
        Mat4 r = Identity();
        r.m[12] = x;
        r.m[13] = y;
        r.m[14] = z;
        return r;
    }
    static constexpr Mat4 Scaling(T x, T y, T z)
    {
        Mat4 r;
        r.m[0] = x;
        r.m[5] = y;
        r.m[10] = z;
        r.m[15] = T(1);
        return r;
    }
    // Rotations by angle radians about an axis, clockwise when looking along
    // the axis towards the origin (the left-handed convention of the device).
    static Mat4 RotationX(T angle) { return Rotation(angle, 1, 2); }
    static Mat4 RotationY(T angle) { return Rotation(angle, 2, 0); }
    static Mat4 RotationZ(T angle) { return Rotation(angle, 0, 1); }
    // The view of a left-handed camera at eye looking at at (along its +z),
    // up giving its +y.
    static Mat4 LookAtLH(const Vec3<T>& eye, const Vec3<T>& at, const Vec3<T>& up)
    {
        const Vec3<T> z = (at - eye).Normalized();
        const Vec3<T> x = up.Cross(z).Normalized();
        const Vec3<T> y = z.Cross(x);
        Mat4 r = Identity();
        const Vec3<T> axes[3] = {x, y, z};
        for (int c = 0; c < 3; ++c) {
            r.m[0 + c] = axes[c].x;
            r.m[4 + c] = axes[c].y;
            r.m[8 + c] = axes[c].z;
            r.m[12 + c] = -axes[c].Dot(eye);
        }
        return r;
    }
    // A left-handed perspective of fovY radians vertically: depth 0 at zNear,
    // 1 at zFar, as the device clips.
    static Mat4 PerspectiveFovLH(T fovY, T aspect, T zNear, T zFar)
    {
        Mat4 r;
        const T ys = T(1) / std::tan(fovY / 2);
        r.m[0] = ys / aspect;
        r.m[5] = ys;
        r.m[10] = zFar / (zFar - zNear);
        r.m[11] = T(1);
        r.m[14] = -zNear * zFar / (zFar - zNear);
        return r;
    }

    constexpr T& operator()(int r, int c) { return m[4 * r + c]; }
    constexpr T operator()(int r, int c) const { return m[4 * r + c]; }
    constexpr bool operator==(const Mat4& o) const = default;

    constexpr Mat4 operator*(const Mat4& b) const
    {
        Mat4 out;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                T sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += (*this)(r, k) * b(k, c);
                out(r, c) = sum;
            }
        }
        return out;
    }

    // (x, y, z, 1) times the matrix, the fourth component dropped.
    constexpr Vec3<T> TransformPoint(const Vec3<T>& p) const
    {
        return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
    }
    // (x, y, z, 0) times the matrix: directions ignore the translation.
    constexpr Vec3<T> TransformVector(const Vec3<T>& v) const
    {
        return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                v.x * m[2] + v.y * m[6] + v.z * m[10]};
    }
    constexpr Vec4<T> Transform(const Vec4<T>& v) const
    {
        Vec4<T> out;
        T* o[4] = {&out.x, &out.y, &out.z, &out.w};
        for (int c = 0; c < 4; ++c)
            *o[c] = v.x * m[c] + v.y * m[4 + c] + v.z * m[8 + c] + v.w * m[12 + c];
        return out;
    }

    constexpr Mat4 Transposed() const
    {
        Mat4 out;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                out(c, r) = (*this)(r, c);
        }
        return out;
    }

    // The inverse into out; false, leaving out alone, when the matrix is
    // singular (determinant zero or not finite).
    bool Inverse(Mat4& out) const;

  private:
    static Mat4 Rotation(T angle, int a, int b)
    {
        Mat4 r = Identity();
        const T c = std::cos(angle), s = std::sin(angle);
        r(a, a) = c;
        r(a, b) = s;
        r(b, a) = -s;
        r(b, b) = c;
        return r;
    }
};

template <typename T> bool Mat4<T>::Inverse(Mat4& out) const
{
    // Cofactors by 2x2 sub-determinants of the upper and lower row pairs.
    const T* a = m;
    const T s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[6] - a[4] * a[2], s2 = a[0] * a[7] - a[4] * a[3];
    const T s3 = a[1] * a[6] - a[5] * a[2], s4 = a[1] * a[7] - a[5] * a[3], s5 = a[2] * a[7] - a[6] * a[3];
    const T c5 = a[10] * a[15] - a[14] * a[11], c4 = a[9] * a[15] - a[13] * a[11], c3 = a[9] * a[14] - a[13] * a[10];
    const T c2 = a[8] * a[15] - a[12] * a[11], c1 = a[8] * a[14] - a[12] * a[10], c0 = a[8] * a[13] - a[12] * a[9];
    const T det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (det == T(0) || !std::isfinite(det)) return false;
    const T k = T(1) / det;
    Mat4 r;
    r.m[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * k;
    r.m[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k;
    r.m[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * k;
    r.m[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k;
    r.m[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k;
    r.m[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * k;
    r.m[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k;
    r.m[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * k;
    r.m[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * k;
    r.m[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k;
    r.m[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * k;
    r.m[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k;
    r.m[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k;
    r.m[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * k;
    r.m[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k;
    r.m[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * k;
    out = r;
    return true;
}

extern template struct Mat4<float>;
typedef Mat4<float> Mat4f;

static_assert(sizeof(Mat4<float>) == 64 && std::is_standard_layout_v<Mat4<float>> &&
              std::is_trivially_copyable_v<Mat4<float>>);

} // namespace zelmath
