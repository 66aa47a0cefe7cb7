// The record of an animated (skinned) mesh: the sub-meshes of a mesh record
// with their bone groups, the bones, the frame tree and the animations. The
// handles copy the last three into a pose of their own.
#pragma once

#include <vector>

#include "Animation/AnimationBone.h"
#include "Animation/AnimationController.h"
#include "Animation/AnimationFrame.h"
#include "Render/MeshManager/MeshInfo.h"

namespace zelcore {

struct SAnimationMeshInfo : SMeshInfo {
    ~SAnimationMeshInfo() override { SAnimationMeshInfo::Release(); }

    // Empties the bones, releases the frame tree and the controller, then the
    // sub-meshes.
    void Release() override;

    std::vector<SAnimationBone> m_Bones;
    CAnimationFrame m_Frame;
    CAnimationController m_Controller;
};

} // namespace zelcore
