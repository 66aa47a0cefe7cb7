// One drawable part of a mesh: a material with its vertex count, triangle
// count, one vertex buffer per input stream and, for skinned meshes, the bone
// groups that split it into draw calls.
#pragma once

#include <vector>

#include "Render/Material/Material.h"
#include "Render/MeshManager/BoneGroup.h"
#include "Render/VertexBufferManager/VertexBuffer.h"

namespace zelcore {

// Copies share the textures and the vertex buffer blocks (their counts rise).
class CSubMesh : public CMaterial {
  public:
    // Empties the texture stack, the buffer list and the bone groups; the
    // colours, render setting and declaration stay. Returns 0.
    int Release();

    int m_VertexCount = 0;
    int m_FacesCount = 0;
    // Stream order: 0 positions (with normals or weights), 1 texture
    // coordinates when textured, further streams as the file gives them.
    std::vector<CVertexBuffer> m_VertexBuffers;
    std::vector<SBoneGroup> m_BoneGroups;
};

} // namespace zelcore
