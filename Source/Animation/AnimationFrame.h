// One frame of a skeleton: a name, the transform read from the file, the
// transform relative to the parent that animation tracks overwrite, and the
// transform relative to the model that UpdateMatrix derives. The tree is a
// value: a frame owns its children, and copying a frame copies its subtree.
#pragma once

#include <vector>

#include "Core/Math/Mat4.h"
#include "Platform/Text/WideString.h"

namespace zelcore {

class CAnimationFrame {
  public:
    CAnimationFrame() = default;
    // Copies the name, the initial and local matrices and the subtree; the
    // combined matrix is not copied (a copy starts with the identity, an
    // assigned frame keeps its own) until the next UpdateMatrix.
    CAnimationFrame(const CAnimationFrame& src);
    CAnimationFrame& operator=(const CAnimationFrame& src);
    CAnimationFrame(CAnimationFrame&&) noexcept = default;
    CAnimationFrame& operator=(CAnimationFrame&& src) noexcept;
    ~CAnimationFrame();

    // Destroys the children, empties the name, sets the matrices to the identity.
    void Release();

    // The first frame of this subtree in depth-first pre-order whose name is
    // exactly name; null when none is (and for a null name). The pointer lives
    // as long as the tree is not changed in shape.
    CAnimationFrame* FindFrame(const unsigned short* name);

    // Combined matrix := local x parent's combined (local alone at the root,
    // parentCombined null), then the same for every child in order.
    void UpdateMatrix(const zelmath::Mat4f* parentCombined);

    zelplat::WString m_Name;
    zelmath::Mat4f m_InitialMatrix = zelmath::Mat4f::Identity();
    zelmath::Mat4f m_LocalMatrix = zelmath::Mat4f::Identity();
    zelmath::Mat4f m_CombinedMatrix = zelmath::Mat4f::Identity();
    std::vector<CAnimationFrame> m_Children;

  private:
    // Takes the name, the initial and local matrices and the children of a
    // frame that no longer belongs to this subtree.
    void TakeFrom(CAnimationFrame&& taken);
};

} // namespace zelcore
