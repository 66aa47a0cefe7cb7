// The mesh record's release and clone.
#include "Render/MeshManager/MeshInfo.h"

namespace zelcore {

// Empties a mesh record and refills it from another one; the old sub-meshes are released before
// any of the source's data is taken over.
void SMeshInfo::Release()
{
    for (CSubMesh& subMesh : m_SubMeshes)
        subMesh.Release();
    m_SubMeshes.clear();
}

void SMeshInfo::CloneMesh(const SBaseMeshInfo* src, int unique, int cloneTextures)
{
    const auto* mesh = dynamic_cast<const SMeshInfo*>(src);
    // Cloning a record onto itself has to stop here, because the release below would empty the
    // very sub-meshes about to be copied.
    if (mesh == nullptr || mesh == this) return;
    // The qualified name rules out virtual dispatch, so that a derived record's override does not
    // run in the middle of a clone.
    SMeshInfo::Release();
    CopyInfo(mesh, unique);
    m_VertexCount = mesh->m_VertexCount;
    m_FacesCount = mesh->m_FacesCount;
    m_SubMeshes.resize(mesh->m_SubMeshes.size());
    for (std::size_t i = 0; i < m_SubMeshes.size(); ++i) {
        const CSubMesh& from = mesh->m_SubMeshes[i];
        CSubMesh& to = m_SubMeshes[i];
        to.m_BoneGroups = from.m_BoneGroups;
        to.m_FacesCount = from.m_FacesCount;
        to.Clone(from, cloneTextures);
        to.m_VertexBuffers.resize(from.m_VertexBuffers.size());
        for (std::size_t b = 0; b < from.m_VertexBuffers.size(); ++b) {
            if (unique != 0)
                to.m_VertexBuffers[b].Clone(from.m_VertexBuffers[b]);
            else
                to.m_VertexBuffers[b] = from.m_VertexBuffers[b];
        }
        to.m_VertexCount = from.m_VertexCount;
    }
}

} // namespace zelcore
