// Finding the SDL window behind an HWND handed to CreateDevice.
#pragma once

#include "Platform/PlatformTypes.h"

#include <SDL2/SDL.h>

namespace zelplat {

// Wraps an SDL window (made with SDL_WINDOW_OPENGL) as a device window, for
// tests and tools that have no window of the window layer. The handle is
// valid while the SDL window lives; only the device understands it.
HWND DeviceTestWindow(SDL_Window* window);
// The SDL window of a device window; null for handles the layer does not know.
SDL_Window* DeviceWindowOf(HWND window);

}  // namespace zelplat
