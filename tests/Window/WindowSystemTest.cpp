// The game window: placement on a known screen, the pump's four answers, and
// which ways of losing the window end the message loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Debug/DebugOutput.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Window/SystemMetrics.h"
#include "Platform/Window/WindowSimulation.h"
#include "Window/WindowSystem.h"

using zelcore::CWindowSystem;

namespace {

// A window procedure gets no pointer to the test, so OwnProc counts in a global. The count
// outlives a test, and whoever checks it sets it to 0 first.
int g_ownProcDestroys = 0;

// Stands for a procedure supplied by a game. It leaves the close to the default handling, which
// destroys the window, and it posts no quit of its own on WM_DESTROY.
LRESULT OwnProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) ++g_ownProcDestroys;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Each test starts on a pinned 1280 by 1024 desktop with an empty message queue and its own list
// of debug reports. Desktop size, hook and queue outlive a test, so TearDown has to put them back.
class WindowSystem : public ::testing::Test {
  protected:
    void SetUp() override
    {
        zelplat::SetDesktopSizeOverride(1280, 1024);
        zelplat::SetDebugOutputEnabled(false);
        // The hook takes a plain function, so the lambda captures nothing and reaches the
        // fixture's list through the user pointer.
        zelplat::SetDebugOutputHook(
            [](const zelplat::wchar16* text, void* user) {
                static_cast<std::vector<std::string>*>(user)->push_back(zelplat::WideToUtf8(text));
            },
            &reports);
        Drain();
    }

    // The order matters: the window system goes first because its destructor can still report and
    // post a quit. Drain then takes that quit out of the queue before the next test, and the hook
    // is cleared while the list it writes to still exists.
    void TearDown() override
    {
        system.reset();
        Drain();
        zelplat::SetDebugOutputHook(nullptr, nullptr);
        zelplat::SetDesktopSizeOverride(0, 0);
    }

    // Messages are removed without being dispatched. PeekMessageW returns true for WM_QUIT as
    // well, unlike GetMessageW, so the loop takes out a quit like any other message.
    static void Drain()
    {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // The core is the address of an int: not null, but with no core behind it. A test that makes
    // the window system use its core would need a real one.
    CWindowSystem& Make()
    {
        system = std::make_unique<CWindowSystem>(reinterpret_cast<zelcore::CCore*>(&coreStandIn));
        return *system;
    }

    // Needs Make first. fullScreen goes in as the request and comes back as the mode chosen, so
    // callers set it again before each call.
    zelcore::ZELRESULT Init(int width, int height, int& fullScreen, WNDPROC proc = nullptr)
    {
        return system->Init(ZW("Game class"), ZW("Game title"), 0, width, height, fullScreen, proc);
    }

    bool Reported(const std::string& text) const
    {
        for (const std::string& r : reports)
            if (r.find(text) != std::string::npos) return true;
        return false;
    }

    // Pumps until the pump stops dispatching; returns its last answer.
    int PumpUntilIdle()
    {
        // The answer 1 means that a message was handled and more may wait. The cap of 1000 turns a
        // pump that never settles into a failed expectation instead of a hanging test.
        int answer = 1;
        for (int i = 0; i < 1000 && answer == 1; ++i)
            answer = system->PeekMessageWindow();
        return answer;
    }

    int coreStandIn = 0;
    std::unique_ptr<CWindowSystem> system;
    // Declared after system, so it would be destroyed before it; TearDown's explicit reset keeps
    // late reports from reaching a dead list.
    std::vector<std::string> reports;
};

} // namespace

TEST_F(WindowSystem, ANullCoreIsReported)
{
    CWindowSystem s(nullptr);
    EXPECT_TRUE(Reported("Null memmory core!!! Window system"));
}

struct PlacementCase {
    int width, height;
    RECT rect;
};

TEST_F(WindowSystem, AFramedWindowIsCentredWithTheClassicMetrics)
{
    // The rectangles are left, top, right, bottom. The frame adds 6 across and 25 down: 800 by 600
    // becomes 806 by 625, so left is (1280 - 806) / 2 = 237 and top is (1024 - 625) / 2 = 199, the
    // half dropped.
    const PlacementCase cases[] = {
        {800, 600, {237, 199, 1043, 824}},
        {801, 601, {237, 199, 1043, 824}}, // halves truncate: the client is rounded down to even
        {1024, 768, {125, 115, 1155, 908}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.width);
        Make();
        int fullScreen = 0;
        ASSERT_EQ(Init(c.width, c.height, fullScreen), zelcore::ZEL_OK);
        EXPECT_EQ(fullScreen, 0);
        RECT r = system->GetWindowRect();
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
        RECT client = system->GetClientRect();
        EXPECT_EQ(client.right, c.width / 2 * 2);
        EXPECT_EQ(client.bottom, c.height / 2 * 2);
        EXPECT_TRUE(IsWindowVisible(system->GetHWnd()));
        EXPECT_EQ(GetFocus(), system->GetHWnd());
        // Destroyed before the next round makes its own window, and its quit drained, so that no
        // case sees the leftovers of the one before.
        system.reset();
        Drain();
    }
}

TEST_F(WindowSystem, AWindowedRequestLargerThanTheScreenBecomesFullScreen)
{
    Make();
    int fullScreen = 0;
    // The width alone decides here: 1275 reaches the limit across while 900 stays under the one
    // down. The window reports the size asked for, yet its rectangle covers the whole desktop.
    ASSERT_EQ(Init(1275, 900, fullScreen), zelcore::ZEL_OK);
    EXPECT_EQ(fullScreen, 1);
    EXPECT_EQ(system->IsFullScreen(), 1);
    EXPECT_EQ(system->GetWindowWidth(), 1275);
    EXPECT_EQ(system->GetWindowHeight(), 900);
    RECT r = system->GetWindowRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 1024);
    // The full-screen style has no frame: the client is the whole screen.
    RECT client = system->GetClientRect();
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 1024);
}

TEST_F(WindowSystem, IsModeFullScreenTestsTheDesktopSize)
{
    // Reaching either limit is enough. On this desktop they are 1275 across and 1000 down, and
    // each is tested from both sides.
    struct {
        int width, height, expected;
    } cases[] = {{1274, 999, 0}, {1275, 999, 1}, {1274, 1000, 1}, {640, 480, 0}};
    Make();
    for (auto& c : cases)
        EXPECT_EQ(system->IsModeFullScreen(c.width, c.height), c.expected) << c.width;
    // The same 640 by 480 that answered 0 on the larger desktop counts as full screen once the
    // desktop has shrunk to it and UpdateSizeDesktop has run.
    zelplat::SetDesktopSizeOverride(640, 480);
    system->UpdateSizeDesktop();
    EXPECT_EQ(system->IsModeFullScreen(640, 480), 1);
}

TEST_F(WindowSystem, ThePumpAnswersZeroOneAndTwo)
{
    Make();
    int fullScreen = 0;
    ASSERT_EQ(Init(640, 480, fullScreen, &OwnProc), zelcore::ZEL_OK);
    // Clears what creating the window queued, so the next answer of 1 can only come from the
    // WM_USER posted below.
    EXPECT_EQ(PumpUntilIdle(), 0);
    PostMessageW(system->GetHWnd(), WM_USER, 0, 0);
    EXPECT_EQ(system->PeekMessageWindow(), 1);
    EXPECT_EQ(system->PeekMessageWindow(), 0);
    zelplat::SimulateFocus(system->GetHWnd(), false);
    EXPECT_EQ(PumpUntilIdle(), 2);
    // The answer 2 is a state and not an event: it repeats for as long as the window lacks the
    // focus.
    EXPECT_EQ(system->PeekMessageWindow(), 2);
}

TEST_F(WindowSystem, TheUserClosingTheWindowEndsTheLoop)
{
    Make();
    int fullScreen = 0;
    ASSERT_EQ(Init(640, 480, fullScreen), zelcore::ZEL_OK);
    HWND hwnd = system->GetHWnd();
    zelplat::SimulateClose(hwnd);
    // With the built-in procedure, closing destroys the window and posts the quit, which the pump
    // answers with 3.
    EXPECT_EQ(PumpUntilIdle(), 3);
    EXPECT_TRUE(Reported("PeekMessageWindow. Get message"));
    EXPECT_EQ(system->GetHWnd(), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(system->IsDelete(), 1);
    // The quit came once; the destructor posts no second one.
    system.reset();
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowSystem, DestroyWindowAndReInitDoNotEndTheLoop)
{
    Make();
    int fullScreen = 0;
    ASSERT_EQ(Init(640, 480, fullScreen), zelcore::ZEL_OK);
    HWND first = system->GetHWnd();
    fullScreen = 1;
    // ReInit replaces the window, so the old handle is dead afterwards and the new one must be
    // fetched again. A full screen asked for outright takes the requested 800 by 600, not the
    // desktop's size.
    ASSERT_EQ(system->ReInit(800, 600, fullScreen), zelcore::ZEL_OK);
    EXPECT_EQ(fullScreen, 1);
    EXPECT_FALSE(IsWindow(first));
    ASSERT_NE(system->GetHWnd(), nullptr);
    RECT r = system->GetWindowRect();
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);
    // An answer of 3 here would mean that destroying the first window had left a quit in the
    // queue.
    EXPECT_EQ(PumpUntilIdle(), 0);

    EXPECT_EQ(system->DestroyWindow(), zelcore::ZEL_OK);
    EXPECT_EQ(system->GetHWnd(), nullptr);
    EXPECT_EQ(system->IsDelete(), 1);
    // Destroying again without a window still succeeds. The pump then answers 2, as for a window
    // without the focus, and not 3.
    EXPECT_EQ(system->DestroyWindow(), zelcore::ZEL_OK);
    EXPECT_EQ(PumpUntilIdle(), 2);
    EXPECT_FALSE(Reported("ERROR"));
}

TEST_F(WindowSystem, AGamesOwnProcedureEndsTheLoopOnlyThroughDestroyWnd)
{
    Make();
    int fullScreen = 0;
    g_ownProcDestroys = 0;
    ASSERT_EQ(Init(640, 480, fullScreen, &OwnProc), zelcore::ZEL_OK);
    zelplat::SimulateClose(system->GetHWnd());
    // OwnProc posts no quit, so the window is gone but the loop goes on. DestroyWnd must still end
    // it, although no window is left to destroy.
    EXPECT_EQ(PumpUntilIdle(), 2);
    EXPECT_EQ(g_ownProcDestroys, 1);
    system->DestroyWnd();
    EXPECT_EQ(system->GetHWnd(), nullptr);
    EXPECT_EQ(PumpUntilIdle(), 3);
}

TEST_F(WindowSystem, ASecondInitFailsToRegisterTheClassAndSaysSo)
{
    Make();
    int fullScreen = 0;
    ASSERT_EQ(Init(640, 480, fullScreen), zelcore::ZEL_OK);
    HWND first = system->GetHWnd();
    fullScreen = 0;
    // The class is registered under a fixed name, not the "Game class" passed in, so a second
    // registration fails while the first holds. The failure must leave the first window and its
    // handle in place.
    EXPECT_EQ(Init(320, 240, fullScreen), zelcore::ZEL_FAIL);
    EXPECT_TRUE(Reported("InitializeClassex. Register class window ZEL Class name"));
    EXPECT_TRUE(Reported("Init. Init class window Game class"));
    EXPECT_EQ(system->GetHWnd(), first);
}

TEST_F(WindowSystem, TheDestructorPostsTheQuitNotYetPosted)
{
    Make();
    int fullScreen = 0;
    ASSERT_EQ(Init(640, 480, fullScreen), zelcore::ZEL_OK);
    HWND hwnd = system->GetHWnd();
    system.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    // Unregistering fails because the destructor has already done it; a class left registered
    // would make the next Init fail.
    EXPECT_FALSE(UnregisterClassW(ZW("ZEL Class name"), nullptr));
    MSG m{};
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

// No Init here: the metrics are available before there is a window, while the handle is null and
// the rectangle is zero.
TEST_F(WindowSystem, MetricsComeFromThePlatform)
{
    Make();
    EXPECT_EQ(system->GetTitleSizeY(), 19);
    EXPECT_EQ(system->GetEdgeSizeX(), 2);
    EXPECT_EQ(system->GetEdgeSizeY(), 2);
    EXPECT_EQ(system->GetHWnd(), nullptr);
    RECT r = system->GetWindowRect();
    EXPECT_EQ(r.right, 0);
}
