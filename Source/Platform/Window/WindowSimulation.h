// What tests (and tools without a display) use to play the part of the user
// and the desktop: focus changes, closing a window, the screen size. Free of
// SDL, so that tests above the platform layer can include it.
#pragma once

#include "Platform/PlatformTypes.h"

namespace zelplat {

// Gives the window the focus (or takes it away) as if SDL had reported it: the
// focus changes now, the activation and focus messages are queued, and an SDL
// window event is pushed so that event observers see the change too. Nothing
// for a handle that is not a live window.
void SimulateFocus(HWND hwnd, bool focused);

// Pushes the SDL event of the user closing the window; the next pump turns it
// into WM_CLOSE.
void SimulateClose(HWND hwnd);

// The screen size reported by GetSystemMetrics and GetDeviceCaps; a width or
// height of 0 goes back to SDL's desktop display mode.
void SetDesktopSizeOverride(int width, int height);
// The screen size in use: the override, else display 0's desktop mode (0 by 0
// when SDL has no display).
void DesktopSize(int& width, int& height);

} // namespace zelplat
