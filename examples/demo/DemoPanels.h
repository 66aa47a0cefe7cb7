// The translucent 2D panels laid over the scene: rectangles made by the
// render system on the 1024 x 768 virtual screen, so that they keep their
// place at any back-buffer size.
#pragma once

#include <vector>

#include "Core/Math/Rect2.h"
#include "Render/MeshManager/Mesh.h"

namespace zelcore {
class CRenderSystem;
}

namespace zeldemo {

class CDemoPanels {
  public:
    // false, with a report, when a panel cannot be made.
    bool Create(zelcore::CRenderSystem& render);
    void Draw(zelcore::CRenderSystem& render) const;

    // Where the statistics panel lies, on the virtual screen.
    static zelmath::Rect2f StatisticsArea();
    // Where the title bar lies, on the virtual screen.
    static zelmath::Rect2f TitleArea();

  private:
    std::vector<zelcore::CMesh> m_Panels;
};

} // namespace zeldemo
