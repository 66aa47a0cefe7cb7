// Device windows made by DeviceTestWindow.
#include "Platform/Device/GL/DeviceWindow.h"

#include <mutex>
#include <set>

namespace zelplat {

namespace {

// Remembers which SDL windows were wrapped as device windows, so that a handle is turned back into
// a window only when it was registered here; one lock guards the set.
std::mutex g_Lock;
std::set<SDL_Window*> g_TestWindows;

}  // namespace

HWND DeviceTestWindow(SDL_Window* window)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_TestWindows.insert(window);
    return reinterpret_cast<HWND>(window);
}

SDL_Window* DeviceWindowOf(HWND window)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    auto* sdl = reinterpret_cast<SDL_Window*>(window);
    return g_TestWindows.count(sdl) ? sdl : nullptr;
}

}  // namespace zelplat
