// The character the demo shows: a skinned, animated model converted from
// assimp's samples, loaded through the render system, fitted into a unit
// sphere about the origin, playing one of its animations in a loop while it
// turns about the vertical axis.
#pragma once

#include "Core/Math/Mat4.h"
#include "Platform/Text/WideString.h"
#include "Render/MeshManager/AnimationMesh.h"

namespace zelcore {
class CRenderSystem;
}

namespace zeldemo {

class CDemoCharacter {
  public:
    // Loads the file and plays the animation of that name, or the file's
    // first one when animation is empty. false, with a report, when the file
    // cannot be loaded or holds no such animation.
    bool Load(zelcore::CRenderSystem& render, const unsigned short* file, const zelplat::WString& animation);
    // Poses the character at the time in seconds, the animation looping.
    void Pose(float seconds);
    // Poses and draws the character, turned by the time.
    void Draw(zelcore::CRenderSystem& render, float seconds);

    // The file's name without its folder and extension.
    const unsigned short* Name() const { return m_Name.c_str(); }
    const unsigned short* AnimationName() const { return m_Animation.c_str(); }
    float AnimationLength() const { return m_Length; }
    const zelcore::CAnimationMesh& Mesh() const { return m_Mesh; }

  private:
    bool ChooseAnimation(const zelplat::WString& wanted);
    void FitToUnitSphere();

    zelcore::CAnimationMesh m_Mesh;
    zelplat::WString m_Name;
    zelplat::WString m_Animation;
    // The animation's last key: the loop's length.
    float m_Length = 0.0f;
    // Centres and scales the skeleton, before the turn.
    zelmath::Mat4f m_Fit = zelmath::Mat4f::Identity();
};

} // namespace zeldemo
