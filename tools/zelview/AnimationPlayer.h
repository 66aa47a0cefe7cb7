// The animated model of an animated model file and what it plays: one
// animation at a time, looped, switched forwards and backwards through the
// file's list.
#pragma once

#include <string>

#include "Render/MeshManager/AnimationMesh.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zelview {

class CAnimationPlayer {
  public:
    // Whether the file is an animated model file.
    static bool IsAnimatedFile(const zelplat::WString& file);

    // Loads the file's first model and plays its first animation; false when
    // it does not load.
    bool Load(zelcore::CRenderSystem& render, const zelplat::WString& file);
    // The animation step places further in the list (wrapping), from its start.
    void Switch(int step);
    // Moves the time on by seconds, looping at the animation's last key, and
    // poses the model.
    void Advance(float seconds);
    // Drops the mesh before the render system that owns its record goes.
    void Release() { m_Mesh.Release(1); }

    const zelcore::CAnimationMesh& Mesh() const { return m_Mesh; }
    // Empty when the file has no animation.
    std::string AnimationName() const;

  private:
    void Play();

    zelcore::CAnimationMesh m_Mesh;
    int m_Animation = 0;
    float m_Time = 0.0f;
    float m_Length = 0.0f;
};

} // namespace zelview
