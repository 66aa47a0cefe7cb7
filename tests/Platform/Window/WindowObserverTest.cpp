// Observers of a window's focus and end: told once per change, whatever moved
// the focus, before the window's own messages, and of the end while the SDL
// window still exists.
#include <string>
#include <utility>
#include <vector>

#include "Platform/Window/WindowSimulation.h"
#include "WindowFixture.h"

namespace {

using zelplat::EWindowChange;

// Checks when observers are called in relation to the messages the window procedure receives.
// Observe notes how many messages `received` held at each change, and IndexOf gives the position
// of a chosen message in that same list. Equal numbers mean the observer was told just before that
// message. The comparison holds only if `received` is not cleared between the two readings.
struct Seen {
    HWND hwnd;
    EWindowChange change;
    // Messages the window procedure had received by then.
    size_t messagesBefore;
    bool sdlWindowAlive;
};

class WindowObserverTest : public WindowFixture {
  protected:
    static inline std::vector<Seen> seen;

    static void Observe(HWND hwnd, EWindowChange change, void*)
    {
        seen.push_back({hwnd, change, received.size(), zelplat::SdlWindowOf(hwnd) != nullptr});
    }

    void SetUp() override
    {
        WindowFixture::SetUp();
        seen.clear();
        zelplat::AddWindowObserver(&Observe, nullptr);
        // A second entry for the same pair would double the counts the tests expect.
        zelplat::AddWindowObserver(&Observe, nullptr); // once only
    }

    void TearDown() override
    {
        // Removed first, so the windows destroyed by the base class are no longer observed.
        zelplat::RemoveWindowObserver(&Observe, nullptr);
        WindowFixture::TearDown();
    }

    static size_t IndexOf(HWND hwnd, UINT message)
    {
        for (size_t i = 0; i < received.size(); ++i)
            if (received[i].hwnd == hwnd && received[i].message == message) return i;
        // A missing message gives the list's size, one past the last valid index.
        return received.size();
    }
};

} // namespace

TEST_F(WindowObserverTest, FocusChangesAreToldBeforeTheActivationMessagesWhateverMovedTheFocus)
{
    HWND a = Make(), b = Make();
    SetFocus(a);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hwnd, a);
    EXPECT_EQ(seen[0].change, EWindowChange::FocusGained);
    // No window had the focus before, so the application becomes active and WM_ACTIVATEAPP comes
    // first. Between two windows of the same application, as below, WM_ACTIVATE is the first.
    EXPECT_EQ(seen[0].messagesBefore, IndexOf(a, WM_ACTIVATEAPP));

    received.clear();
    seen.clear();
    SetFocus(b);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].hwnd, a);
    EXPECT_EQ(seen[0].change, EWindowChange::FocusLost);
    EXPECT_EQ(seen[0].messagesBefore, IndexOf(a, WM_ACTIVATE));
    EXPECT_EQ(seen[1].hwnd, b);
    EXPECT_EQ(seen[1].change, EWindowChange::FocusGained);
    EXPECT_EQ(seen[1].messagesBefore, IndexOf(b, WM_ACTIVATE));

    // A focus change SDL reports is told as the pump reads it, once.
    seen.clear();
    zelplat::SimulateFocus(b, false);
    Drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].change, EWindowChange::FocusLost);
}

TEST_F(WindowObserverTest, TheEndIsToldAfterWmNcDestroyWhileTheSdlWindowStillExists)
{
    HWND a = Make();
    SetFocus(a);
    received.clear();
    seen.clear();
    DestroyWindow(a);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].change, EWindowChange::FocusLost);
    EXPECT_EQ(seen[1].change, EWindowChange::Destroyed);
    // With WM_NCDESTROY at index n, n + 1 messages have arrived once it is recorded, so the
    // observer is told right after it.
    EXPECT_EQ(seen[1].messagesBefore, IndexOf(a, WM_NCDESTROY) + 1);
    EXPECT_TRUE(seen[1].sdlWindowAlive);
    EXPECT_EQ(zelplat::SdlWindowOf(a), nullptr);
}

TEST_F(WindowObserverTest, AnObserverRemovedDuringACallIsNotCalled)
{
    static int laterCalls = 0;
    // Lambdas without captures can only reach a static counter; the reset keeps repeated runs
    // independent.
    laterCalls = 0;
    auto later = [](HWND, EWindowChange, void*) { ++laterCalls; };
    // The observer to remove travels in the user pointer, as a plain function pointer can carry no
    // state.
    auto remover = [](HWND, EWindowChange, void* user) {
        zelplat::RemoveWindowObserver(reinterpret_cast<zelplat::WindowObserver>(user), nullptr);
    };
    zelplat::WindowObserver laterFn = later;
    // Registered ahead of the other, so that it runs first and removes an observer whose turn in
    // the same round is still to come.
    zelplat::AddWindowObserver(remover, reinterpret_cast<void*>(laterFn));
    zelplat::AddWindowObserver(laterFn, nullptr);
    SetFocus(Make());
    EXPECT_EQ(laterCalls, 0);
    // Removal needs the same function and user pointer that were given when adding.
    zelplat::RemoveWindowObserver(remover, reinterpret_cast<void*>(laterFn));
}
