// What the player's keyboard and mouse do in the demo, read through the input
// system: Escape closes the window, which ends the game; F1 hides or shows
// the text; the arrow keys (or A, D, W, S) and a drag with the left button
// turn the camera about the model; Page Up and Page Down and the wheel bring
// it nearer or take it farther.
#pragma once

#include "Platform/Window/WindowApi.h"

namespace zelcore {
class CInputSystem;
}

namespace zeldemo {

class CDemoCamera;

class CDemoControls {
  public:
    // Updates the input system for this frame and applies what it says to
    // the camera, over a frame of the given length. The devices are held only
    // while the window has the focus, as their cooperative level asks:
    // released when it goes (so no key stays down meanwhile) and acquired
    // again when it comes back.
    void Update(zelcore::CInputSystem& input, HWND window, CDemoCamera& camera, float frameSeconds);
    bool TextShown() const { return m_TextShown; }

  private:
    void FollowFocus(zelcore::CInputSystem& input, HWND window);
    void MoveCamera(zelcore::CInputSystem& input, CDemoCamera& camera, float frameSeconds);

    bool m_Acquired = false;
    bool m_TextShown = true;
};

} // namespace zeldemo
