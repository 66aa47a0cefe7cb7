// Loads the demo's character and plays its animation.
#include "DemoCharacter.h"

#include <algorithm>
#include <cmath>

#include "Core/Report.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zeldemo {

namespace {

constexpr float kTurnPerSecond = 0.5f;
// How much farther than the joints the skin reaches.
constexpr float kSkinAroundJoints = 1.25f;

// The time of the last key of any track of the animation.
float LastKeyTime(zelcore::CAnimationSet& animation)
{
    float length = 0.0f;
    for (DWORD i = 0; i < animation.GetCountKeys(); ++i)
        length = std::max(length, animation.GetKey(i)->GetEndTime());
    return length;
}

zelplat::WString FileTitle(const unsigned short* file)
{
    zelplat::WString name = file;
    const std::size_t slash = name.find_last_of(ZW("/\\"));
    if (slash != zelplat::WString::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of(static_cast<zelplat::wchar16>('.'));
    if (dot != zelplat::WString::npos && dot > 0) name.erase(dot);
    return name;
}

} // namespace

bool CDemoCharacter::Load(zelcore::CRenderSystem& render, const unsigned short* file, const zelplat::WString& animation)
{
    // A record of its own (mode 1), freed with the handle; model 0: a
    // converted file holds one animated model.
    if (render.LoadAnimationMesh(file, m_Mesh, 1, 0) != zelcore::ZEL_OK) {
        ZEL_ERROR("CDemoCharacter::Load. Load %s.", file);
        return false;
    }
    m_Name = FileTitle(file);
    if (!ChooseAnimation(animation)) return false;
    m_Mesh.PlayAnimation(m_Animation.c_str());
    Pose(0.0f);
    FitToUnitSphere();
    return true;
}

bool CDemoCharacter::ChooseAnimation(const zelplat::WString& wanted)
{
    zelcore::CAnimationController* controller = m_Mesh.GetController();
    const int count = controller ? controller->GetCountAnimations() : 0;
    for (int i = 0; i < count; ++i) {
        zelcore::CAnimationSet* set = controller->GetAnimation(i);
        if (!wanted.empty() && wanted != set->GetNameAnimation()) continue;
        m_Animation = set->GetNameAnimation();
        m_Length = LastKeyTime(*set);
        return true;
    }
    ZEL_ERROR("CDemoCharacter::Load. No animation %s in %s.", wanted.empty() ? ZW("at all") : wanted.c_str(),
              m_Mesh.GetNameMesh());
    return false;
}

void CDemoCharacter::FitToUnitSphere()
{
    // An animated model file holds no box: the skeleton's joints, posed at the
    // animation's start, stand in for it, widened by the skin around them.
    zelmath::AABBox3f joints = {};
    bool first = true;
    for (const zelcore::SAnimationBone& bone : m_Mesh.GetBones()) {
        if (bone.m_pCombinedMatrix == nullptr) continue;
        const float* m = bone.m_pCombinedMatrix->m;
        const zelmath::Vec3f joint = {m[12], m[13], m[14]};
        if (first)
            joints = zelmath::AABBox3f::FromPoint(joint);
        else
            joints.AddPoint(joint);
        first = false;
    }
    const zelmath::Vec3f centre = joints.Center();
    const float radius = std::max(kSkinAroundJoints * joints.Extent().Length() / 2, 1e-4f);
    m_Fit = zelmath::Mat4f::Translation(-centre.x, -centre.y, -centre.z) *
            zelmath::Mat4f::Scaling(1 / radius, 1 / radius, 1 / radius);
}

void CDemoCharacter::Pose(float seconds)
{
    m_Mesh.Update(m_Length > 0.0f ? std::fmod(seconds, m_Length) : 0.0f);
}

void CDemoCharacter::Draw(zelcore::CRenderSystem& render, float seconds)
{
    Pose(seconds);
    const zelmath::Mat4f world = m_Fit * zelmath::Mat4f::RotationY(kTurnPerSecond * seconds);
    render.SetTransform(D3DTS_WORLD, &world);
    render.RenderAnimationMesh(m_Mesh);
}

} // namespace zeldemo
