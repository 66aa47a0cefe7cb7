// The record of a static mesh: its sub-meshes with their materials and vertex
// buffers, and the totals over them.
#pragma once

#include <cstdint>
#include <vector>

#include "Render/MeshManager/BaseMeshInfo.h"
#include "Render/MeshManager/SubMesh.h"

namespace zelcore {

struct SMeshInfo : SBaseMeshInfo {
    ~SMeshInfo() override { SMeshInfo::Release(); }

    void Release() override;
    // Release, CopyInfo, then the sub-meshes of src: materials by
    // CMaterial::Clone(cloneTextures), vertex buffers copied into blocks of
    // their own when unique is non-zero and shared otherwise. A null src, or
    // one that is no mesh record, does nothing.
    virtual void CloneMesh(const SBaseMeshInfo* src, int unique, int cloneTextures);

    // The sums over the sub-meshes.
    uint32_t m_VertexCount = 0;
    uint32_t m_FacesCount = 0;
    std::vector<CSubMesh> m_SubMeshes;
};

} // namespace zelcore
