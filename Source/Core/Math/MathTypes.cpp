// The float instantiations of the math templates live in the library, so every
// user links the same code.
#include "Core/Math/AABBox3.h"
#include "Core/Math/Mat4.h"
#include "Core/Math/Rect2.h"
#include "Core/Math/Triangle3.h"
#include "Core/Math/Vec3.h"
#include "Core/Math/Vec4.h"

namespace zelmath {

template struct Vec3<float>;
template struct Vec4<float>;
template struct Mat4<float>;
template struct AABBox3<float>;
template struct Rect2<float>;
template struct Triangle3<float>;

} // namespace zelmath
