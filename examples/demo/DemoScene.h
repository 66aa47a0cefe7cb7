// What the demo draws each frame: the model turning under the sun, seen by
// the camera, with the 2D panels over it and, when shown, the frame rate and
// the device's statistics on the panel.
#pragma once

#include "DemoCamera.h"
#include "DemoModel.h"
#include "DemoPanels.h"
#include "DemoText.h"
#include "FrameRate.h"

namespace zelcore {
class CRenderSystem;
}

namespace zeldemo {

// The colour the frame is cleared to, where neither the model nor a panel lies.
constexpr D3DCOLOR kClearColour = D3DCOLOR_XRGB(24, 30, 56);

// Borrows the render system, which must outlive the scene: the meshes hold
// records of its managers.
class CDemoScene {
  public:
    explicit CDemoScene(zelcore::CRenderSystem& render) : m_Render(render) {}
    CDemoScene(const CDemoScene&) = delete;
    CDemoScene& operator=(const CDemoScene&) = delete;

    // Loads the model file, makes the sun, the panels and the font; false with a report
    // at the first that fails.
    bool Init(const unsigned short* modelFile);
    // Clears and draws the frame at the given time, with the text or without;
    // the caller begins and ends it.
    void Draw(float seconds, bool showText);
    CDemoCamera& Camera() { return m_Camera; }

  private:
    zelcore::CRenderSystem& m_Render;
    CDemoCamera m_Camera;
    CDemoModel m_Model;
    CDemoPanels m_Panels;
    CDemoText m_Text;
    CFrameRate m_Rate;
};

} // namespace zeldemo
