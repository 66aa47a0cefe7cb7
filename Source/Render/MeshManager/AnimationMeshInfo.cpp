// The animated mesh record's release.
#include "Render/MeshManager/AnimationMeshInfo.h"

namespace zelcore {

void SAnimationMeshInfo::Release()
{
    m_Bones.clear();
    m_Frame.Release();
    m_Controller.Release();
    SMeshInfo::Release();
}

} // namespace zelcore
