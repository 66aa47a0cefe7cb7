// 2D rectangle of eight values: a corner (x1, y1), the opposite corner
// (x2, y2), the extents x2 - x1 and y2 - y1, and two further members that the
// library sets to 1 and does not otherwise read. Callers read the members they
// need; nothing keeps the extents in step when the corners are written.
#pragma once

#include <type_traits>

namespace zelmath {

template <typename T> struct Rect2 {
    T x1 = 0, y1 = 0;
    T x2 = 0, y2 = 0;
    T width = 0, height = 0;
    T reserved1 = 1, reserved2 = 1;

    // A rectangle from two corners, extents filled in.
    static constexpr Rect2 FromCorners(T ax, T ay, T bx, T by) { return {ax, ay, bx, by, bx - ax, by - ay, 1, 1}; }

    constexpr bool Contains(T x, T y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    constexpr bool operator==(const Rect2& o) const = default;
};

extern template struct Rect2<float>;
typedef Rect2<float> Rect2f;

static_assert(sizeof(Rect2<float>) == 32 && std::is_standard_layout_v<Rect2<float>> &&
              std::is_trivially_copyable_v<Rect2<float>>);

} // namespace zelmath
