// Triangle of three corners, stored as three Vec3 in order.
#pragma once

#include <type_traits>

#include "Core/Math/Vec3.h"

namespace zelmath {

template <typename T> struct Triangle3 {
    Vec3<T> v[3];

    // The (unnormalised) normal of the corners' order: v0 -> v1 -> v2.
    constexpr Vec3<T> Normal() const { return (v[1] - v[0]).Cross(v[2] - v[0]); }
    constexpr bool operator==(const Triangle3& o) const = default;
};

extern template struct Triangle3<float>;
typedef Triangle3<float> Triangle3f;

static_assert(sizeof(Triangle3<float>) == 36 && std::is_standard_layout_v<Triangle3<float>> &&
              std::is_trivially_copyable_v<Triangle3<float>>);

} // namespace zelmath
