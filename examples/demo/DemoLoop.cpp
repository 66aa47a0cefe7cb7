// Runs the demo's frames.
#include "DemoLoop.h"

#include <chrono>
#include <thread>

#include "Core/Core.h"
#include "Core/Report.h"
#include "Core/Timer.h"
#include "DemoControls.h"
#include "DemoScene.h"
#include "FrameReport.h"
#include "Input/InputSystem.h"
#include "Render/RenderSystem/RenderSystem.h"
#include "Window/WindowSystem.h"

namespace zeldemo {

namespace {

// A device that stays lost this long (its window never comes back) ends the run.
constexpr double kLostGiveUpSeconds = 10.0;

// Dispatches what waits; false once the window was closed.
bool PumpMessages(zelcore::CWindowSystem& window)
{
    for (;;) {
        // Result 1 asks for another look at once, so the queue is drained before a frame is drawn;
        // 3 ends the run, and any other result lets the frame go ahead.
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

// Draws and presents one frame; false while the device is lost, or was reset
// just now.
bool RenderFrame(zelcore::CRenderSystem& render, CDemoScene& scene, double seconds, bool showText)
{
    if (render.TestCooperativeLevel() != zelcore::ZEL_OK) {
        // The pause keeps the loop from spinning at full processor speed while the device is
        // unavailable.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return false;
    }
    render.Begin();
    scene.Draw(static_cast<float>(seconds), showText);
    render.End();
    return true;
}

} // namespace

int RunFrames(zelcore::CCore& core, CDemoScene& scene, const SDemoOptions& options)
{
    // All three pointers are dereferenced unchecked, so the core must already have its window,
    // render system and input system.
    zelcore::CWindowSystem& window = *core.GetWindow();
    zelcore::CRenderSystem& render = *core.GetRender();
    zelcore::CInputSystem& input = *core.GetInput();
    zelcore::CTimer timer;
    timer.ZeroTimer();
    CFrameReport report;
    CDemoControls controls;
    double lastFrame = 0.0;
    int presented = 0;
    // Starting at zero means a device that is lost before the first frame gets the same time limit
    // as one lost later.
    double lastPresent = 0.0;
    bool lossForced = false;
    while (presented < options.m_Frames && PumpMessages(window)) {
        const double now = timer.GetAbsoluteTime();
        controls.Update(input, window.GetHWnd(), scene.Camera(), static_cast<float>(now - lastFrame));
        // Updated on every pass, drawn or not, so the controls get a short step after a long
        // device loss instead of the whole outage at once.
        lastFrame = now;
        if (RenderFrame(render, scene, now, controls.TextShown())) {
            ++presented;
            lastPresent = now;
            report.OnFrame(render.GetDevice(), now);
        } else if (now - lastPresent > kLostGiveUpSeconds) {
            ZEL_ERROR("Demo. The device stayed lost for %.0f seconds.", kLostGiveUpSeconds);
            break;
        }
        // The count stands still while the device is lost, so without lossForced this would match
        // again on each pass and force further losses. The default of -1 never matches, because
        // the count starts at 0.
        if (!lossForced && presented == options.m_LoseDeviceAt) {
            lossForced = true;
            ZEL_INFO("Demo. Forcing a device loss after frame %i.", presented);
            render.GetDevice()->SimulateDeviceLoss();
        }
    }
    // Reached on each way out of the loop: the frame limit, a closed window and a device given up
    // as lost.
    report.Flush(render.GetDevice(), timer.GetAbsoluteTime());
    return presented;
}

} // namespace zeldemo
