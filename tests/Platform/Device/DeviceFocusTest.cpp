// A full-screen device learns of its window's focus from the window layer,
// whatever moved the focus, before the window hears of it: a window
// procedure answering WM_ACTIVATE finds the device lost, and not reset once
// the window is active again.
#include "DeviceFixture.h"

#include "Platform/Window/WindowSimulation.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A window procedure asks the device for its state from within WM_ACTIVATE and notes the answer,
// which shows what the device knew at the moment the window was told. One test runs once for each
// way of taking the focus: it makes a full-screen device, takes the focus away, gives it back, and
// resets. g_Device and g_Seen are globals because the window procedure has no other way to reach
// them. g_Device must be null whenever no device lives, as the procedure calls through it.
IDirect3DDevice9* g_Device = nullptr;
// What TestCooperativeLevel said at each WM_ACTIVATE, in order.
std::vector<std::pair<WPARAM, HRESULT>> g_Seen;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the activation state. The high word tells whether the window is
    // minimized and is left out, so the Minimized case compares equal to the others.
    if (message == WM_ACTIVATE && g_Device)
        g_Seen.emplace_back(LOWORD(wParam), g_Device->TestCooperativeLevel());
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Peeking does more than empty the queue: it also lets the window layer take in SDL's events,
// which the SdlSaysSo case depends on.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

struct SFocusRoad {
    const char* name;
    // Takes the focus from window, which has it; other is a second window.
    std::function<void(HWND window, HWND other)> takeAway;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SFocusRoad. Without it a failure would print the parameter as raw bytes.
void PrintTo(const SFocusRoad& road, std::ostream* out)
{
    *out << road.name;
}

class DeviceFocusTest : public ::testing::TestWithParam<SFocusRoad> {};

}  // namespace

TEST_P(DeviceFocusTest, TheDeviceIsLostBeforeTheWindowHearsItLostTheFocus)
{
    static const bool registered = [] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = ZW("DeviceFocusTest");
        return RegisterClassExW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    const HWND window = CreateWindowExW(0, ZW("DeviceFocusTest"), ZW("focus"), WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                        nullptr, nullptr);
    const HWND other = CreateWindowExW(0, ZW("DeviceFocusTest"), ZW("other"), WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(other, nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = 640;
    params.BackBufferHeight = 480;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = FALSE;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                &g_Device),
              D3D_OK);
    // Starts from a known state with the focus on window. The activations seen on the way there
    // are thrown away.
    SetFocus(window);
    Pump();
    g_Seen.clear();

    GetParam().takeAway(window, other);
    Pump();
    ASSERT_FALSE(g_Seen.empty());
    // Both windows share the procedure, so other may add its own WM_ACTIVATE after this one. The
    // first entry is the window losing the focus, and by then the device must already answer that
    // it is lost.
    EXPECT_EQ(g_Seen.front(), std::make_pair(WPARAM(WA_INACTIVE), D3DERR_DEVICELOST));
    EXPECT_EQ(g_Device->TestCooperativeLevel(), D3DERR_DEVICELOST);

    g_Seen.clear();
    SetFocus(window);
    Pump();
    ASSERT_FALSE(g_Seen.empty());
    // Having the focus back is not enough to draw again: the answer moves from lost to not reset,
    // and stays there until Reset succeeds.
    EXPECT_EQ(g_Seen.back(), std::make_pair(WPARAM(WA_ACTIVE), D3DERR_DEVICENOTRESET));
    EXPECT_EQ(g_Device->Reset(&params), D3D_OK);
    EXPECT_EQ(g_Device->TestCooperativeLevel(), D3D_OK);

    EXPECT_EQ(g_Device->Release(), 0u);
    // Cleared before the windows go, since destroying them can send WM_ACTIVATE and the procedure
    // would call the released device.
    g_Device = nullptr;
    EXPECT_EQ(d3d->Release(), 0u);
    DestroyWindow(other);
    DestroyWindow(window);
    Pump();
}

// The last argument turns each name into part of the test's name, where GoogleTest takes just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryRoad, DeviceFocusTest,
    ::testing::Values(SFocusRoad{"SetFocusElsewhere", [](HWND, HWND other) { SetFocus(other); }},
                      SFocusRoad{"Hidden", [](HWND window, HWND) { ShowWindow(window, SW_HIDE); }},
                      SFocusRoad{"Minimized", [](HWND window, HWND) { ShowWindow(window, SW_MINIMIZE); }},
                      SFocusRoad{"TheUserLooksAway", [](HWND window, HWND) { zelplat::SimulateFocus(window, false); }},
                      SFocusRoad{"SdlSaysSo",
                                 [](HWND window, HWND) {
                                     // The event waits in SDL's queue until the test pumps.
                                     // SDL_PushEvent copies it, so a local is enough.
                                     SDL_Event event = {};
                                     event.type = SDL_WINDOWEVENT;
                                     event.window.windowID = SDL_GetWindowID(zelplat::SdlWindowOf(window));
                                     event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
                                     SDL_PushEvent(&event);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });
