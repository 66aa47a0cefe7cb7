// The point-set handle: forwards to the mesh manager.
#include "Render/MeshManager/MeshPoint.h"

#include "Render/MeshManager/MeshManager.h"

namespace zelcore {

// Copying, assigning and re-initialising go through the handle helpers, while reads and clones are
// passed to the manager under the record's ID, so the handle itself holds no points. A handle
// without a manager is a valid state that each read tests for.
CMeshPoint::CMeshPoint(const CMeshPoint& source) : CBaseMesh()
{
    CopyHandle(source, *this);
}

CMeshPoint& CMeshPoint::operator=(const CMeshPoint& source)
{
    return AssignHandle(source, *this);
}

ZELRESULT CMeshPoint::ReInit()
{
    return ReInitHandle(*this);
}

zelmath::Vec3<float> CMeshPoint::GetPoint(DWORD index, bool transformed) const
{
    return m_Manager != nullptr ? m_Manager->GetPoint(m_ID, index, transformed) : zelmath::Vec3<float>{};
}

// Without a manager count also keeps the caller's value, so it is then no measure of what was
// written.
void CMeshPoint::GetListPoint(std::vector<zelmath::Vec3<float>>& out, DWORD& count, bool transformed) const
{
    if (m_Manager != nullptr) m_Manager->GetListPoint(m_ID, out, count, transformed);
}

void CMeshPoint::GetListPoint(zelmath::Vec3<float>* out, DWORD& count, bool transformed) const
{
    if (m_Manager != nullptr) m_Manager->GetListPoint(m_ID, out, count, transformed);
}

ZELRESULT CMeshPoint::Clone(const CMeshPoint& src)
{
    // Must come before Drop, which would let go of the very record to be copied.
    if (&src == this) return 0;
    Drop();
    // The source's manager makes the copy, so this handle need not be bound; an unbound source
    // leaves it dropped and still gives 0.
    return src.m_Manager != nullptr ? src.m_Manager->CloneMesh(src, *this) : 0;
}

} // namespace zelcore
