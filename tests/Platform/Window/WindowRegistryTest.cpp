// Windows and classes: frames and rectangles, showing and focus, destruction.
#include <algorithm>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Window/SystemMetrics.h"
#include "WindowFixture.h"

using WindowRegistry = WindowFixture;

// Exercises the window functions through the recording fixture and checks their results against
// the SDL window behind each handle. Most tests create a window, clear the recorded messages, make
// one call and then compare state, return values and message order. The rest cover class
// registration, desktop metrics, stock resources and the reuse of handles. The frame cases hold
// border thicknesses per side in a RECT, not a position.
struct FrameCase {
    DWORD style;
    RECT frame;
};

TEST_F(WindowRegistry, ClientAreaIsTheOuterSizeLessTheFrameOfTheStyle)
{
    const FrameCase cases[] = {
        {WS_SYSMENU | WS_MINIMIZEBOX, {3, 22, 3, 3}}, // overlapped: a caption and a fixed frame
        {WS_OVERLAPPEDWINDOW, {4, 23, 4, 4}},         // sizing frame
        {WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, {0, 0, 0, 0}},
        {WS_POPUP | WS_BORDER, {1, 1, 1, 1}},
    };
    for (const FrameCase& c : cases) {
        // Names the style in a failure, since every case runs the same checks.
        SCOPED_TRACE(c.style);
        HWND hwnd = Make(c.style, 100, 50, 320, 240);
        ASSERT_NE(hwnd, nullptr);
        RECT outer, client;
        ASSERT_TRUE(GetWindowRect(hwnd, &outer));
        ASSERT_TRUE(GetClientRect(hwnd, &client));
        EXPECT_EQ(outer.left, 100);
        EXPECT_EQ(outer.top, 50);
        EXPECT_EQ(outer.right, 420);
        EXPECT_EQ(outer.bottom, 290);
        // For the sizing frame this gives 320 - 4 - 4 = 312 by 240 - 23 - 4 = 213.
        int cw = 320 - c.frame.left - c.frame.right;
        int ch = 240 - c.frame.top - c.frame.bottom;
        EXPECT_EQ(client.right, cw);
        EXPECT_EQ(client.bottom, ch);
        int sw = 0, sh = 0;
        // The SDL window covers the client area alone; the frame exists only in the outer
        // rectangle.
        SDL_GetWindowSize(zelplat::SdlWindowOf(hwnd), &sw, &sh);
        EXPECT_EQ(sw, cw);
        EXPECT_EQ(sh, ch);

        // The way back: growing the client size by the frame must give the outer size again.
        RECT adjusted{0, 0, cw, ch};
        AdjustWindowRect(&adjusted, c.style, FALSE);
        EXPECT_EQ(adjusted.right - adjusted.left, 320);
        EXPECT_EQ(adjusted.bottom - adjusted.top, 240);

        // The client origin lies inside the frame, so the sizing frame puts it at 104, 73 on the
        // screen.
        POINT p{0, 0};
        ClientToScreen(hwnd, &p);
        EXPECT_EQ(p.x, 100 + c.frame.left);
        EXPECT_EQ(p.y, 50 + c.frame.top);
        ScreenToClient(hwnd, &p);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 0);
        DestroyWindow(hwnd);
    }
}

TEST_F(WindowRegistry, CreationSendsCreateAndTheWindowStaysHiddenUntilShown)
{
    HWND hwnd = Make();
    ASSERT_NE(hwnd, nullptr);
    ASSERT_FALSE(received.empty());
    // WM_CREATE is the very first message the procedure sees; nothing is sent ahead of it.
    EXPECT_EQ(received.front().message, static_cast<UINT>(WM_CREATE));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_TRUE(SDL_GetWindowFlags(zelplat::SdlWindowOf(hwnd)) & SDL_WINDOW_HIDDEN);
    EXPECT_EQ(GetFocus(), nullptr);

    // The result tells whether the window was visible before, not whether the call worked.
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_FALSE(SDL_GetWindowFlags(zelplat::SdlWindowOf(hwnd)) & SDL_WINDOW_HIDDEN);
    EXPECT_EQ(GetFocus(), hwnd);
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_TRUE(UpdateWindow(hwnd));
}

TEST_F(WindowRegistry, ShowingGivesTheFocusWithActivationMessagesInOrder)
{
    HWND hwnd = Make();
    received.clear();
    ShowWindow(hwnd, SW_SHOW);
    std::vector<UINT> got;
    for (auto& r : received)
        got.push_back(r.message);
    EXPECT_EQ(got, (std::vector<UINT>{WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS}));
    // These positions follow from the order just compared: WM_ACTIVATEAPP second, WM_ACTIVATE
    // third.
    EXPECT_EQ(received[1].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(received[2].wParam, static_cast<WPARAM>(WA_ACTIVE));

    received.clear();
    ShowWindow(hwnd, SW_HIDE);
    EXPECT_EQ(GetFocus(), nullptr);
    got.clear();
    for (auto& r : received)
        got.push_back(r.message);
    // Hiding is not the showing order reversed: WM_ACTIVATE now precedes WM_ACTIVATEAPP, and the
    // focus message still comes last.
    EXPECT_EQ(got, (std::vector<UINT>{WM_SHOWWINDOW, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}));
}

TEST_F(WindowRegistry, ANoActivateShowLeavesTheFocusAlone)
{
    HWND first = Make();
    HWND second = Make();
    ShowWindow(first, SW_SHOW);
    ShowWindow(second, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(second));
    EXPECT_EQ(GetFocus(), first);
    // SetFocus returns the previous holder, which confirms that the show before it moved nothing.
    EXPECT_EQ(SetFocus(second), first);
    EXPECT_EQ(GetFocus(), second);
}

TEST_F(WindowRegistry, DestroyingSendsDestroyAndLeavesADeadHandle)
{
    HWND hwnd = Make();
    ShowWindow(hwnd, SW_SHOW);
    // Read while the window lives, because the handle leads to no SDL window afterwards.
    uint32_t id = IdOf(hwnd);
    // Left in the queue on purpose, to see below that destruction discards it.
    PostMessageW(hwnd, WM_USER, 1, 2);
    received.clear();

    ASSERT_TRUE(DestroyWindow(hwnd));
    auto destroyAt = std::find_if(received.begin(), received.end(), [](auto& r) { return r.message == WM_DESTROY; });
    ASSERT_NE(destroyAt, received.end());
    EXPECT_EQ(received.back().message, static_cast<UINT>(WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(zelplat::SdlWindowOf(hwnd), nullptr);
    EXPECT_EQ(zelplat::WindowFromSdlId(id), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    // A dead handle is refused by both calls instead of being acted on.
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
    // Its queued messages went with it.
    EXPECT_TRUE(Pump().empty());
}

TEST_F(WindowRegistry, ClassesAreFoundWithoutRegardToCaseAndCannotBeRegisteredTwice)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &Record;
    wc.lpszClassName = ZW("FIXTURE CLASS");
    // Differs from the fixture's class only in case, so it counts as a duplicate.
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    // With a new name, the missing procedure is the only reason left to refuse.
    wc.lpfnWndProc = nullptr;
    wc.lpszClassName = ZW("Other");
    EXPECT_EQ(RegisterClassExW(&wc), 0);

    EXPECT_EQ(CreateWindowExW(0, ZW("No such class"), ZW("x"), 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    HWND hwnd =
        CreateWindowExW(0, ZW("fixture CLASS"), ZW("x"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // Listed for TearDown in case the test ends early; once destroyed, the handle is skipped
    // there.
    made.push_back(hwnd);
    // A class with a live window stays registered.
    EXPECT_FALSE(UnregisterClassW(ZW("Fixture class"), nullptr));
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassW(ZW("Fixture class"), nullptr));
    EXPECT_FALSE(UnregisterClassW(ZW("Fixture class"), nullptr));
}

TEST_F(WindowRegistry, CreateAnsweredWithMinusOneFails)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        return m == WM_CREATE ? -1 : DefWindowProcW(h, m, w, l);
    };
    wc.lpszClassName = ZW("Refusing");
    ASSERT_NE(RegisterClassExW(&wc), 0);
    EXPECT_EQ(CreateWindowExW(0, ZW("Refusing"), ZW("x"), 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // Succeeds only because the refused window no longer counts as a live window of the class.
    EXPECT_TRUE(UnregisterClassW(ZW("Refusing"), nullptr));
}

TEST_F(WindowRegistry, SetWindowPosMovesAndResizesAndTellsTheWindow)
{
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    received.clear();
    // The outer size is the wanted client size plus the sizing frame: 400 + 4 + 4 = 408 and 300 +
    // 23 + 4 = 327. SWP_NOZORDER makes the HWND_TOP argument irrelevant.
    ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOP, 10, 20, 408, 327, SWP_NOZORDER));
    RECT outer, client;
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(outer.left, 10);
    EXPECT_EQ(outer.top, 20);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    auto size = std::find_if(received.begin(), received.end(), [](auto& r) { return r.message == WM_SIZE; });
    ASSERT_NE(size, received.end());
    // WM_SIZE carries the client size, width in the low word and height in the high word, not the
    // outer size that was passed in.
    EXPECT_EQ(LOWORD(size->lParam), 400);
    EXPECT_EQ(HIWORD(size->lParam), 300);
}

TEST_F(WindowRegistry, DesktopWindowAndMetricsFollowTheDesktopSize)
{
    zelplat::SetDesktopSizeOverride(1280, 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    RECT r;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &r));
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 1024);
    // The desktop is a valid handle with a rectangle and a device context, yet no SDL window
    // stands behind it.
    EXPECT_EQ(zelplat::SdlWindowOf(GetDesktopWindow()), nullptr);
    HDC dc = GetWindowDC(GetDesktopWindow());
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1280);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1024);
    EXPECT_EQ(ReleaseDC(GetDesktopWindow(), dc), 1);

    // Zero by zero ends the override, and the metrics follow the real display mode again.
    zelplat::SetDesktopSizeOverride(0, 0);
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), mode.w);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), mode.h);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CYBORDER), 1);
}

TEST_F(WindowRegistry, StockResourcesExistAndTheProcessHasNoneOfItsOwn)
{
    EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(LoadIconW(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)), nullptr);
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
    // The call returns a display counter that starts at 0. The second call restores it, so later
    // tests find the cursor as it was.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

TEST_F(WindowRegistry, ANewWindowNeverTakesTheHandleOfADestroyedOne)
{
    std::vector<HWND> destroyed;
    for (int i = 0; i < 16; ++i) {
        HWND hwnd = Make(WS_POPUP, 0, 0, 8, 8);
        ASSERT_NE(hwnd, nullptr);
        // Each window is gone before the next is made, the moment when a freed handle would most
        // readily be handed out again.
        EXPECT_EQ(std::find(destroyed.begin(), destroyed.end(), hwnd), destroyed.end());
        DestroyWindow(hwnd);
        destroyed.push_back(hwnd);
    }
    // Checked again at the end, since a later creation could have brought an early handle back to
    // life.
    for (HWND hwnd : destroyed)
        EXPECT_FALSE(IsWindow(hwnd));
}
