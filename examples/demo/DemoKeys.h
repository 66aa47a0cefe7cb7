// The keys the demo answers, read from its window's messages: Escape closes
// the window, which ends the game; F1 hides or shows the on-screen text.
#pragma once

#include "Platform/Window/WindowApi.h"

namespace zelcore {
class CWindowSystem;
}

namespace zeldemo {

// The window procedure the demo's window is made with. window is the window
// system the procedure tells when the window is destroyed; it must outlive
// the window.
WNDPROC DemoWindowProc(zelcore::CWindowSystem& window);
// Whether the text over the scene is shown; F1 flips it.
bool TextShown();

} // namespace zeldemo
