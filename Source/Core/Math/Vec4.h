// Four-component vector of the math templates; where a colour is meant, x, y,
// z, w are its red, green, blue and alpha. Plain fields, as files store them.
#pragma once

#include <type_traits>

#include "Core/Math/Vec3.h"

namespace zelmath {

template <typename T> struct Vec4 {
    T x = 0, y = 0, z = 0, w = 0;

    constexpr Vec4 operator+(const Vec4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vec4 operator-(const Vec4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vec4 operator*(T s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr bool operator==(const Vec4& o) const = default;

    constexpr T Dot(const Vec4& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    constexpr Vec3<T> XYZ() const { return {x, y, z}; }
};

extern template struct Vec4<float>;
typedef Vec4<float> Vec4f;

static_assert(sizeof(Vec4<float>) == 16 && std::is_standard_layout_v<Vec4<float>> &&
              std::is_trivially_copyable_v<Vec4<float>>);

} // namespace zelmath
