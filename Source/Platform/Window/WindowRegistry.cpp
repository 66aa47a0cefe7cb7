// Window classes and windows: each window is a record around an SDL window whose
// size is the client area; the outer rectangle adds the frame its style implies.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/Text/WideConvert.h"
#include "Platform/Window/SystemMetrics.h"
#include "Platform/Window/WindowInternal.h"

namespace {

using zelplat::WString;
using zelplat::window::Delivery;

// The name is kept folded by FoldCase, so that a lookup folds the name it is given once and then
// compares plainly. The two text pointers in wc are null, since RegisterClassExW clears them in
// its copy.
struct WindowClass {
    WString name;
    WNDCLASSEXW wc;
    ATOM atom;
};

std::vector<WindowClass> g_classes;
// Atoms count up from 0xC000 and an unregistered class does not give its number back. They stay
// within 16 bits, which is what lets FindClass tell an atom from a pointer to a name.
ATOM g_nextAtom = 0xC000;
// Live windows in creation order, the desktop left out. The pointers own their records until
// DestroyWindow hands them over to g_destroyed.
std::vector<HWND> g_windows;
// Destroyed records are kept, so that a new window never takes the address of
// a destroyed one and a stale handle stays dead.
std::vector<std::unique_ptr<HWND__>> g_destroyed;
// The address of this record is the desktop's handle. Its sdlWindow stays null, so LiveSdl refuses
// it, and with it every call that needs a real SDL window.
HWND__ g_desktop;
// Stands for focus, active window and foreground window alike; null when no window of the process
// has the focus. Only ChangeFocus writes it.
HWND g_focus = nullptr;
std::vector<std::pair<zelplat::WindowObserver, void*>> g_windowObservers;

// Folds A to Z only; letters outside ASCII must match exactly.
WString FoldCase(LPCWSTR s)
{
    WString out = zelplat::ToWString(s);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<zelplat::wchar16>(c + 32);
    }
    return out;
}

// Class names compare without regard to case; an atom may stand for the name.
WindowClass* FindClass(LPCWSTR name)
{
    // The returned pointer points into g_classes and is good only until a class is registered or
    // unregistered. CreateWindowExW therefore takes what it needs from it before WM_CREATE lets
    // foreign code run.
    if (name == nullptr) return nullptr;
    if (IS_INTRESOURCE(name)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        for (auto& c : g_classes) {
            if (c.atom == atom) return &c;
        }
        return nullptr;
    }
    WString folded = FoldCase(name);
    for (auto& c : g_classes) {
        if (c.name == folded) return &c;
    }
    return nullptr;
}

// Looks the handle up by its address and never reads through it, so a stale or made-up handle is
// simply not found.
HWND__* Live(HWND hwnd)
{
    if (hwnd == nullptr) return nullptr;
    if (hwnd == &g_desktop) return &g_desktop;
    return std::find(g_windows.begin(), g_windows.end(), hwnd) != g_windows.end() ? hwnd : nullptr;
}

// Like Live, but null for the desktop too. Functions that touch the SDL window or the frame of a
// window start here.
HWND__* LiveSdl(HWND hwnd)
{
    HWND__* w = Live(hwnd);
    return (w != nullptr && w->sdlWindow != nullptr) ? w : nullptr;
}

// Derived from the outer rectangle each time, as the client size is not stored. An outer width of
// 100 with sides of 3 gives 94; a window narrower than its frame gives 0, not a negative width.
int ClientWidth(const HWND__* w)
{
    RECT f = zelplat::FrameOf(w->style);
    return std::max<LONG>(0, (w->outer.right - w->outer.left) - f.left - f.right);
}

int ClientHeight(const HWND__* w)
{
    RECT f = zelplat::FrameOf(w->style);
    return std::max<LONG>(0, (w->outer.bottom - w->outer.top) - f.top - f.bottom);
}

// Because the loop walks the copy, an observer added during a call is first told of the next
// change.
void Notify(HWND hwnd, zelplat::EWindowChange change)
{
    // A copy, checked before each call: an observer may remove another one.
    const auto observers = g_windowObservers;
    for (const auto& entry : observers)
        if (std::find(g_windowObservers.begin(), g_windowObservers.end(), entry) != g_windowObservers.end())
            entry.first(hwnd, change, entry.second);
}

// Send runs the window procedure before this returns, so the caller must expect the window state
// to have changed afterwards; Post only queues.
void Deliver(Delivery d, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (d == Delivery::Send)
        SendMessageW(hwnd, message, wParam, lParam);
    else
        zelplat::window::QueueMessage(hwnd, message, wParam, lParam);
}

Uint32 SdlFlagsOf(DWORD style)
{
    // The SDL window starts hidden, so that nothing appears before WM_CREATE has been answered;
    // ShowWindow makes it visible later.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
    RECT f = zelplat::FrameOf(style);
    // The same FrameOf that sizes the outer rectangle decides on SDL's border, which keeps the
    // record and the real window in agreement about having a frame.
    if (f.left == 0 && f.top == 0) flags |= SDL_WINDOW_BORDERLESS;
    if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    return flags;
}

SDL_Window* MakeSdlWindow(const std::string& title, int x, int y, int w, int h, Uint32 flags)
{
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
    // Some video drivers have no OpenGL; the window still serves for messages.
    if (window == nullptr) window = SDL_CreateWindow(title.c_str(), x, y, w, h, flags & ~SDL_WINDOW_OPENGL);
    return window;
}

// Commands that hide, minimize or expressly do not activate are listed; any other value counts as
// activating, in step with the default case of ApplyShowCommand.
bool IsActivating(int command)
{
    return command != SW_HIDE && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
           command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE && command != SW_SHOWMINIMIZED;
}

// Changes only the SDL window and the minimized and maximized flags. ShowWindow sets visible and
// sends the messages, so this is not a substitute for calling it. Hiding leaves both flags as they
// were.
void ApplyShowCommand(HWND__* w, int command)
{
    switch (command) {
    case SW_HIDE:
        SDL_HideWindow(w->sdlWindow);
        return;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        SDL_ShowWindow(w->sdlWindow);
        SDL_MinimizeWindow(w->sdlWindow);
        w->minimized = true;
        return;
    case SW_MAXIMIZE:
        SDL_ShowWindow(w->sdlWindow);
        SDL_MaximizeWindow(w->sdlWindow);
        w->maximized = true;
        w->minimized = false;
        return;
    default:
        SDL_ShowWindow(w->sdlWindow);
        // Restoring is asked for only when the record says there is something to restore, so
        // showing a normal window leaves its size alone.
        if (w->minimized || w->maximized) SDL_RestoreWindow(w->sdlWindow);
        w->minimized = w->maximized = false;
        return;
    }
}

// The event goes through SDL's own queue and names the window by its id, so it takes the same way
// as a real one.
void PushWindowEvent(const HWND__* w, Uint8 event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.timestamp = SDL_GetTicks();
    e.window.windowID = w->sdlId;
    e.window.event = event;
    SDL_PushEvent(&e);
}

} // namespace

namespace zelplat {

bool EnsureVideo()
{
    static bool started = false;
    if (started) return true;
    // A failure leaves started false, so the next call tries again.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_StartTextInput();
    // The attributes must be set before the first SDL window exists, since SDL reads them when it
    // creates an OpenGL window.
    SetOpenGLAttributes();
    // SDL loads the GL driver with the first OpenGL window and unloads it with
    // the last; holding it for the process spares the drivers a reload (and
    // what some of them leak at each unload) whenever the game replaces its window.
    SDL_GL_LoadLibrary(nullptr);
    started = true;
    return true;
}

void SetOpenGLAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

SDL_Window* SdlWindowOf(HWND hwnd)
{
    HWND__* w = LiveSdl(hwnd);
    return w != nullptr ? w->sdlWindow : nullptr;
}

HWND WindowFromSdlId(uint32_t sdlWindowId)
{
    // Guards the id 0, which SDL gives to no window but which events without a window carry.
    if (sdlWindowId == 0) return nullptr;
    for (HWND w : g_windows) {
        if (w->sdlId == sdlWindowId) return w;
    }
    return nullptr;
}

bool IsLiveWindow(HWND hwnd)
{
    return Live(hwnd) != nullptr;
}

// The result holds four thicknesses, not a rectangle's corners. With a fixed frame of 3 and a
// caption of 20, a captioned window yields left 3, top 23, right 3, bottom 3. A thick frame wins
// over a fixed one, and that over a plain border; a popup with none of them gets zeros.
RECT FrameOf(DWORD style)
{
    bool child = (style & WS_CHILD) != 0;
    bool popup = (style & WS_POPUP) != 0;
    // Overlapped windows always get a caption, whatever the style says.
    bool caption = (style & WS_CAPTION) == WS_CAPTION || (!child && !popup);
    int side = 0;
    if (style & WS_THICKFRAME)
        side = GetSystemMetrics(SM_CXFRAME);
    else if (caption || (style & WS_DLGFRAME))
        side = GetSystemMetrics(SM_CXFIXEDFRAME);
    else if (style & WS_BORDER)
        side = GetSystemMetrics(SM_CXBORDER);
    int top = side + (caption ? GetSystemMetrics(SM_CYCAPTION) : 0);
    return RECT{side, top, side, side};
}

void SimulateFocus(HWND hwnd, bool focused)
{
    HWND__* w = LiveSdl(hwnd);
    if (w == nullptr) return;
    if (focused)
        window::ChangeFocus(w, Delivery::Post);
    else if (g_focus == w)
        window::ChangeFocus(nullptr, Delivery::Post);
    PushWindowEvent(w, focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void SimulateClose(HWND hwnd)
{
    HWND__* w = LiveSdl(hwnd);
    if (w == nullptr) return;
    PushWindowEvent(w, SDL_WINDOWEVENT_CLOSE);
}

void AddWindowObserver(WindowObserver fn, void* user)
{
    if (fn == nullptr) return;
    const auto entry = std::make_pair(fn, user);
    if (std::find(g_windowObservers.begin(), g_windowObservers.end(), entry) == g_windowObservers.end())
        g_windowObservers.push_back(entry);
}

void RemoveWindowObserver(WindowObserver fn, void* user)
{
    std::erase(g_windowObservers, std::make_pair(fn, user));
}

namespace window {

void ChangeFocus(HWND target, Delivery delivery)
{
    if (target == g_focus) return;
    HWND old = g_focus;
    // Stored before anyone is told, so that GetFocus called from an observer or a window procedure
    // gives the new window, and a nested request for the same target returns at once.
    g_focus = target;
    if (old != nullptr && Live(old) != nullptr) {
        Notify(old, EWindowChange::FocusLost);
        Deliver(delivery, old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(target));
        // WM_ACTIVATEAPP marks the process as a whole gaining or losing the focus. Going from
        // window A to window B sends none; going from A to null sends FALSE here, and from null to
        // B sends TRUE below.
        if (target == nullptr) Deliver(delivery, old, WM_ACTIVATEAPP, FALSE, 0);
        Deliver(delivery, old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(target), 0);
    }
    if (target != nullptr) {
        Notify(target, EWindowChange::FocusGained);
        if (old == nullptr) Deliver(delivery, target, WM_ACTIVATEAPP, TRUE, 0);
        Deliver(delivery, target, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
        Deliver(delivery, target, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
}

POINT ClientOrigin(HWND hwnd)
{
    RECT f = FrameOf(hwnd->style);
    return POINT{hwnd->outer.left + f.left, hwnd->outer.top + f.top};
}

// x and y are the client origin, so the outer rectangle is shifted by the difference and keeps its
// size. A position the record already has, such as one set by SetWindowPos, queues nothing.
void NoteClientMoved(HWND hwnd, int x, int y)
{
    POINT origin = ClientOrigin(hwnd);
    if (origin.x == x && origin.y == y) return;
    OffsetRectBy(hwnd, x - origin.x, y - origin.y);
    QueueMessage(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
}

void OffsetRectBy(HWND hwnd, int dx, int dy)
{
    hwnd->outer.left += dx;
    hwnd->outer.right += dx;
    hwnd->outer.top += dy;
    hwnd->outer.bottom += dy;
}

void NoteClientResized(HWND hwnd, int width, int height, WPARAM kind, Delivery delivery)
{
    // Only a plain restored size can be dropped as unchanged. Minimizing and maximizing are
    // reported even at the same size, as the kind itself is the news.
    if (kind == SIZE_RESTORED && ClientWidth(hwnd) == width && ClientHeight(hwnd) == height) return;
    // A minimized window keeps its outer rectangle, so the size to come back to is not lost.
    // Otherwise the top left corner stays and the far edges move: left 10, width 640 and sides of
    // 3 give right 656.
    if (kind != SIZE_MINIMIZED) {
        RECT f = FrameOf(hwnd->style);
        hwnd->outer.right = hwnd->outer.left + width + f.left + f.right;
        hwnd->outer.bottom = hwnd->outer.top + height + f.top + f.bottom;
    }
    Deliver(delivery, hwnd, WM_SIZE, kind, kind == SIZE_MINIMIZED ? 0 : MAKELPARAM(width, height));
}

void NoteWindowState(HWND hwnd, bool minimized, bool maximized)
{
    hwnd->minimized = minimized;
    hwnd->maximized = maximized;
}

HWND Focus()
{
    return g_focus;
}

const std::vector<HWND>& Windows()
{
    return g_windows;
}

} // namespace window
} // namespace zelplat

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    // Returns 0 for a wrong cbSize, a missing procedure, an empty name or an atom in place of a
    // name, and for a name already taken in any case of its ASCII letters.
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXW) || wc->lpfnWndProc == nullptr) return 0;
    if (wc->lpszClassName == nullptr || IS_INTRESOURCE(wc->lpszClassName) || wc->lpszClassName[0] == 0) return 0;
    if (FindClass(wc->lpszClassName) != nullptr) return 0;
    WindowClass c{FoldCase(wc->lpszClassName), *wc, g_nextAtom++};
    // The caller's texts need not outlive the call.
    c.wc.lpszClassName = nullptr;
    c.wc.lpszMenuName = nullptr;
    g_classes.push_back(c);
    return c.atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    WindowClass* c = FindClass(className);
    if (c == nullptr) return FALSE;
    // A class cannot go while a live window was made from it. Both names are already folded, so a
    // plain comparison is enough.
    for (HWND w : g_windows) {
        if (w->className == c->name) return FALSE;
    }
    g_classes.erase(g_classes.begin() + (c - g_classes.data()));
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    WindowClass* c = FindClass(className);
    if (c == nullptr || !zelplat::EnsureVideo()) return nullptr;
    if (width == CW_USEDEFAULT) width = 640;
    if (height == CW_USEDEFAULT) height = 480;
    // One defaulted coordinate is enough to leave the whole position to SDL; the other is then
    // dropped, and the record starts at 0, 0.
    bool placed = x != CW_USEDEFAULT && y != CW_USEDEFAULT;
    if (!placed) x = y = 0;

    auto* w = new HWND__;
    w->proc = c->wc.lpfnWndProc;
    w->className = c->name;
    w->title = zelplat::ToWString(title);
    // WS_VISIBLE is kept out of the stored style because the visible field tracks that state.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->outer = RECT{x, y, x + width, y + height};
    RECT f = zelplat::FrameOf(style);
    // SDL gets at least 1 by 1, while the record and GetClientRect may still say 0.
    int cw = std::max(1, ClientWidth(w));
    int ch = std::max(1, ClientHeight(w));
    int sx = placed ? x + f.left : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    int sy = placed ? y + f.top : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    w->sdlWindow = MakeSdlWindow(zelplat::WideToUtf8(title), sx, sy, cw, ch, SdlFlagsOf(style));
    if (w->sdlWindow == nullptr) {
        delete w;
        return nullptr;
    }
    w->sdlId = SDL_GetWindowID(w->sdlWindow);
    // The window must be listed before WM_CREATE goes out, or the procedure would be handed a
    // handle that IsWindow and ShowWindow reject.
    g_windows.push_back(w);

    // The initializer follows the field order of the Windows structure, with height before width
    // and y before x.
    CREATESTRUCTW cs{param, instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                     title, className, exStyle};
    // An answer of -1 refuses the window. It is then taken down the normal way, so the procedure
    // also gets WM_DESTROY and WM_NCDESTROY.
    if (SendMessageW(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(w, SW_SHOW);
    return w;
}

BOOL DestroyWindow(HWND hwnd)
{
    HWND__* w = LiveSdl(hwnd);
    if (w == nullptr) return FALSE;
    // The focus is given up first, while the window can still receive its deactivation messages.
    if (g_focus == w) zelplat::window::ChangeFocus(nullptr, Delivery::Send);
    SendMessageW(w, WM_DESTROY, 0, 0);
    SendMessageW(w, WM_NCDESTROY, 0, 0);
    // A window procedure may have destroyed the window itself in answer.
    if (Live(w) == nullptr) return TRUE;
    // Observers are told before the window leaves the list, so SdlWindowOf still answers for them.
    Notify(w, zelplat::EWindowChange::Destroyed);
    // An observer may have destroyed the window from its call.
    if (Live(w) == nullptr) return TRUE;
    g_windows.erase(std::find(g_windows.begin(), g_windows.end(), w));
    zelplat::window::PurgeMessagesOf(w);
    SDL_DestroyWindow(w->sdlWindow);
    *w = HWND__{};
    g_destroyed.emplace_back(w);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return Live(hwnd) != nullptr;
}

BOOL IsWindowVisible(HWND hwnd)
{
    HWND__* w = Live(hwnd);
    return w != nullptr && (w == &g_desktop || w->visible);
}

BOOL ShowWindow(HWND hwnd, int command)
{
    HWND__* w = LiveSdl(hwnd);
    if (w == nullptr) return FALSE;
    bool wasVisible = w->visible;
    ApplyShowCommand(w, command);
    // Set before WM_SHOWWINDOW is sent, so that the procedure sees the new state. A minimized
    // window counts as visible.
    w->visible = command != SW_HIDE;
    if (w->visible != wasVisible) SendMessageW(w, WM_SHOWWINDOW, w->visible, 0);
    // Windows gives a window shown with an activating command the focus; SDL
    // drivers without a window manager never report focus, so do it here.
    if (IsActivating(command)) {
        SDL_RaiseWindow(w->sdlWindow);
        zelplat::window::ChangeFocus(w, Delivery::Send);
    } else if (g_focus == w && (command == SW_HIDE || w->minimized)) {
        zelplat::window::ChangeFocus(nullptr, Delivery::Send);
    }
    // Reports whether the window was visible before the call, not whether the call worked.
    return wasVisible;
}

BOOL UpdateWindow(HWND hwnd)
{
    return LiveSdl(hwnd) != nullptr;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags)
{
    HWND__* w = LiveSdl(hwnd);
    if (w == nullptr) return FALSE;
    if (!(flags & SWP_NOMOVE)) {
        // The record is updated before SDL is called. x and y place the outer corner, while SDL is
        // given the client origin, which lies inside it by the frame.
        zelplat::window::OffsetRectBy(w, x - w->outer.left, y - w->outer.top);
        POINT origin = zelplat::window::ClientOrigin(w);
        SDL_SetWindowPosition(w->sdlWindow, origin.x, origin.y);
        SendMessageW(w, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    if (!(flags & SWP_NOSIZE)) {
        int oldWidth = ClientWidth(w), oldHeight = ClientHeight(w);
        w->outer.right = w->outer.left + cx;
        w->outer.bottom = w->outer.top + cy;
        int cw = ClientWidth(w), ch = ClientHeight(w);
        SDL_SetWindowSize(w->sdlWindow, std::max(1, cw), std::max(1, ch));
        // Sent only when the client size really changed. The width and height passed in are outer
        // sizes, so cx 646 with sides of 3 gives a client width of 640.
        if (cw != oldWidth || ch != oldHeight) SendMessageW(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(w, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    // With both flags given the window is shown and then hidden, so hiding wins.
    if (flags & SWP_HIDEWINDOW) ShowWindow(w, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    HWND__* w = LiveSdl(hwnd);
    if (w == nullptr) return FALSE;
    w->title = zelplat::ToWString(text);
    SDL_SetWindowTitle(w->sdlWindow, zelplat::WideToUtf8(text).c_str());
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    HWND__* w = Live(hwnd);
    if (w == nullptr || rect == nullptr) return FALSE;
    if (w == &g_desktop) {
        int sw = 0, sh = 0;
        zelplat::DesktopSize(sw, sh);
        *rect = RECT{0, 0, sw, sh};
    } else {
        *rect = w->outer;
    }
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    HWND__* w = Live(hwnd);
    if (w == nullptr || rect == nullptr) return FALSE;
    if (w == &g_desktop) return GetWindowRect(hwnd, rect);
    *rect = RECT{0, 0, ClientWidth(w), ClientHeight(w)};
    return TRUE;
}

// The reverse of the client size calculation: it grows a wanted client rectangle to the outer one.
// With sides of 3 and a caption of 20, 0, 0, 640, 480 becomes -3, -23, 643, 483.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD)
{
    if (rect == nullptr) return FALSE;
    RECT f = zelplat::FrameOf(style);
    rect->left -= f.left;
    rect->top -= f.top + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
    rect->right += f.right;
    rect->bottom += f.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    HWND__* w = LiveSdl(hwnd);
    if (w == nullptr || point == nullptr) return FALSE;
    // With the outer corner at 100, 100, sides of 3 and a caption of 20, the origin is 103, 123,
    // so the screen point 110, 130 becomes 7, 7.
    POINT origin = zelplat::window::ClientOrigin(w);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    HWND__* w = LiveSdl(hwnd);
    if (w == nullptr || point == nullptr) return FALSE;
    POINT origin = zelplat::window::ClientOrigin(w);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

HWND GetDesktopWindow()
{
    return &g_desktop;
}

HWND GetFocus()
{
    return g_focus;
}

HWND SetFocus(HWND hwnd)
{
    HWND old = g_focus;
    // Null is allowed and takes the focus away; the desktop and dead handles are refused. The null
    // returned then looks the same as when no window had the focus before.
    if (hwnd != nullptr && LiveSdl(hwnd) == nullptr) return nullptr;
    zelplat::window::ChangeFocus(hwnd, Delivery::Send);
    return old;
}

HWND GetActiveWindow()
{
    return g_focus;
}
HWND SetActiveWindow(HWND hwnd)
{
    return SetFocus(hwnd);
}
HWND GetForegroundWindow()
{
    return g_focus;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    // Unlike SetFocus, null is refused here, so this call cannot be used to drop the focus.
    if (LiveSdl(hwnd) == nullptr) return FALSE;
    SetFocus(hwnd);
    return TRUE;
}
