// One key of a keyframe track: a whole transform at a moment of the animation.
#pragma once

#include "Core/Math/Mat4.h"

namespace zelcore {

struct SKeyFrame {
    zelmath::Mat4f m_Matrix = zelmath::Mat4f::Identity();
    // Never negative: the track refuses such keys.
    float m_Time = 0.0f;
};

} // namespace zelcore
