// Three-component vector of the math templates. Plain fields in x, y, z order:
// model files store vertices and corners in this layout.
#pragma once

#include <cmath>
#include <type_traits>

namespace zelmath {

template <typename T> struct Vec3 {
    T x = 0, y = 0, z = 0;

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(T s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(T s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    constexpr Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
    constexpr Vec3& operator*=(T s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3& o) const = default;

    constexpr T Dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vec3 Cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    T Length() const { return std::sqrt(Dot(*this)); }
    // The unit vector in the same direction; the zero vector stays zero.
    Vec3 Normalized() const
    {
        const T length = Length();
        return length > T(0) ? *this / length : *this;
    }
};

extern template struct Vec3<float>;
typedef Vec3<float> Vec3f;

static_assert(sizeof(Vec3<float>) == 12 && std::is_standard_layout_v<Vec3<float>> &&
              std::is_trivially_copyable_v<Vec3<float>>);

} // namespace zelmath
