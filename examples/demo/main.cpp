// The demo game: opens the game window, creates the device in it and draws a
// lit, textured, spinning box with blended screen quads on top through the
// library's managers for a number of frames, logging the frame rate and the
// device's statistics once a second, then saves "demo.png" and leaves.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Core/Report.h"
#include "Core/Timer.h"
#include "DemoDevice.h"
#include "DemoOptions.h"
#include "DemoScene.h"
#include "FrameReport.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Window/WindowApi.h"
#include "Window/WindowSystem.h"

namespace {

using zeldemo::CDemoDevice;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// A device that stays lost this long (its window never comes back) ends the run.
constexpr double kLostGiveUpSeconds = 10.0;

// Without a display the window lives in memory, so the demo also runs on
// build machines.
void ChooseHeadlessVideoWithoutDisplay()
{
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

void OpenLog()
{
    WCHAR directory[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, directory);
    zelcore::InitDebugSystem(directory, ZW("demo_log.html"));
}

// Dispatches what waits; false once the window was closed.
bool PumpMessages(zelcore::CWindowSystem& window)
{
    for (;;) {
        switch (window.PeekMessageWindow()) {
        case 1:
            continue;
        case 3:
            return false;
        default:
            return true;
        }
    }
}

// Draws and presents one frame; false when nothing was presented.
bool RenderFrame(CDemoDevice& device, zeldemo::CDemoScene& scene, double seconds)
{
    switch (device.BeginFrame()) {
    case CDemoDevice::EFrameState::Lost:
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return false;
    case CDemoDevice::EFrameState::Restored:
        scene.OnDeviceReset();
        break;
    case CDemoDevice::EFrameState::Ready:
        break;
    }
    scene.Draw(static_cast<float>(seconds));
    return device.Present();
}

// The number of frames presented; stops early when the window is closed or
// the device stays lost.
int RunFrames(zelcore::CWindowSystem& window, CDemoDevice& device, zeldemo::CDemoScene& scene,
              const zeldemo::SDemoOptions& options)
{
    zelcore::CTimer timer;
    timer.ZeroTimer();
    zeldemo::CFrameReport report;
    int presented = 0;
    double lastPresent = 0.0;
    bool lossForced = false;
    while (presented < options.m_Frames && PumpMessages(window)) {
        const double now = timer.GetAbsoluteTime();
        if (RenderFrame(device, scene, now)) {
            ++presented;
            lastPresent = now;
            report.OnFrame(device.Get(), now);
        } else if (now - lastPresent > kLostGiveUpSeconds) {
            ZEL_ERROR("Demo. The device stayed lost for %.0f seconds.", kLostGiveUpSeconds);
            break;
        }
        if (!lossForced && presented == options.m_LoseDeviceAt) {
            lossForced = true;
            ZEL_INFO("Demo. Forcing a device loss after frame %i.", presented);
            device.Get()->SimulateDeviceLoss();
        }
    }
    report.Flush(device.Get(), timer.GetAbsoluteTime());
    return presented;
}

int Fail(const char* message)
{
    std::fprintf(stderr, "zeldemo: %s (see demo_log.html)\n", message);
    return 1;
}

int RunDemo(zelcore::CWindowSystem& window, int fullScreen, const zeldemo::SDemoOptions& options)
{
    CDemoDevice device;
    if (!device.Create(window.GetHWnd(), kWidth, kHeight, fullScreen != 0))
        return Fail("the Direct3D device cannot be created");
    zeldemo::CDemoScene scene(device.Get(), device.Width(), device.Height());
    if (!scene.Init()) return Fail("the scene cannot be built");
    const int frames = RunFrames(window, device, scene, options);
    ZEL_INFO("Demo. %i frames presented.", frames);
    if (frames == 0) return Fail("no frame was presented");
    if (FAILED(device.Get()->SaveScreenshot(ZW("demo.png")))) return Fail("demo.png cannot be saved");
    ZEL_INFO("Demo. Screenshot saved to demo.png.");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    zeldemo::SDemoOptions options;
    if (!zeldemo::ParseDemoOptions(argc, argv, options)) return 2;
    ChooseHeadlessVideoWithoutDisplay();
    OpenLog();
    ZEL_INFO("Demo. Start.");

    // Stands in for the core object until it exists; the window system only keeps it.
    static int coreStandIn = 0;
    zelcore::CWindowSystem window(reinterpret_cast<zelcore::CCore*>(&coreStandIn));
    int fullScreen = 0;
    if (window.Init(ZW("ZEL demo"), ZW("ZEL demo"), 0, kWidth, kHeight, fullScreen, nullptr) != zelcore::ZEL_OK) {
        ZEL_ERROR("Demo. Init window.");
        return Fail("the window cannot be opened");
    }
    const int result = RunDemo(window, fullScreen, options);
    ZEL_INFO("Demo. End.");
    return result;
}
