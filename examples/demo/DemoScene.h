// What the demo draws each frame: the character walking and turning under
// the lights, seen by the camera, with the 2D panels over it, its name and
// animation on the title bar and, when shown, the frame rate and the device's
// statistics on the statistics panel.
#pragma once

#include "DemoCamera.h"
#include "DemoCharacter.h"
#include "DemoPanels.h"
#include "DemoText.h"
#include "FrameRate.h"

namespace zelcore {
class CRenderSystem;
}

namespace zeldemo {

// The colour the frame is cleared to, where neither the model nor a panel lies.
constexpr D3DCOLOR kClearColour = D3DCOLOR_XRGB(24, 30, 56);

// Borrows the render system, which must outlive the scene: the character,
// the panels and the font hold records of its managers.
class CDemoScene {
  public:
    explicit CDemoScene(zelcore::CRenderSystem& render) : m_Render(render) {}
    CDemoScene(const CDemoScene&) = delete;
    CDemoScene& operator=(const CDemoScene&) = delete;

    // Loads the character and its animation (empty: the file's first), makes
    // the lights, the panels and the font; false with a report at the first
    // that fails.
    bool Init(const unsigned short* modelFile, const zelplat::WString& animation);
    // Clears and draws the frame at the given time, with the statistics or
    // without; the caller begins and ends it.
    void Draw(float seconds, bool showStatistics);
    CDemoCamera& Camera() { return m_Camera; }

  private:
    zelcore::CRenderSystem& m_Render;
    CDemoCamera m_Camera;
    CDemoCharacter m_Character;
    CDemoPanels m_Panels;
    CDemoText m_Text;
    CFrameRate m_Rate;
};

} // namespace zeldemo
