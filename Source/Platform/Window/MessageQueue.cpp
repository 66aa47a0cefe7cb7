// The message queue: SDL events read by the pump are shown to the observers,
// then become messages; posted messages join the same queue in order. WM_QUIT
// is a flag that turns into a message once nothing else waits, as on Windows.
#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "Platform/Input/InputEvents.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/WindowInternal.h"

namespace {

using zelplat::window::Delivery;

// Feeds a Windows-style message loop from SDL. PeekMessageW, and GetMessageW through it, first
// runs Pump, which drains SDL's events through Translate into g_queue, where PostMessageW appends
// as well. The first match is then handed to the caller, and DispatchMessageW passes it to the
// window procedure by way of SendMessageW, which can also be called directly to bypass the queue.
// The queue, the quit flag and the observer list are process-wide and have no lock, so all of this
// must run on one thread.
std::deque<MSG> g_queue;
bool g_quitPending = false;
int g_quitCode = 0;
std::vector<std::pair<zelplat::EventObserver, void*>> g_observers;

// Keys follow the layer's own focus, which can differ from the window SDL names; that window is
// only the fallback.
HWND KeyTarget(uint32_t sdlId)
{
    HWND focus = zelplat::window::Focus();
    return focus != nullptr ? focus : zelplat::WindowFromSdlId(sdlId);
}

// The reverse of KeyTarget: the window SDL names comes first, and the focus window only stands in
// when the id is unknown.
HWND MouseTarget(uint32_t sdlId)
{
    HWND w = zelplat::WindowFromSdlId(sdlId);
    return w != nullptr ? w : zelplat::window::Focus();
}

void TranslateKey(const SDL_KeyboardEvent& key)
{
    // Applied before the early return, so a key event is still recorded when no window can receive
    // its message.
    zelplat::window::KeyTranslation k = zelplat::window::ApplyKeyEvent(key);
    HWND target = KeyTarget(key.windowID);
    if (k.virtualKey == 0 || target == nullptr) return;
    bool down = key.state == SDL_PRESSED;
    UINT message = k.system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    zelplat::window::QueueMessage(target, message, k.virtualKey, k.lParam);
}

void TranslateText(const SDL_TextInputEvent& text)
{
    HWND target = KeyTarget(text.windowID);
    if (target == nullptr) return;
    zelplat::WString units = zelplat::Utf8ToWide(text.text);
    // One WM_CHAR per 16-bit unit, so a character that needs a surrogate pair arrives as two
    // messages in order. The lParam of 1 is a repeat count of one with no scan code.
    for (zelplat::wchar16 u : units)
        zelplat::window::QueueMessage(target, WM_CHAR, u, 1);
}

void TranslateMotion(const SDL_MouseMotionEvent& motion)
{
    HWND target = MouseTarget(motion.windowID);
    if (target == nullptr) return;
    // Must precede QueueMessage, because Make stamps the noted position into pt. With the client
    // origin at (100, 50) and motion (10, 20), pt becomes (110, 70) while lParam keeps the client
    // position (10, 20).
    zelplat::window::NoteCursor(target, motion.x, motion.y);
    zelplat::window::QueueMessage(target, WM_MOUSEMOVE, zelplat::window::MouseKeyFlags(),
                                  MAKELPARAM(motion.x, motion.y));
}

struct ButtonMessages {
    int virtualKey;
    UINT down;
    UINT up;
    // Zero for the left, right and middle buttons; TranslateButton takes non-zero as the sign that
    // the high word of wParam must name the button.
    WORD xButton;
};

// Leaves out untouched when it returns false, so the caller must not read it then.
bool ButtonOf(Uint8 button, ButtonMessages& out)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        out = {VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, 0};
        return true;
    case SDL_BUTTON_RIGHT:
        out = {VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, 0};
        return true;
    case SDL_BUTTON_MIDDLE:
        out = {VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, 0};
        return true;
    case SDL_BUTTON_X1:
        out = {VK_XBUTTON1, WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON1};
        return true;
    case SDL_BUTTON_X2:
        out = {VK_XBUTTON2, WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON2};
        return true;
    default:
        return false;
    }
}

void TranslateButton(const SDL_MouseButtonEvent& button)
{
    ButtonMessages m;
    if (!ButtonOf(button.button, m)) return;
    bool down = button.state == SDL_PRESSED;
    // Comes before the target check, so the button state is updated even without a window, and
    // before MouseKeyFlags, so the flags are read after this change.
    zelplat::window::ApplyMouseButton(m.virtualKey, down);
    HWND target = MouseTarget(button.windowID);
    if (target == nullptr) return;
    zelplat::window::NoteCursor(target, button.x, button.y);
    WPARAM flags = zelplat::window::MouseKeyFlags();
    // For the second extra button with flags 0x0040, this gives 0x00020040.
    WPARAM wParam = m.xButton != 0 ? MAKEWPARAM(flags, m.xButton) : flags;
    zelplat::window::QueueMessage(target, down ? m.down : m.up, wParam, MAKELPARAM(button.x, button.y));
}

// Wheel messages carry screen coordinates and go to the focus window.
void TranslateWheel(const SDL_MouseWheelEvent& wheel)
{
    HWND target = KeyTarget(wheel.windowID);
    if (target == nullptr) return;
    int sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    POINT p = zelplat::window::CursorPosition();
    WPARAM flags = zelplat::window::MouseKeyFlags();
    // The delta sits in the high word as a signed 16-bit value: one notch back is -120, stored as
    // 0xFF88, which GET_WHEEL_DELTA_WPARAM turns back into -120. An event that moves on both axes
    // queues two messages.
    if (wheel.y != 0)
        zelplat::window::QueueMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(flags, sign * wheel.y * WHEEL_DELTA),
                                      MAKELPARAM(p.x, p.y));
    if (wheel.x != 0)
        zelplat::window::QueueMessage(target, WM_MOUSEHWHEEL, MAKEWPARAM(flags, sign * wheel.x * WHEEL_DELTA),
                                      MAKELPARAM(p.x, p.y));
}

void TranslateWindowEvent(const SDL_WindowEvent& e)
{
    HWND w = zelplat::WindowFromSdlId(e.windowID);
    if (w == nullptr) return;
    using namespace zelplat::window;
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // Only a request: the window lives on until its procedure, or DefWindowProcW, destroys it.
        QueueMessage(w, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        ChangeFocus(w, Delivery::Post);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // If the focus has already moved to another window, a late loss event for the old one must
        // not clear it.
        if (Focus() == w) ChangeFocus(nullptr, Delivery::Post);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        NoteClientResized(w, e.data1, e.data2, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, Delivery::Post);
        break;
    case SDL_WINDOWEVENT_MOVED:
        NoteClientMoved(w, e.data1, e.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        NoteWindowState(w, true, false);
        NoteClientResized(w, 0, 0, SIZE_MINIMIZED, Delivery::Post);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    // These events carry no size, so the client rectangle is read back and reported with the new
    // state.
    case SDL_WINDOWEVENT_RESTORED: {
        bool maximized = e.event == SDL_WINDOWEVENT_MAXIMIZED;
        NoteWindowState(w, false, maximized);
        RECT client;
        GetClientRect(w, &client);
        NoteClientResized(w, client.right, client.bottom, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, Delivery::Post);
        break;
    }
    case SDL_WINDOWEVENT_SHOWN:
        w->visible = true;
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        w->visible = false;
        break;
    default:
        break;
    }
}

// SDL's quit request (a signal, or the last window closed) asks every window to close.
void TranslateQuit()
{
    for (HWND w : zelplat::window::Windows())
        zelplat::window::QueueMessage(w, WM_CLOSE, 0, 0);
}

void Translate(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(e.key);
        break;
    case SDL_TEXTINPUT:
        TranslateText(e.text);
        break;
    case SDL_MOUSEMOTION:
        TranslateMotion(e.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(e.button);
        break;
    case SDL_MOUSEWHEEL:
        TranslateWheel(e.wheel);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window);
        break;
    case SDL_QUIT:
        TranslateQuit();
        break;
    default:
        break;
    }
}

// Observers are called in the order they were added, before the event is translated. Because each
// event works on its own copy of the list, an observer removed during an event may still be called
// for that event, and one added then sees only later ones.
void Pump()
{
    // Without video no events are read, but PeekMessageW can still deliver posted messages.
    if (!zelplat::EnsureVideo()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e) == 1) {
        // A copy, so that an observer may remove itself while it is called.
        auto observers = g_observers;
        for (auto& [fn, user] : observers)
            fn(e, user);
        Translate(e);
        // After the translation, so that the input devices see the focus the
        // event left behind.
        zelplat::input::FeedEvent(e);
    }
}

// A null hwnd accepts every message, -1 only thread messages, and any other handle only its own.
// The range is inclusive: 0x0100 to 0x0109 lets WM_CHAR (0x0102) through. A minimum above the
// maximum matches nothing.
bool Matches(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (hwnd == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd != nullptr) return false;
    } else if (hwnd != nullptr && m.hwnd != hwnd) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
}

// Time and cursor position are taken when the message is made, not when it is delivered.
MSG Make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return MSG{hwnd, message, wParam, lParam, zelplat::window::MessageTime(), zelplat::window::CursorPosition()};
}

} // namespace

namespace zelplat {

void AddEventObserver(EventObserver fn, void* user)
{
    // Pump calls observers without a null check, so a null function must never enter the list.
    if (fn == nullptr) return;
    auto entry = std::make_pair(fn, user);
    // The function and user pointer together identify an entry: the same function may be
    // registered once for each user pointer, and removal needs the same pair.
    if (std::find(g_observers.begin(), g_observers.end(), entry) == g_observers.end()) g_observers.push_back(entry);
}

void RemoveEventObserver(EventObserver fn, void* user)
{
    std::erase(g_observers, std::make_pair(fn, user));
}

namespace window {

// Does not check the handle or merge messages; PostMessageW does the liveness check for outside
// callers.
void QueueMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_queue.push_back(Make(hwnd, message, wParam, lParam));
}

void PurgeMessagesOf(HWND hwnd)
{
    // A null handle here would drop the thread messages.
    std::erase_if(g_queue, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
}

DWORD MessageTime()
{
    // A 32-bit millisecond count that wraps after about 49 days, so compare times by unsigned
    // subtraction.
    return SDL_GetTicks();
}

} // namespace window
} // namespace zelplat

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove)
{
    if (msg == nullptr) return FALSE;
    Pump();
    auto it = std::find_if(g_queue.begin(), g_queue.end(),
                           [&](const MSG& m) { return Matches(m, hwnd, filterMin, filterMax); });
    if (it != g_queue.end()) {
        *msg = *it;
        // Without PM_REMOVE the message stays, and the next matching call finds it again.
        if (remove & PM_REMOVE) g_queue.erase(it);
        return TRUE;
    }
    // Reached when nothing matches the filters, even if other messages wait; the quit message
    // itself is not filtered.
    if (!g_quitPending) return FALSE;
    *msg = Make(nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0);
    if (remove & PM_REMOVE) g_quitPending = false;
    return TRUE;
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (msg == nullptr) return -1;
    // The null event pointer leaves the SDL event in place for Pump to read. The 50 ms limit makes
    // the loop look at the queue again even if SDL stays silent.
    while (!PeekMessageW(msg, hwnd, filterMin, filterMax, PM_REMOVE))
        SDL_WaitEventTimeout(nullptr, 50);
    return msg->message != WM_QUIT;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    // Printable characters arrive as SDL text input; control characters do
    // not, so they are made here from the key, as Windows makes all of them.
    BYTE state[256];
    GetKeyboardState(state);
    WCHAR c[2] = {0, 0};
    UINT vk = static_cast<UINT>(msg->wParam);
    // Only control characters pass, such as 0x0D for Enter; a letter is skipped, since
    // TranslateText already queues it and it would otherwise arrive twice.
    if (ToUnicode(vk, HIWORD(msg->lParam) & 0xFF, state, c, 2, 0) == 1 && (c[0] < 0x20 || c[0] == 0x7F)) {
        UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
        // Goes to the front so that the character follows its key message directly, ahead of input
        // already queued.
        g_queue.push_front(Make(msg->hwnd, message, c[0], msg->lParam));
    }
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (msg == nullptr) return 0;
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The liveness test must come first, as hwnd->proc may only be read from a live window. It
    // also covers a window destroyed after its message was taken from the queue.
    if (!zelplat::IsLiveWindow(hwnd) || hwnd->proc == nullptr) return 0;
    return hwnd->proc(hwnd, message, wParam, lParam);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc != nullptr ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam says that Alt was held. WM_CLOSE is sent rather than the window
        // destroyed here, so the window's own procedure can refuse.
        if (wParam == VK_F4 && (static_cast<DWORD>(lParam) & (1u << 29))) SendMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

void PostQuitMessage(int exitCode)
{
    g_quitPending = true;
    // A second call before the quit is delivered replaces the exit code; still only one WM_QUIT
    // results.
    g_quitCode = exitCode;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd != nullptr && !zelplat::IsLiveWindow(hwnd)) return FALSE;
    zelplat::window::QueueMessage(hwnd, message, wParam, lParam);
    return TRUE;
}

DWORD GetMessageTime()
{
    return zelplat::window::MessageTime();
}
