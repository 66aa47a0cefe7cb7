// A bone of a skinned mesh: it follows the frame of its name and carries the
// matrix the device blends its vertices with.
#pragma once

#include "Core/Math/Mat4.h"
#include "Platform/Text/WideString.h"

namespace zelcore {

// Copies take all four fields, the pointer too: whoever copies bones into
// another frame tree must bind them to that tree again.
struct SAnimationBone {
    // Name of the frame the bone follows.
    zelplat::WString m_Name;
    // Takes a vertex from model space into the bone's space.
    zelmath::Mat4f m_OffsetMatrix = zelmath::Mat4f::Identity();
    // Offset x the followed frame's combined matrix: the world matrix of the
    // bone's blend index.
    zelmath::Mat4f m_FinalMatrix = zelmath::Mat4f::Identity();
    // The followed frame's combined matrix in one frame tree; not owned, null
    // when that tree has no frame of the name.
    const zelmath::Mat4f* m_pCombinedMatrix = nullptr;
};

} // namespace zelcore
