// System metrics with the classic Windows frame values, and the desktop size
// that they and the screen's device context report.
#include <SDL.h>

#include "Platform/Window/SystemMetrics.h"
#include "Platform/Window/WindowObject.h"

namespace {

// Answers metric queries from fixed values, except for the screen size and monitor count, which
// depend on SDL. DesktopSize serves both screen indices and prefers the override kept in these two
// variables.
int g_overrideWidth = 0;
int g_overrideHeight = 0;

} // namespace

namespace zelplat {

void SetDesktopSizeOverride(int width, int height)
{
    g_overrideWidth = width;
    g_overrideHeight = height;
}

void DesktopSize(int& width, int& height)
{
    // Both values must be positive for the override to count: 800 by 0 falls back to SDL, and 0 by
    // 0 switches it off.
    if (g_overrideWidth > 0 && g_overrideHeight > 0) {
        width = g_overrideWidth;
        height = g_overrideHeight;
        return;
    }
    SDL_DisplayMode mode;
    // The video check runs first, since the display query needs SDL's video started. Either
    // failure reports a 0 by 0 desktop.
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
    case SM_CXSCREEN:
        zelplat::DesktopSize(width, height);
        return width;
    case SM_CYSCREEN:
        zelplat::DesktopSize(width, height);
        return height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 16;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    // SM_CXDLGFRAME shares the number 7 with this name, as SM_CXSIZEFRAME shares 32 with
    // SM_CXFRAME, so a separate case for either alias would not compile.
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_CMONITORS:
        return zelplat::EnsureVideo() ? SDL_GetNumVideoDisplays() : 0;
    default:
        return 0;
    }
}
