// The handle base: release through the manager.
#include "Render/MeshManager/BaseMesh.h"

#include "Render/MeshManager/MeshManager.h"

namespace zelcore {

CBaseMesh::~CBaseMesh()
{
    // During destruction a virtual call stays in this class, so an override of Release in a handle
    // type is not run from here.
    Release(0);
}

void CBaseMesh::GetNameMesh(unsigned short* out) const
{
    zelplat::WideCopyTruncated(out, zel_string::kSize, m_NameMesh.c_str());
}

void CBaseMesh::GetNameModel(unsigned short* out) const
{
    zelplat::WideCopyTruncated(out, zel_string::kSize, m_NameModel.c_str());
}

ZELRESULT CBaseMesh::Release(int flag)
{
    if (m_Manager != nullptr) return m_Manager->DeleteMesh(this, flag);
    m_ID = -1;
    return 0;
}

void CBaseMesh::Drop()
{
    // Calls DeleteMesh directly, so no override of Release takes part, and its result is ignored.
    if (m_Manager != nullptr)
        m_Manager->DeleteMesh(this, 0);
    else
        m_ID = -1;
}

} // namespace zelcore
