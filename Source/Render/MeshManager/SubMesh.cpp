// The sub-mesh's release.
#include "Render/MeshManager/SubMesh.h"

namespace zelcore {

int CSubMesh::Release()
{
    m_Textures.clear();
    m_VertexBuffers.clear();
    m_BoneGroups.clear();
    return 0;
}

} // namespace zelcore
