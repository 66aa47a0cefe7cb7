// The demo's window procedure. A window procedure is a plain function, so
// what it reaches lives here, for the one window the demo has.
#include "DemoKeys.h"

#include "Platform/Window/VirtualKeys.h"
#include "Window/WindowSystem.h"

namespace zeldemo {

namespace {

zelcore::CWindowSystem* g_Window = nullptr;
bool g_TextShown = true;

LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_F1) {
        g_TextShown = !g_TextShown;
        return 0;
    }
    // A game with its own procedure tells the window system, which ends the
    // message loop unless it is replacing the window itself.
    if (message == WM_DESTROY && g_Window != nullptr) g_Window->DestroyWnd();
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

WNDPROC DemoWindowProc(zelcore::CWindowSystem& window)
{
    g_Window = &window;
    return &Procedure;
}

bool TextShown()
{
    return g_TextShown;
}

} // namespace zeldemo
