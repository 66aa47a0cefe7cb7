// System metrics with the classic Windows frame values, and the screen's device
// context, whose only facts are the desktop's.
#include <SDL.h>

#include "Platform/Window/SystemMetrics.h"
#include "Platform/Window/WindowObject.h"

// A device context names the window it belongs to; the screen's names none.
struct HDC__ {
    HWND window;
};

namespace {

int g_overrideWidth = 0;
int g_overrideHeight = 0;
HDC__ g_screenDc{nullptr};

int DisplayRefreshRate()
{
    SDL_DisplayMode mode;
    if (!zelplat::EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.refresh_rate == 0) return 60;
    return mode.refresh_rate;
}

struct StockBrush {
    int unused;
};
StockBrush g_brushes[NULL_BRUSH + 1];

} // namespace

namespace zelplat {

void SetDesktopSizeOverride(int width, int height)
{
    g_overrideWidth = width;
    g_overrideHeight = height;
}

void DesktopSize(int& width, int& height)
{
    if (g_overrideWidth > 0 && g_overrideHeight > 0) {
        width = g_overrideWidth;
        height = g_overrideHeight;
        return;
    }
    SDL_DisplayMode mode;
    if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        width = height = 0;
        return;
    }
    width = mode.w;
    height = mode.h;
}

} // namespace zelplat

int GetSystemMetrics(int index)
{
    int width = 0, height = 0;
    switch (index) {
    case SM_CXSCREEN: zelplat::DesktopSize(width, height); return width;
    case SM_CYSCREEN: zelplat::DesktopSize(width, height); return height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION:
    case SM_CYMENU: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CMONITORS: return zelplat::EnsureVideo() ? SDL_GetNumVideoDisplays() : 0;
    default: return 0;
    }
}

HDC GetDC(HWND hwnd)
{
    if (hwnd == nullptr || hwnd == GetDesktopWindow()) return &g_screenDc;
    if (zelplat::SdlWindowOf(hwnd) == nullptr) return nullptr;
    return new HDC__{hwnd};
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND, HDC dc)
{
    if (dc == nullptr) return 0;
    if (dc != &g_screenDc) delete dc;
    return 1;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (dc == nullptr) return 0;
    int width = 0, height = 0;
    switch (index) {
    case HORZRES: zelplat::DesktopSize(width, height); return width;
    case VERTRES: zelplat::DesktopSize(width, height); return height;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case VREFRESH: return DisplayRefreshRate();
    default: return 0;
    }
}

HGDIOBJ GetStockObject(int index)
{
    if (index < WHITE_BRUSH || index > NULL_BRUSH) return nullptr;
    return &g_brushes[index];
}
