/*
 * Loads an animated mesh and drives its pose from a running time. Load and Switch choose an index
 * into the controller's list and go through Play, which restarts the time and measures the
 * animation; Advance then moves that time on and poses the mesh. Load has to succeed before the
 * others have a model to work on.
 */
#include "AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include "Platform/Text/WideConvert.h"
#include "Render/MeshLoader/MeshLoader.h"
#include "Render/MeshManager/MeshServices.h"

namespace zelview {

namespace {

int AnimationCount(const zelcore::CAnimationMesh& mesh)
{
    return mesh.GetController() == nullptr ? 0 : mesh.GetController()->GetCountAnimations();
}

} // namespace

bool CAnimationPlayer::IsAnimatedFile(const zelplat::WString& file)
{
    // A loader of its own: the render system's reports a file it cannot read.
    const zelcore::SMeshServices services;
    zelcore::CMeshLoader loader(&services);
    return loader.GetCountAnimationModel(file.c_str()) > 0;
}

bool CAnimationPlayer::Load(zelcore::CRenderSystem& render, const zelplat::WString& file)
{
    if (render.LoadAnimationMesh(file.c_str(), m_Mesh, 0, 0) != zelcore::ZEL_OK) return false;
    m_Animation = 0;
    Play();
    return true;
}

void CAnimationPlayer::Play()
{
    m_Time = 0.0f;
    m_Length = 0.0f;
    zelcore::CAnimationSet* set =
        AnimationCount(m_Mesh) > 0 ? m_Mesh.GetController()->GetAnimation(m_Animation) : nullptr;
    if (set == nullptr) {
        // Without an animation the mesh is still posed once, and m_Length stays 0.
        m_Mesh.Update(0.0f);
        return;
    }
    // The length is the latest end time among the keys, whatever their order.
    for (DWORD k = 0; k < set->GetCountKeys(); ++k)
        m_Length = std::max(m_Length, set->GetKey(k)->GetEndTime());
    m_Mesh.PlayAnimation(set->GetNameAnimation());
    m_Mesh.Update(0.0f);
}

void CAnimationPlayer::Switch(int step)
{
    const int count = AnimationCount(m_Mesh);
    if (count < 2) return;
    // The second remainder keeps a backward step in range: with 3 animations, from 0 by -1, -1 % 3
    // is -1, then (-1 + 3) % 3 is 2.
    m_Animation = ((m_Animation + step) % count + count) % count;
    Play();
}

void CAnimationPlayer::Advance(float seconds)
{
    m_Time += seconds;
    // A length of 0 is skipped because fmod by zero gives NaN.
    if (m_Length > 0.0f) m_Time = std::fmod(m_Time, m_Length);
    m_Mesh.Update(m_Time);
}

std::string CAnimationPlayer::AnimationName() const
{
    if (AnimationCount(m_Mesh) == 0) return {};
    return zelplat::WideToUtf8(zelplat::WString(m_Mesh.GetController()->GetAnimation(m_Animation)->GetNameAnimation()));
}

} // namespace zelview
