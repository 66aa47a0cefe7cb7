// Pushed events name the focus window, as a driver's would.
#include "Platform/Input/InputSimulation.h"

#include "Platform/Input/KeyCodeMap.h"
#include "Platform/Window/WindowInternal.h"

namespace zelplat {

namespace {

// Each simulated action fills in an SDL event addressed to the focus window and pushes it onto
// SDL's queue. Nothing reaches a device at that moment: the event waits until the pump reads it,
// for instance during a device read. Codes and button numbers are checked before video is set up,
// so invalid ones queue nothing.
Uint32 FocusWindowId()
{
    SDL_Window* window = SdlWindowOf(GetFocus());
    // SDL gives no window the ID 0, so it marks an event without a window.
    return window != nullptr ? SDL_GetWindowID(window) : 0;
}

// The cursor in the focus window's client area, moved by (dx, dy).
POINT ClientCursor(int dx, int dy)
{
    POINT p{0, 0};
    GetCursorPos(&p);
    if (GetFocus() != nullptr) ScreenToClient(GetFocus(), &p);
    return POINT{p.x + dx, p.y + dy};
}

const Uint8 kSdlButtons[4] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1};

} // namespace

void SimulateKey(BYTE keyCode, bool down)
{
    SDL_Scancode scancode = input::ScancodeOfKeyCode(keyCode);
    if (scancode == SDL_SCANCODE_UNKNOWN || !EnsureVideo()) return;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = FocusWindowId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&e);
}

void SimulateMouseMove(int dx, int dy)
{
    if (!EnsureVideo()) return;
    POINT p = ClientCursor(dx, dy);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = FocusWindowId();
    e.motion.x = p.x;
    e.motion.y = p.y;
    // Devices collect these relative values and ignore the absolute position above.
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
}

void SimulateMouseButton(int button, bool down)
{
    // The range check also protects the index into the four-entry button table.
    if (button < 0 || button > 3 || !EnsureVideo()) return;
    POINT p = ClientCursor(0, 0);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = FocusWindowId();
    e.button.button = kSdlButtons[button];
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = p.x;
    e.button.y = p.y;
    SDL_PushEvent(&e);
}

void SimulateMouseWheel(int notches)
{
    if (!EnsureVideo()) return;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = FocusWindowId();
    // Devices multiply notches by 120, so 3 arrives as an lZ of 360.
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

} // namespace zelplat
