// The window record behind HWND and the hooks other parts of the platform layer
// need from the window layer. Internal to Source/Platform: it includes SDL.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "Platform/Text/WideString.h"
#include "Platform/Window/WindowApi.h"
#include "Platform/Window/WindowSimulation.h"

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
// Sets SDL's OpenGL attributes to the one configuration every window and
// every device context is made with (OpenGL 4.5 core, double-buffered, no
// depth: the device draws into framebuffers of its own), so that a context
// can be current on any window of the process.
void SetOpenGLAttributes();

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

// Observers of the focus and the end of windows, told by the window layer as
// the change happens: a window losing or gaining the focus before its
// activation messages are delivered (sent or queued), whatever made the focus
// move (SDL, ShowWindow, SetFocus, DestroyWindow), and a window being
// destroyed after WM_NCDESTROY, while its SDL window still exists. Adding the
// same pair twice adds it once; an observer removed during a call is not called.
enum class EWindowChange { FocusLost, FocusGained, Destroyed };
typedef void (*WindowObserver)(HWND window, EWindowChange change, void* user);
void AddWindowObserver(WindowObserver fn, void* user);
void RemoveWindowObserver(WindowObserver fn, void* user);

// Frame of a window of that style: left and right border widths, top (caption
// included) and bottom heights.
RECT FrameOf(DWORD style);

} // namespace zelplat
