// zelview FILE [MODEL]: draws the static models of an engine model file under
// a light, with a camera that frames them, in a window whose title shows the
// frame rate and the last frame's draws and triangles. An animated model file
// plays its first animation, looped; Right or N plays the next one, Left or P
// the one before, and the title shows its name. Escape or closing the window
// leaves. With --screenshot PNG it draws without a display for --frames N
// frames (1 by default) and saves the last one; the animation time then steps
// a fixed 1/30 s a frame, so the same run gives the same picture.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "Core/Timer.h"
#include "FrameTitle.h"
#include "ModelScene.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/WindowApi.h"
#include "Render/RenderSystem/RenderSystem.h"
#include "ViewerOptions.h"
#include "Window/WindowSystem.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr D3DCOLOR kBackground = 0xFF303640;
// A device that stays lost this long (its window never comes back) ends the run.
constexpr double kLostGiveUpSeconds = 10.0;
constexpr float kScreenshotStep = 1.0f / 30.0f;

zelcore::CWindowSystem* g_Window = nullptr;
// Animations to move through the list, asked for by keys since the last frame.
int g_AnimationSteps = 0;

LRESULT ViewerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) PostQuitMessage(0);
    if (message == WM_KEYDOWN && (wParam == VK_RIGHT || wParam == 'N')) ++g_AnimationSteps;
    if (message == WM_KEYDOWN && (wParam == VK_LEFT || wParam == 'P')) --g_AnimationSteps;
    if (message == WM_DESTROY && g_Window != nullptr) g_Window->DestroyWnd();
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Dispatches what waits; false once the viewer is to leave.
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

// Presents one frame; false when the device is lost and nothing was drawn.
bool DrawFrame(zelcore::CRenderSystem& render, zelview::CModelScene& scene, bool& failed)
{
    if (render.TestCooperativeLevel() != zelcore::ZEL_OK) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return false;
    }
    render.SetColorClear(kBackground);
    if (render.Begin() != zelcore::ZEL_OK || render.Clear() != zelcore::ZEL_OK) {
        failed = true;
        return false;
    }
    failed = !scene.Draw();
    render.End();
    return !failed;
}

std::string TitleName(const std::string& file, zelview::CAnimationPlayer* player)
{
    const std::string name = std::filesystem::path(file).filename().string();
    if (player == nullptr || player->AnimationName().empty()) return name;
    return name + " [" + player->AnimationName() + "]";
}

// Switches the animation when keys asked for it, then moves its time on.
void Animate(zelview::CAnimationPlayer& player, zelview::CFrameTitle& title, const std::string& file, float seconds)
{
    if (g_AnimationSteps != 0) {
        player.Switch(g_AnimationSteps);
        g_AnimationSteps = 0;
        title.SetName(TitleName(file, &player));
    }
    player.Advance(seconds);
}

// The number of frames presented.
int RunFrames(zelcore::CWindowSystem& window, zelcore::CRenderSystem& render, zelview::CModelScene& scene,
              const zelview::SViewerOptions& options)
{
    zelcore::CTimer timer;
    timer.ZeroTimer();
    zelview::CFrameTitle title(TitleName(options.m_File, scene.Player()));
    int presented = 0;
    double lastPresent = 0.0, lastAnimated = 0.0;
    while ((options.m_Frames == 0 || presented < options.m_Frames) && PumpMessages(window)) {
        const double now = timer.GetAbsoluteTime();
        // The first frame shows the animation's start.
        if (scene.Player() != nullptr && presented > 0)
            Animate(*scene.Player(), title, options.m_File,
                    options.m_Screenshot.empty() ? static_cast<float>(now - lastAnimated) : kScreenshotStep);
        lastAnimated = now;
        bool failed = false;
        if (DrawFrame(render, scene, failed)) {
            ++presented;
            lastPresent = now;
            title.OnFrame(window.GetHWnd(), render.GetDevice(), timer.GetAbsoluteTime());
        } else if (failed) {
            std::fprintf(stderr, "zelview: a frame cannot be drawn\n");
            break;
        } else if (now - lastPresent > kLostGiveUpSeconds) {
            std::fprintf(stderr, "zelview: the device stayed lost for %.0f seconds\n", kLostGiveUpSeconds);
            break;
        }
    }
    title.Flush(window.GetHWnd(), render.GetDevice(), timer.GetAbsoluteTime());
    if (!title.Text().empty()) std::printf("%s\n", title.Text().c_str());
    return presented;
}

int View(zelcore::CWindowSystem& window, const zelview::SViewerOptions& options)
{
    zelcore::CRenderSystem render(nullptr);
    zelcore::SDevInitParams params;
    params.m_Width = kWidth;
    params.m_Height = kHeight;
    if (render.Init(window.GetHWnd(), params) != zelcore::ZEL_OK) {
        std::fprintf(stderr, "zelview: the device cannot be created\n");
        return 1;
    }
    zelview::CModelScene scene(render);
    if (!scene.Load(options.m_File, options.m_Model)) return 1;
    if (!scene.SetUp(render.GetWidth(), render.GetHeight())) {
        std::fprintf(stderr, "zelview: the camera and the light cannot be set\n");
        return 1;
    }
    const int frames = RunFrames(window, render, scene, options);
    if (options.m_Screenshot.empty()) return 0;
    if (frames == 0) {
        std::fprintf(stderr, "zelview: no frame was drawn\n");
        return 1;
    }
    if (FAILED(render.GetDevice()->SaveScreenshot(zelplat::Utf8ToWide(options.m_Screenshot).c_str()))) {
        std::fprintf(stderr, "zelview: %s cannot be written\n", options.m_Screenshot.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    zelview::SViewerOptions options;
    if (!zelview::ParseViewerOptions(argc, argv, options)) return 2;
    // A screenshot run needs no display; without one, windows live in memory.
    if (!options.m_Screenshot.empty() ||
        (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);

    // Stands in for the core object until it exists; the window system only keeps it.
    static int coreStandIn = 0;
    zelcore::CWindowSystem window(reinterpret_cast<zelcore::CCore*>(&coreStandIn));
    g_Window = &window;
    int fullScreen = 0;
    const zelplat::WString title = zelplat::Utf8ToWide("zelview - " + options.m_File);
    if (window.Init(ZW("zelview"), title.c_str(), 0, kWidth, kHeight, fullScreen, &ViewerWindowProc) !=
        zelcore::ZEL_OK) {
        std::fprintf(stderr, "zelview: the window cannot be opened\n");
        return 1;
    }
    const int result = View(window, options);
    g_Window = nullptr;
    return result;
}
