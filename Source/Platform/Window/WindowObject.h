// The window record behind HWND and the hooks other parts of the platform layer
// need from the window layer. Internal to Source/Platform: it includes SDL.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "Platform/Text/WideString.h"
#include "Platform/Window/WindowApi.h"

struct WNDCLASSEXW;

struct HWND__ {
    // Null only for the desktop window.
    SDL_Window* sdlWindow = nullptr;
    uint32_t sdlId = 0;
    WNDPROC proc = nullptr;
    zelplat::WString className;
    zelplat::WString title;
    DWORD style = 0;
    DWORD exStyle = 0;
    // Outer rectangle in screen coordinates; the client area is this less the frame.
    RECT outer{};
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
};

namespace zelplat {

// Starts SDL's video subsystem once for the process. False when SDL refuses.
bool EnsureVideo();

// The SDL window of a live window; null for a dead handle or the desktop.
SDL_Window* SdlWindowOf(HWND hwnd);
// The live window made around the SDL window of that id; null if none.
HWND WindowFromSdlId(uint32_t sdlWindowId);
// True while hwnd names a live window (the desktop included). Never reads a dead handle.
bool IsLiveWindow(HWND hwnd);

// Observers see every SDL event the pump reads, before it becomes a message, in
// the order they were added. Adding the same pair twice adds it once.
typedef void (*EventObserver)(const SDL_Event& event, void* user);
void AddEventObserver(EventObserver fn, void* user);
void RemoveEventObserver(EventObserver fn, void* user);

// Gives the window the focus (or takes it away) as if SDL had reported it: the
// focus changes now, the activation and focus messages are queued, and an SDL
// window event is pushed so that event observers see the change too.
void SimulateFocus(HWND hwnd, bool focused);

// The screen size reported by GetSystemMetrics and GetDeviceCaps; a width or
// height of 0 goes back to SDL's desktop display mode.
void SetDesktopSizeOverride(int width, int height);
// The screen size in use: the override, else display 0's desktop mode.
void DesktopSize(int& width, int& height);

// Frame of a window of that style: left and right border widths, top (caption
// included) and bottom heights.
RECT FrameOf(DWORD style);

} // namespace zelplat
