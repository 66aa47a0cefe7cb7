// What the viewer draws: the static models of one file (all of them, or the
// one asked for) placed by their own transforms, or the animated model of an
// animated model file playing its animations, one directional light coming
// from over the camera's shoulder, and the camera that frames their box.
#pragma once

#include <string>
#include <vector>

#include "AnimationPlayer.h"
#include "Core/Math/AABBox3.h"
#include "FramingCamera.h"
#include "Platform/Text/WideString.h"
#include "Render/MeshManager/Mesh.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zelview {

class CModelScene {
  public:
    explicit CModelScene(zelcore::CRenderSystem& render) : m_Render(render) {}
    // Releases the meshes before the render system that owns their records goes.
    ~CModelScene();
    CModelScene(const CModelScene&) = delete;
    CModelScene& operator=(const CModelScene&) = delete;

    // Loads the models; model empty for all of them, digits for a number,
    // else a name (an animated file holds one model: empty or 0). False,
    // after printing why, when none can be drawn.
    bool Load(const std::string& file, const std::string& model);
    // The light and the camera for a back buffer of width by height.
    bool SetUp(int width, int height);
    // Draws every model; false at the first failed draw.
    bool Draw();

    std::size_t ModelCount() const { return m_Meshes.size(); }
    // Null for a file of static models.
    CAnimationPlayer* Player() { return m_Animated ? &m_Player : nullptr; }
    const zelmath::AABBox3f& WorldBox() const { return m_WorldBox; }

  private:
    bool LoadAnimated(const std::string& file, const std::string& model);
    bool LoadOne(const zelplat::WString& file, int number);
    bool LoadNamed(const zelplat::WString& file, const std::string& name);
    // Keeps a mesh that loaded; false for one that did not.
    bool Keep(zelcore::ZELRESULT loaded, const zelcore::CMesh& mesh);
    // The mesh's box through its transform, added to the box of the scene.
    void AddToWorldBox(const zelcore::CMesh& mesh);

    zelcore::CRenderSystem& m_Render;
    std::vector<zelcore::CMesh> m_Meshes;
    zelmath::AABBox3f m_WorldBox{};
    int m_Light = -1;
    CAnimationPlayer m_Player;
    bool m_Animated = false;
};

} // namespace zelview
