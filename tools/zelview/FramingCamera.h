// A camera that frames a box: it looks at the box's centre from the front,
// a little from above and from the right, far enough back that the sphere
// around the box fits the narrower field of view.
#pragma once

#include "Core/Math/AABBox3.h"
#include "Core/Math/Mat4.h"
#include "Core/Math/Vec3.h"

namespace zelview {

struct SFramingCamera {
    zelmath::Mat4f m_View;
    zelmath::Mat4f m_Projection;
    zelmath::Vec3f m_Eye;
    // Unit vector from the eye to the box's centre.
    zelmath::Vec3f m_Forward;
};

// aspect: width over height of the back buffer. A box of no extent is framed
// as one of a small size around its point.
SFramingCamera FrameBox(const zelmath::AABBox3f& box, float aspect);

} // namespace zelview
