// SDL events becoming messages, posting, quitting and the event observers.
#include <algorithm>

#include "WindowFixture.h"

using MessageQueue = WindowFixture;

namespace {

// Feeds SDL events, posted messages and direct sends to windows, then checks the messages taken
// out, the key, cursor and focus state, and what the window procedure received. Most tests make a
// window, show it, push events and call Pump, because key state and messages are checked once the
// events have been processed. Find returns a pointer into the taken list, so it is valid only
// until that list is changed or replaced.
const MSG* Find(const std::vector<MSG>& taken, UINT message)
{
    auto it = std::find_if(taken.begin(), taken.end(), [message](const MSG& m) { return m.message == message; });
    return it == taken.end() ? nullptr : &*it;
}

} // namespace

TEST_F(MessageQueue, KeysBecomeKeyMessagesWithVirtualKeyAndScanCode)
{
    HWND hwnd = Make();
    ShowWindow(hwnd, SW_SHOW);
    PushKey(hwnd, SDL_SCANCODE_A, true);
    PushKey(hwnd, SDL_SCANCODE_A, true, true);
    PushKey(hwnd, SDL_SCANCODE_A, false);
    auto taken = Pump();
    ASSERT_EQ(MessagesOf(taken), (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP}));
    for (const MSG& m : taken) {
        EXPECT_EQ(m.hwnd, hwnd);
        EXPECT_EQ(m.wParam, static_cast<WPARAM>('A'));
        EXPECT_EQ((m.lParam >> 16) & 0xFF, 0x1E);
    }
    DWORD first = static_cast<DWORD>(taken[0].lParam), repeat = static_cast<DWORD>(taken[1].lParam),
          up = static_cast<DWORD>(taken[2].lParam);
    // Bit 30 says the key was already down and bit 31 that it is being released. A first press has
    // neither, a repeat has only bit 30, and a release has both.
    EXPECT_EQ(first & (3u << 30), 0u);
    EXPECT_EQ(repeat & (3u << 30), 1u << 30);
    EXPECT_EQ(up & (3u << 30), 3u << 30);
}

TEST_F(MessageQueue, KeyStateKeepsDownAndToggleBitsFromTheEvents)
{
    HWND hwnd = Make();
    ShowWindow(hwnd, SW_SHOW);
    // The toggle may start either way, so later checks compare against this value instead of a
    // fixed one.
    SHORT capsBefore = GetKeyState(VK_CAPITAL);
    PushKey(hwnd, SDL_SCANCODE_CAPSLOCK, true);
    PushKey(hwnd, SDL_SCANCODE_RSHIFT, true);
    Pump();
    EXPECT_NE(GetKeyState(VK_CAPITAL) & 0x8000, 0);
    EXPECT_NE((GetKeyState(VK_CAPITAL) & 1), (capsBefore & 1));
    // The right Shift event sets both the generic key and its own side, and leaves the left side
    // up.
    EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_NE(GetKeyState(VK_RSHIFT) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_LSHIFT) & 0x8000, 0);
    BYTE state[256];
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_EQ(state[VK_SHIFT] & 0x80, 0x80);

    PushKey(hwnd, SDL_SCANCODE_CAPSLOCK, false);
    PushKey(hwnd, SDL_SCANCODE_RSHIFT, false);
    auto taken = Pump();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 0x8000, 0);
    EXPECT_NE((GetKeyState(VK_CAPITAL) & 1), (capsBefore & 1)); // the toggle stays until the next press
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    // Shift messages carry the generic key.
    EXPECT_EQ(taken.back().wParam, static_cast<WPARAM>(VK_SHIFT));
    // A second press flips the toggle back to where it started.
    PushKey(hwnd, SDL_SCANCODE_CAPSLOCK, true);
    PushKey(hwnd, SDL_SCANCODE_CAPSLOCK, false);
    Pump();
    EXPECT_EQ((GetKeyState(VK_CAPITAL) & 1), (capsBefore & 1));
}

TEST_F(MessageQueue, AltMakesSystemKeysAndAltF4ClosesTheWindow)
{
    HWND hwnd = Make();
    ShowWindow(hwnd, SW_SHOW);
    PushKey(hwnd, SDL_SCANCODE_LALT, true);
    PushKey(hwnd, SDL_SCANCODE_F4, true);
    PushKey(hwnd, SDL_SCANCODE_F4, false);
    PushKey(hwnd, SDL_SCANCODE_LALT, false);
    auto taken = Pump();
    ASSERT_GE(taken.size(), 2u);
    EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_EQ(taken[0].wParam, static_cast<WPARAM>(VK_MENU));
    EXPECT_EQ(taken[1].message, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_EQ(taken[1].wParam, static_cast<WPARAM>(VK_F4));
    EXPECT_FALSE(IsWindow(hwnd));
    // The Alt release clears the down bit even though the window closes during the same pump.
    EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
}

TEST_F(MessageQueue, TextInputBecomesCharactersInUtf16Units)
{
    HWND hwnd = Make();
    ShowWindow(hwnd, SW_SHOW);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = IdOf(hwnd);
    SDL_strlcpy(e.text.text, "a\xC3\xA9\xF0\x9F\x98\x80", sizeof(e.text.text)); // a, e acute, U+1F600
    SDL_PushEvent(&e);
    auto taken = Pump();
    std::vector<WPARAM> chars;
    for (const MSG& m : taken)
        if (m.message == WM_CHAR) chars.push_back(m.wParam);
    // Seven bytes give four WM_CHAR messages, as the last character arrives as two surrogates in
    // order.
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 0xE9, 0xD83D, 0xDE00}));
}

TEST_F(MessageQueue, TranslateMessageMakesTheControlCharactersTextInputLacks)
{
    HWND hwnd = Make();
    ShowWindow(hwnd, SW_SHOW);
    PushKey(hwnd, SDL_SCANCODE_BACKSPACE, true);
    PushKey(hwnd, SDL_SCANCODE_BACKSPACE, false);
    PushKey(hwnd, SDL_SCANCODE_B, true);
    PushKey(hwnd, SDL_SCANCODE_B, false);
    auto taken = Pump();
    // Backspace gets a WM_CHAR of 0x08 between its down and up messages. B gets none, because
    // letters come from text input events, and making one here as well would type them twice.
    EXPECT_EQ(MessagesOf(taken), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP}));
    EXPECT_EQ(taken[1].wParam, 0x08u);
}

TEST_F(MessageQueue, MouseEventsBecomeMouseMessages)
{
    // A popup has no frame, so its client area starts at 100, 50 and screen positions are client
    // positions plus that origin.
    HWND hwnd = Make(WS_POPUP, 100, 50, 320, 240);
    ShowWindow(hwnd, SW_SHOW);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = IdOf(hwnd);
    e.motion.x = 30;
    e.motion.y = 40;
    SDL_PushEvent(&e);
    // SDL_Event is a union, so it is zeroed before each reuse to keep fields of the previous event
    // from leaking into the next.
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = IdOf(hwnd);
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    e.button.x = 31;
    e.button.y = 41;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    // This event is given no position. The expected screen point comes from the button press
    // before it: 100 + 31 = 131 and 50 + 41 = 91.
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = IdOf(hwnd);
    e.wheel.y = -2;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.windowID = IdOf(hwnd);
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_RELEASED;
    e.button.x = 31;
    e.button.y = 41;
    SDL_PushEvent(&e);
    auto taken = Pump();
    ASSERT_EQ(MessagesOf(taken), (std::vector<UINT>{WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_MOUSEWHEEL, WM_RBUTTONUP}));
    EXPECT_EQ(GET_X_LPARAM(taken[0].lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(taken[0].lParam), 40);
    EXPECT_EQ(taken[1].wParam & MK_RBUTTON, static_cast<WPARAM>(MK_RBUTTON));
    // One wheel step is 120, so -2 gives -240.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(taken[2].wParam), -240);
    // The wheel carries screen coordinates.
    EXPECT_EQ(GET_X_LPARAM(taken[2].lParam), 131);
    EXPECT_EQ(GET_Y_LPARAM(taken[2].lParam), 91);
    // The flags describe the state after the event, so the release no longer carries its own
    // button.
    EXPECT_EQ(taken[3].wParam & MK_RBUTTON, 0u);
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 131);
    EXPECT_EQ(p.y, 91);
    EXPECT_EQ(GetKeyState(VK_RBUTTON) & 0x8000, 0);
}

TEST_F(MessageQueue, ClosingEventClosesThroughTheDefaultProcedure)
{
    HWND hwnd = Make();
    ShowWindow(hwnd, SW_SHOW);
    PushWindowEvent(hwnd, SDL_WINDOWEVENT_CLOSE);
    // Emptied after creation and showing, so a WM_DESTROY found later must come from the close
    // event.
    received.clear();
    auto taken = Pump();
    ASSERT_NE(Find(taken, WM_CLOSE), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    auto destroyed = std::find_if(received.begin(), received.end(), [](auto& r) { return r.message == WM_DESTROY; });
    EXPECT_NE(destroyed, received.end());
}

TEST_F(MessageQueue, SizeAndFocusEventsBecomeMessagesAndMoveTheFocus)
{
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW, 0, 0, 208, 127);
    ShowWindow(hwnd, SW_SHOW);
    PushWindowEvent(hwnd, SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    PushWindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_LOST);
    auto taken = Pump();
    const MSG* size = Find(taken, WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->wParam, static_cast<WPARAM>(SIZE_RESTORED));
    // The low word holds the width and the high word the height.
    EXPECT_EQ(LOWORD(size->lParam), 640);
    EXPECT_EQ(HIWORD(size->lParam), 480);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_NE(Find(taken, WM_KILLFOCUS), nullptr);
    const MSG* app = Find(taken, WM_ACTIVATEAPP);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(GetFocus(), nullptr);

    PushWindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_GAINED);
    // Replacing the list ends the life of the size and app pointers taken from it above.
    taken = Pump();
    EXPECT_NE(Find(taken, WM_SETFOCUS), nullptr);
    EXPECT_EQ(GetFocus(), hwnd);
}

TEST_F(MessageQueue, SimulatedFocusChangesAtOnceAndObserversSeeIt)
{
    HWND hwnd = Make();
    ShowWindow(hwnd, SW_SHOW);
    // The lambda captures nothing, so it can reach this list only because it is static. A static
    // also survives repeated runs, hence the clear.
    static std::vector<Uint8> seen;
    seen.clear();
    auto observer = [](const SDL_Event& e, void*) {
        bool focus = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
        if (e.type == SDL_WINDOWEVENT && focus) seen.push_back(e.window.event);
    };
    zelplat::AddEventObserver(observer, nullptr);
    zelplat::SimulateFocus(hwnd, false);
    // Checked before any pump: the focus has to move within the call itself.
    EXPECT_EQ(GetFocus(), nullptr);
    auto messages = MessagesOf(Pump());
    // Exactly one, so the immediate change and the event processing do not each produce a message.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), static_cast<UINT>(WM_KILLFOCUS)), 1);
    zelplat::SimulateFocus(hwnd, true);
    EXPECT_EQ(GetFocus(), hwnd);
    Pump();
    zelplat::RemoveEventObserver(observer, nullptr);
    EXPECT_EQ(seen, (std::vector<Uint8>{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}));
}

TEST_F(MessageQueue, ObserversSeeEachEventBeforeItIsAMessage)
{
    HWND hwnd = Make();
    ShowWindow(hwnd, SW_SHOW);
    struct Log {
        int keyEvents = 0;
        // Starts as TRUE so that the final check fails if the observer never ran.
        BOOL queuedWhenSeen = TRUE;
    } log;
    auto observer = [](const SDL_Event& e, void* user) {
        auto* l = static_cast<Log*>(user);
        if (e.type != SDL_KEYDOWN) return;
        ++l->keyEvents;
        MSG m;
        // Looks into the queue from inside the observer without taking anything. FALSE shows that
        // the key message has not been queued yet.
        l->queuedWhenSeen = PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
    };
    zelplat::AddEventObserver(observer, &log);
    // Adding the same function and user pointer twice registers them once: one press raises the
    // count to 1, not 2.
    zelplat::AddEventObserver(observer, &log);
    PushKey(hwnd, SDL_SCANCODE_Q, true);
    PushKey(hwnd, SDL_SCANCODE_Q, false);
    Pump();
    // The observer holds a pointer to the local log, so it has to be removed before the test
    // returns. One removal is enough, as the unchanged count after the second press shows.
    zelplat::RemoveEventObserver(observer, &log);
    EXPECT_EQ(log.keyEvents, 1);
    EXPECT_FALSE(log.queuedWhenSeen);
    PushKey(hwnd, SDL_SCANCODE_Q, true);
    PushKey(hwnd, SDL_SCANCODE_Q, false);
    Pump();
    EXPECT_EQ(log.keyEvents, 1);
}

TEST_F(MessageQueue, QuitComesAfterTheWaitingMessagesAndEndsGetMessage)
{
    HWND hwnd = Make();
    // Posted first but delivered last: the order out is WM_USER, WM_APP, then WM_QUIT with exit
    // code 7.
    PostQuitMessage(7);
    PostMessageW(hwnd, WM_USER, 0, 0);
    PostMessageW(nullptr, WM_APP, 0, 0);
    MSG m;
    // PM_NOREMOVE leaves the message in place, so the GetMessageW below receives the same one
    // again.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
    ASSERT_NE(GetMessageW(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.hwnd, hwnd);
    ASSERT_NE(GetMessageW(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 7u);
    // Fetching WM_QUIT uses it up, so nothing is left to take.
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, FiltersSelectByWindowAndRange)
{
    HWND a = Make();
    HWND b = Make();
    PostMessageW(a, WM_USER + 1, 0, 0);
    PostMessageW(b, WM_USER + 2, 0, 0);
    PostMessageW(nullptr, WM_USER + 3, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
    // A window of -1 selects only messages posted to no window, so the older message for a is
    // passed over.
    ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 3));
    // Only WM_USER + 1 is still waiting, which lies just below this range. Both ends of a range
    // are inclusive, so the next call can name a single message.
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_USER + 2, WM_USER + 3, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
}

TEST_F(MessageQueue, SendCallsTheProcedureAndDispatchIgnoresThreadMessages)
{
    HWND hwnd = Make();
    received.clear();
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 5, 11, 22), 0);
    // No pump is needed, since a send runs the procedure before it returns.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].wParam, 11u);
    MSG thread{nullptr, WM_USER, 0, 0, 0, {0, 0}};
    // Without a window there is no procedure to call, so the result is 0 and the received count
    // stays at 1.
    EXPECT_EQ(DispatchMessageW(&thread), 0);
    EXPECT_EQ(received.size(), 1u);
}
