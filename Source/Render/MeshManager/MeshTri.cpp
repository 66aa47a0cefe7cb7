// The triangle-set handle: forwards to the mesh manager.
#include "Render/MeshManager/MeshTri.h"

#include "Render/MeshManager/MeshManager.h"

namespace zelcore {

// The handle adds triangle reads to the point handle and, like it, leaves the data with the
// manager. The copy constructor starts from an empty CMeshPoint, since copying the base would run
// CopyHandle once there and again here.
CMeshTri::CMeshTri(const CMeshTri& source) : CMeshPoint()
{
    CopyHandle(source, *this);
}

CMeshTri& CMeshTri::operator=(const CMeshTri& source)
{
    return AssignHandle(source, *this);
}

ZELRESULT CMeshTri::ReInit()
{
    return ReInitHandle(*this);
}

// Asked of the manager on each call, unlike GetCountPoint, which returns a number kept in the
// handle.
DWORD CMeshTri::GetCountTri() const
{
    return m_Manager != nullptr ? m_Manager->GetCountTri(m_ID) : 0;
}

void CMeshTri::GetListTri(std::vector<zelmath::Triangle3<float>>& out, DWORD& count, bool transformed) const
{
    if (m_Manager != nullptr) m_Manager->GetListTri(m_ID, out, count, transformed);
}

void CMeshTri::GetListTri(zelmath::Triangle3<float>* out, DWORD& count, bool transformed) const
{
    if (m_Manager != nullptr) m_Manager->GetListTri(m_ID, out, count, transformed);
}

zelmath::Triangle3<float> CMeshTri::GetTri(DWORD index, bool transformed) const
{
    return m_Manager != nullptr ? m_Manager->GetTri(m_ID, index, transformed) : zelmath::Triangle3<float>{};
}

ZELRESULT CMeshTri::Clone(const CMeshTri& src)
{
    // A self-clone must leave before Drop gives up the record.
    if (&src == this) return 0;
    Drop();
    return src.m_Manager != nullptr ? src.m_Manager->CloneMesh(src, *this) : 0;
}

} // namespace zelcore
