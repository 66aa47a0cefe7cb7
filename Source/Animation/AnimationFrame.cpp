// The frame tree: deep copies, the name search and the combined matrices.
#include "Animation/AnimationFrame.h"

#include <utility>

namespace zelcore {

CAnimationFrame::CAnimationFrame(const CAnimationFrame& src)
    : m_Name(src.m_Name), m_InitialMatrix(src.m_InitialMatrix), m_LocalMatrix(src.m_LocalMatrix),
      m_Children(src.m_Children)
{
}

CAnimationFrame& CAnimationFrame::operator=(const CAnimationFrame& src)
{
    // The source may lie inside this frame's own subtree (a frame assigned one
    // of its descendants): copy everything out before the old children die.
    TakeFrom(CAnimationFrame(src));
    return *this;
}

CAnimationFrame& CAnimationFrame::operator=(CAnimationFrame&& src) noexcept
{
    if (this != &src) TakeFrom(CAnimationFrame(std::move(src)));
    return *this;
}

void CAnimationFrame::TakeFrom(CAnimationFrame&& taken)
{
    m_Name = std::move(taken.m_Name);
    m_InitialMatrix = taken.m_InitialMatrix;
    m_LocalMatrix = taken.m_LocalMatrix;
    m_Children = std::move(taken.m_Children);
}

CAnimationFrame::~CAnimationFrame()
{
    Release();
}

void CAnimationFrame::Release()
{
    m_Children.clear();
    m_Name.clear();
    m_InitialMatrix = zelmath::Mat4f::Identity();
    m_LocalMatrix = zelmath::Mat4f::Identity();
    m_CombinedMatrix = zelmath::Mat4f::Identity();
}

CAnimationFrame* CAnimationFrame::FindFrame(const unsigned short* name)
{
    if (name == nullptr) return nullptr;
    if (m_Name == name) return this;
    for (CAnimationFrame& child : m_Children) {
        if (CAnimationFrame* found = child.FindFrame(name)) return found;
    }
    return nullptr;
}

void CAnimationFrame::UpdateMatrix(const zelmath::Mat4f* parentCombined)
{
    m_CombinedMatrix = parentCombined ? m_LocalMatrix * *parentCombined : m_LocalMatrix;
    for (CAnimationFrame& child : m_Children)
        child.UpdateMatrix(&m_CombinedMatrix);
}

} // namespace zelcore
