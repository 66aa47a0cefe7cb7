// The model the demo shows: every model of a converted model file, loaded
// through the render system, moved so that their common box is centred on
// the origin with a unit radius, and turning about the vertical axis.
#pragma once

#include <vector>

#include "Core/Math/AABBox3.h"
#include "Core/Math/Mat4.h"
#include "Render/MeshManager/Mesh.h"

namespace zelcore {
class CRenderSystem;
}

namespace zeldemo {

class CDemoModel {
  public:
    // false, with a report, when the file holds no model or one fails to load.
    bool Load(zelcore::CRenderSystem& render, const unsigned short* file);
    // Draws every model lit, turned by the time in seconds.
    void Draw(zelcore::CRenderSystem& render, float seconds) const;

  private:
    void FitToUnitSphere();

    std::vector<zelcore::CMesh> m_Meshes;
    // The models' boxes through their transforms.
    zelmath::AABBox3f m_Box = {};
    // Centres and scales the whole file, before the turn.
    zelmath::Mat4f m_Fit = zelmath::Mat4f::Identity();
};

} // namespace zeldemo
