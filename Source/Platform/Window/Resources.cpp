// The process module, stock icons and cursors, and the mouse cursor: its shown
// count and the position last read from the event queue.
#include "Platform/Window/WindowInternal.h"

struct HINSTANCE__ {
    int unused;
};

struct HICON__ {
    WORD id;
};

namespace {

HINSTANCE__ g_module{0};
int g_cursorCount = 0;
POINT g_cursor{0, 0};
HCURSOR g_currentCursor = nullptr;

constexpr WORD kStockIds[] = {32512, 32513, 32514, 32515, 32516, 32517, 32640, 32641, 32642,
                              32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};
HICON__ g_stock[sizeof(kStockIds) / sizeof(kStockIds[0])];

// Only the system's stock ids exist: the process carries no resources.
HICON StockResource(HINSTANCE instance, LPCWSTR name)
{
    if (instance != nullptr || !IS_INTRESOURCE(name)) return nullptr;
    WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    for (size_t i = 0; i < sizeof(kStockIds) / sizeof(kStockIds[0]); ++i) {
        if (kStockIds[i] == id) {
            g_stock[i].id = id;
            return &g_stock[i];
        }
    }
    return nullptr;
}

} // namespace

namespace zelplat::window {

void NoteCursor(HWND hwnd, int clientX, int clientY)
{
    POINT origin = ClientOrigin(hwnd);
    g_cursor = POINT{origin.x + clientX, origin.y + clientY};
}

POINT CursorPosition() { return g_cursor; }

} // namespace zelplat::window

HMODULE GetModuleHandleW(LPCWSTR moduleName) { return moduleName == nullptr ? &g_module : nullptr; }

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) { return StockResource(instance, name); }

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) { return StockResource(instance, name); }

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = g_currentCursor;
    g_currentCursor = cursor;
    return old;
}

int ShowCursor(BOOL show)
{
    g_cursorCount += show ? 1 : -1;
    if (zelplat::EnsureVideo()) SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCount;
}

BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr) return FALSE;
    *point = g_cursor;
    return TRUE;
}

// Warps the pointer when the point lies in one of our windows; the position
// is kept either way, since some drivers cannot move the pointer.
BOOL SetCursorPos(int x, int y)
{
    g_cursor = POINT{x, y};
    for (HWND w : zelplat::window::Windows()) {
        POINT origin = zelplat::window::ClientOrigin(w);
        RECT client;
        GetClientRect(w, &client);
        int cx = x - origin.x, cy = y - origin.y;
        if (cx >= 0 && cy >= 0 && cx < client.right && cy < client.bottom) {
            SDL_WarpMouseInWindow(w->sdlWindow, cx, cy);
            break;
        }
    }
    return TRUE;
}
