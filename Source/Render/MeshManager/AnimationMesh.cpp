// The animated mesh handle: copies through the manager, the pose update and
// the members forwarded to the manager.
#include "Render/MeshManager/AnimationMesh.h"

#include <utility>

#include "Render/MeshManager/MeshManager.h"

namespace zelcore {

CAnimationMesh::CAnimationMesh(const CAnimationMesh& source)
{
    if (source.m_Manager != nullptr) source.m_Manager->CloneAnimationMesh(source, *this);
}

CAnimationMesh& CAnimationMesh::operator=(const CAnimationMesh& source)
{
    // Releasing first would leave nothing to copy from.
    if (this == &source) return *this;
    // Both handles may be on the same record. Source still holds its own reference, so giving this
    // one back without force leaves the record alive for the clone.
    if (m_Manager != nullptr) m_Manager->DeleteAnimationMesh(*this, 0);
    if (source.m_Manager != nullptr) source.m_Manager->CloneAnimationMesh(source, *this);
    return *this;
}

CAnimationMesh::CAnimationMesh(CAnimationMesh&& source) noexcept
{
    TakeFrom(source);
}

CAnimationMesh& CAnimationMesh::operator=(CAnimationMesh&& source) noexcept
{
    if (this == &source) return *this;
    Release(0);
    TakeFrom(source);
    return *this;
}

void CAnimationMesh::TakeFrom(CAnimationMesh& source) noexcept
{
    // The source loses the ID here and the manager at the end, so its destructor cannot give back
    // the reference that now belongs to this handle.
    m_ID = std::exchange(source.m_ID, -1);
    m_VertexCount = source.m_VertexCount;
    m_FacesCount = source.m_FacesCount;
    m_NameMesh = std::move(source.m_NameMesh);
    source.m_NameMesh.clear();
    m_Bones = std::move(source.m_Bones);
    source.m_Bones.clear();
    // Moving the pointer leaves the tree at its address, so the matrix pointers inside the moved
    // bones stay valid without another UpdateBone.
    m_pFrame = std::move(source.m_pFrame);
    m_pController = std::move(source.m_pController);
    m_Box = source.m_Box;
    m_Manager = std::exchange(source.m_Manager, nullptr);
}

CAnimationMesh::~CAnimationMesh()
{
    Release(0);
    m_NameMesh.clear();
    m_Bones.clear();
}

ZELRESULT CAnimationMesh::Release(int force)
{
    if (m_Manager != nullptr) {
        m_Manager->DeleteAnimationMesh(*this, force);
        return ZEL_OK;
    }
    DropPose();
    return ZEL_OK;
}

void CAnimationMesh::DropPose()
{
    m_pFrame.reset();
    m_pController.reset();
    // The bones go too, because their matrix pointers led into the tree just freed.
    m_Bones.clear();
}

void CAnimationMesh::GetNameMesh(unsigned short* out) const
{
    zelplat::WideCopyTruncated(out, zel_string::kSize, m_NameMesh.c_str());
}

int CAnimationMesh::GetSubMeshCount() const
{
    return m_Manager != nullptr ? m_Manager->GetAnimationSubMeshCount(m_ID) : 0;
}

ZELRESULT CAnimationMesh::GetSubMesh(int n, CSubMesh& out) const
{
    return m_Manager != nullptr ? m_Manager->GetAnimationSubMesh(m_ID, n, out) : ZEL_FAIL;
}

ZELRESULT CAnimationMesh::PlayAnimation(const unsigned short* name)
{
    return m_pController != nullptr ? m_pController->PlayAnimation(name) : ZEL_FAIL;
}

void CAnimationMesh::UpdateBone()
{
    if (m_pFrame == nullptr) return;
    for (SAnimationBone& bone : m_Bones) {
        // The search by name is done once here, so Update only follows pointers. It must be
        // repeated whenever the handle gets another tree, or the bones would point into the old
        // one.
        const CAnimationFrame* frame = m_pFrame->FindFrame(bone.m_Name.c_str());
        bone.m_pCombinedMatrix = frame != nullptr ? &frame->m_CombinedMatrix : nullptr;
    }
}

ZELRESULT CAnimationMesh::Update(float time)
{
    if (m_pController != nullptr) m_pController->SetTime(time);
    if (m_pFrame == nullptr) return ZEL_OK;
    // The time is set before this and the bones come after it, since they read the combined
    // matrices computed here.
    m_pFrame->UpdateMatrix(nullptr);
    for (SAnimationBone& bone : m_Bones) {
        // The product is not commutative: the offset matrix stands on the left. A bone without a
        // frame keeps the final matrix it had.
        if (bone.m_pCombinedMatrix != nullptr) bone.m_FinalMatrix = bone.m_OffsetMatrix * *bone.m_pCombinedMatrix;
    }
    return ZEL_OK;
}

} // namespace zelcore
