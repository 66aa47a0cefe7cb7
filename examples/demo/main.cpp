// The demo game: makes the core object, opens the game window, the render
// system and the input devices through it, loads the skinned character the
// demo command converted, and draws it walking and turning under lights and
// translucent 2D panels with text, for a number of frames or until Escape
// closes the window, logging the frame rate and the device's statistics once a
// second; then saves "demo.png" and leaves.
#include <cstdio>
#include <cstdlib>

#include "Core/Core.h"
#include "Core/Report.h"
#include "DemoLoop.h"
#include "DemoOptions.h"
#include "DemoScene.h"
#include "Input/InputSystem.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Window/WindowApi.h"
#include "Render/RenderSystem/RenderSystem.h"
#include "Window/WindowSystem.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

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

int Fail(const char* message)
{
    std::fprintf(stderr, "zeldemo: %s (see demo_log.html)\n", message);
    return 1;
}

// The window, then the device and the input devices in it.
bool Start(zelcore::CCore& core, int& fullScreen)
{
    zelcore::CWindowSystem& window = *core.GetWindow();
    if (window.Init(ZW("ZEL demo"), ZW("ZEL demo"), 0, kWidth, kHeight, fullScreen, nullptr) != zelcore::ZEL_OK) {
        ZEL_ERROR("Demo. Init window.");
        return false;
    }
    zelcore::SDevInitParams params;
    params.m_FullScreen = fullScreen;
    params.m_Width = kWidth;
    params.m_Height = kHeight;
    if (core.GetRender()->Init(window.GetHWnd(), params) != zelcore::ZEL_OK) return false;
    // A game without input devices still runs: the input system reports why.
    core.GetInput()->Init(window.GetHWnd());
    return true;
}

int RunDemo(zelcore::CCore& core, const zeldemo::SDemoOptions& options)
{
    int fullScreen = 0;
    if (!Start(core, fullScreen)) return Fail("the window or the render system cannot start");
    zelcore::CRenderSystem& render = *core.GetRender();
    // The scene's meshes and font belong to the render system's managers: it
    // goes first.
    zeldemo::CDemoScene scene(render);
    if (!scene.Init(zelplat::Utf8ToWide(options.m_Model).c_str(), zelplat::Utf8ToWide(options.m_Animation)))
        return Fail("the scene cannot be built");
    const int frames = zeldemo::RunFrames(core, scene, options);
    ZEL_INFO("Demo. %i frames presented.", frames);
    if (frames == 0) return Fail("no frame was presented");
    if (FAILED(render.GetDevice()->SaveScreenshot(ZW("demo.png")))) return Fail("demo.png cannot be saved");
    ZEL_INFO("Demo. Screenshot saved to demo.png.");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    zeldemo::SDemoOptions options;
    if (!zeldemo::ParseDemoOptions(argc, argv, options)) return 2;
    ChooseHeadlessVideoWithoutDisplay();
    zelcore::CCore core;
    OpenLog();
    ZEL_INFO("Demo. Start.");
    const int result = RunDemo(core, options);
    ZEL_INFO("Demo. End.");
    return result;
}
