// Axis-aligned box: the minimum corner, then the maximum corner, six plain
// values as model files store bounding boxes.
#pragma once

#include <algorithm>
#include <type_traits>

#include "Core/Math/Vec3.h"

namespace zelmath {

template <typename T> struct AABBox3 {
    Vec3<T> min;
    Vec3<T> max;

    // The box of a single point.
    static constexpr AABBox3 FromPoint(const Vec3<T>& p) { return {p, p}; }

    // Grows the box to hold p.
    constexpr void AddPoint(const Vec3<T>& p)
    {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    constexpr bool Contains(const Vec3<T>& p) const
    {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    constexpr Vec3<T> Center() const { return (min + max) * T(0.5); }
    constexpr Vec3<T> Extent() const { return max - min; }
    constexpr bool operator==(const AABBox3& o) const = default;
};

extern template struct AABBox3<float>;
typedef AABBox3<float> AABBox3f;

static_assert(sizeof(AABBox3<float>) == 24 && std::is_standard_layout_v<AABBox3<float>> &&
              std::is_trivially_copyable_v<AABBox3<float>>);

} // namespace zelmath
