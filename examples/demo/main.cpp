// The demo game. For now it opens the game window, writes the HTML log and
// runs the message loop for about two seconds, or until the window is closed.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "Core/Report.h"
#include "Core/Timer.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Window/WindowApi.h"
#include "Window/WindowSystem.h"

namespace {

constexpr double kRunSeconds = 2.0;

// Without a display the window lives in memory, so the demo also runs on
// build machines.
void ChooseHeadlessVideoWithoutDisplay()
{
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

// Returns false once the loop should end: the window was closed.
bool RunFrame(zelcore::CWindowSystem& window)
{
    for (;;) {
        switch (window.PeekMessageWindow()) {
        case 1:
            continue;
        case 3:
            return false;
        default:
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return true;
        }
    }
}

} // namespace

int main()
{
    ChooseHeadlessVideoWithoutDisplay();

    WCHAR directory[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, directory);
    zelcore::InitDebugSystem(directory, ZW("demo_log.html"));
    ZEL_INFO("Demo. Start.");

    // Stands in for the core object until it exists; the window system only keeps it.
    static int coreStandIn = 0;
    zelcore::CWindowSystem window(reinterpret_cast<zelcore::CCore*>(&coreStandIn));
    int fullScreen = 0;
    if (window.Init(ZW("ZEL demo"), ZW("ZEL demo"), 0, 800, 600, fullScreen, nullptr) != zelcore::ZEL_OK) {
        ZEL_ERROR("Demo. Init window.");
        return 1;
    }
    RECT client = window.GetClientRect();
    ZEL_INFO("Demo. Window %i x %i, full screen %i.", static_cast<int>(client.right), static_cast<int>(client.bottom),
             fullScreen);

    zelcore::CTimer timer;
    timer.ZeroTimer();
    int frames = 0;
    while (timer.GetAbsoluteTime() < kRunSeconds && RunFrame(window))
        ++frames;
    ZEL_INFO("Demo. %i frames.", frames);
    ZEL_INFO("Demo. End.");
    return 0;
}
