// The game window and its message pump, over the platform's user32 calls.
#include "Window/WindowSystem.h"

#include "Core/Report.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Window/SystemMetrics.h"

namespace zelcore {
namespace {

// Init and ReInit run the same chain: register the class, compute style and rectangle, create the
// window, show it. Two globals tie the window procedure, which has no object pointer, to the
// class: g_Current names the object to notify, and g_WindowAlive tells a deliberate teardown from
// the user closing the window. A user close travels from WM_DESTROY through DestroyWnd to a posted
// quit message, which PeekMessageWindow finally reports as 3.
const unsigned short* const kClassName = ZW("ZEL Class name");
constexpr UINT kClassStyle = 0x3042;
constexpr DWORD kWindowedStyle = 0x000A0000;
constexpr DWORD kFullScreenStyle = 0x86000000;

CWindowSystem* g_Current = nullptr;
// Cleared only while DestroyWindow destroys the window itself, so that the
// destruction message of that window does not end the game.
int g_WindowAlive = 1;

LRESULT DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY && g_Current != nullptr) g_Current->DestroyWnd();
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Whether a framed window of client size w by h does not fit a screen of sw by sh.
bool DoesNotFit(int sw, int sh, int w, int h)
{
    // The frame adds edge plus border on both sides, and the caption once in height. With edge 2,
    // border 1 and caption 23, a 1024 by 768 client needs 1030 by 797, so it does not fit a 1024
    // by 768 screen.
    int sideX = GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXBORDER);
    int sideY = GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYBORDER);
    return sw < w + 2 * sideX || sh < h + GetSystemMetrics(SM_CYCAPTION) + 2 * sideY;
}

} // namespace

CWindowSystem::CWindowSystem(CCore* core)
    : m_Core(core), m_hWnd(nullptr), m_Msg{}, m_WndClass{}, m_WndProc(nullptr), m_Width(0), m_Height(0),
      m_FullScreen(0), m_DesktopWidth(0), m_DesktopHeight(0), m_Style(0), m_Rect{}, m_Title{}, m_QuitPosted(0),
      m_ClassRegistered(0)
{
    if (m_Core == nullptr) ZEL_ERROR("Null memmory core!!! Window system");
    g_Current = this;
    UpdateSizeDesktop();
}

CWindowSystem::~CWindowSystem()
{
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow();
    // Still set when DestroyWindow returned early without a window, for example after the user
    // closed it or when creation failed after registration.
    if (m_ClassRegistered) {
        if (!UnregisterClassW(kClassName, m_WndClass.hInstance)) ZEL_ERROR("UnregisterClass");
        m_ClassRegistered = 0;
    }
    if (!m_QuitPosted) PostQuitMessage(0);
    m_Core = nullptr;
    // A window system made after this one stays current.
    if (g_Current == this) g_Current = nullptr;
}

ZELRESULT CWindowSystem::Init(const unsigned short* className, const unsigned short* title, DWORD iconId, int width,
                              int height, int& fullScreen, WNDPROC proc)
{
    // Kept in the object so that ReInit, which takes no procedure, registers the class with the
    // same one.
    m_WndProc = proc != nullptr ? proc : &DefaultWindowProc;
    m_Width = width;
    m_Height = height;
    m_FullScreen = fullScreen;
    zelplat::WideCopyTruncated(m_Title, 260, title);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The icon is parked in the class record, from which InitializeClassex rescues it before
    // clearing the rest. Resource ordinals are 16 bits wide, hence the mask.
    m_WndClass.hIcon = iconId != 0 ? LoadIconW(instance, MAKEINTRESOURCEW(iconId & 0xFFFF)) : nullptr;

    ZELRESULT result = CreateAndShow(className);
    if (result != ZEL_OK) return result;
    // Written only on success; after a failure the caller's flag keeps the value it passed in.
    fullScreen = m_FullScreen;
    return ZEL_OK;
}

ZELRESULT CWindowSystem::ReInit(int width, int height, int& fullScreen)
{
    // Must precede CreateAndShow: it also unregisters the class, and registering a name that is
    // still registered fails.
    DestroyWindow();
    m_Width = width;
    m_Height = height;
    m_FullScreen = fullScreen;
    ZELRESULT result = CreateAndShow(kClassName);
    if (result != ZEL_OK) return result;
    fullScreen = m_FullScreen;
    return ZEL_OK;
}

// Steps shared by Init and ReInit; the placement step cannot fail.
ZELRESULT CWindowSystem::CreateAndShow(const unsigned short* className)
{
    if (InitializeClassex() != ZEL_OK) {
        ZEL_ERROR("Init. Init class window %s", className);
        return ZEL_FAIL;
    }
    // Has to run before InitializeWindow, which reads the m_Style and m_Rect set here; it may also
    // switch m_FullScreen to 1.
    InitializeRectWindow();
    if (InitializeWindow() != ZEL_OK) {
        ZEL_ERROR("Init. Init window %s", m_Title);
        return ZEL_FAIL;
    }
    if (ShowWindow() != ZEL_OK) {
        ZEL_ERROR("Init. Show window %s", m_Title);
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CWindowSystem::InitializeClassex()
{
    // Saved across the reset below, so a ReInit keeps the icon that Init loaded.
    HICON icon = m_WndClass.hIcon;
    m_WndClass = WNDCLASSEXW{};
    // The record's size on this platform, where pointers are 64-bit.
    m_WndClass.cbSize = sizeof(WNDCLASSEXW);
    m_WndClass.style = kClassStyle;
    m_WndClass.lpfnWndProc = m_WndProc;
    m_WndClass.hInstance = GetModuleHandleW(nullptr);
    m_WndClass.hIcon = icon;
    m_WndClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    m_WndClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    m_WndClass.lpszClassName = kClassName;
    if (RegisterClassExW(&m_WndClass) == 0) {
        ZEL_ERROR("InitializeClassex. Register class window %s", kClassName);
        return ZEL_FAIL;
    }
    m_ClassRegistered = 1;
    return ZEL_OK;
}

void CWindowSystem::InitializeRectWindow()
{
    int sw = GetSystemMetrics(SM_CXSCREEN);
    int sh = GetSystemMetrics(SM_CYSCREEN);
    int w = m_Width;
    int h = m_Height;
    // Only the local w and h take the screen size, so m_Width and m_Height keep the request. A
    // full screen mode asked for by the caller skips this and uses the requested size.
    if (!m_FullScreen && DoesNotFit(sw, sh, w, h)) {
        m_FullScreen = 1;
        w = sw;
        h = sh;
    }
    if (m_FullScreen) {
        m_Style = kFullScreenStyle;
        m_Rect = RECT{0, 0, w, h};
        return;
    }
    m_Style = kWindowedStyle;
    int c = GetSystemMetrics(SM_CYCAPTION);
    int bx = GetSystemMetrics(SM_CXBORDER), ex = GetSystemMetrics(SM_CXEDGE);
    int by = GetSystemMetrics(SM_CYBORDER), ey = GetSystemMetrics(SM_CYEDGE);
    // The client area is centred and the frame added around it. For 800 by 600 on 1920 by 1080
    // with border 1, edge 2 and caption 23, left is 557 and right 1363, a width of 806. Top is 225
    // and bottom 854, a height of 629; c % 2 supplies the pixel that halving the odd caption twice
    // would lose.
    m_Rect.left = sw / 2 - w / 2 - bx - ex;
    m_Rect.top = sh / 2 - h / 2 - c / 2 - (c % 2) - by - ey;
    m_Rect.right = sw / 2 + w / 2 + ex + bx;
    m_Rect.bottom = sh / 2 + h / 2 + c / 2 + ey + by;
}

ZELRESULT CWindowSystem::InitializeWindow()
{
    m_hWnd = CreateWindowExW(0, kClassName, m_Title, m_Style, m_Rect.left, m_Rect.top, m_Rect.right - m_Rect.left,
                             m_Rect.bottom - m_Rect.top, nullptr, nullptr, m_WndClass.hInstance, nullptr);
    if (m_hWnd == nullptr) {
        ZEL_ERROR("InitializeWindow. Create window %s", m_Title);
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CWindowSystem::ShowWindow()
{
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    // Sends any pending paint message straight to the window procedure instead of waiting for the
    // pump. On failure the window still exists and m_hWnd stays set.
    if (!::UpdateWindow(m_hWnd)) {
        ZEL_ERROR("ShowWindow. Update window %s", m_Title);
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CWindowSystem::DestroyWindow()
{
    if (m_hWnd == nullptr) return ZEL_OK;
    // Must be cleared before the call below, which delivers WM_DESTROY before it returns;
    // DestroyWnd would otherwise post the quit message in the middle of a ReInit.
    g_WindowAlive = 0;
    if (!::DestroyWindow(m_hWnd)) {
        ZEL_ERROR("DestroyWindow. Destroy window %s", m_Title);
        // Left at 0, the flag would keep any later window's closing from
        // ending the game.
        g_WindowAlive = 1;
        return ZEL_FAIL;
    }
    if (!UnregisterClassW(kClassName, m_WndClass.hInstance)) ZEL_ERROR("UnregisterClass");
    // Cleared even when unregistering failed, so the destructor does not try a second time.
    m_ClassRegistered = 0;
    m_hWnd = nullptr;
    g_WindowAlive = 1;
    return ZEL_OK;
}

void CWindowSystem::DestroyWnd()
{
    if (!g_WindowAlive) return;
    // The window is already on its way out, so forgetting the handle makes a later DestroyWindow
    // return at once. The class stays registered until the destructor.
    m_hWnd = nullptr;
    m_QuitPosted = 1;
    PostQuitMessage(0);
}

int CWindowSystem::IsDelete()
{
    return g_WindowAlive;
}

int CWindowSystem::PeekMessageWindow()
{
    // The message is only looked at here and left for GetMessageW to remove, which therefore does
    // not block an idle frame. GetFocus sees only windows of the calling thread, so 2 also covers
    // another program having the focus.
    if (!PeekMessageW(&m_Msg, nullptr, 0, 0, PM_NOREMOVE)) return GetFocus() != nullptr ? 0 : 2;
    // Zero means WM_QUIT was taken from the queue. The null window filter matters, since that
    // message belongs to the thread and not to a window.
    if (GetMessageW(&m_Msg, nullptr, 0, 0)) {
        TranslateMessage(&m_Msg);
        DispatchMessageW(&m_Msg);
        return 1;
    }
    ZEL_WARNING("PeekMessageWindow. Get message");
    return 3;
}

void CWindowSystem::UpdateSizeDesktop()
{
    // A null window gives the device context of the whole screen, which has to be released after
    // use.
    HDC screen = GetDC(nullptr);
    m_DesktopWidth = GetDeviceCaps(screen, HORZRES);
    m_DesktopHeight = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
}

int CWindowSystem::IsModeFullScreen(int width, int height)
{
    // Tests against the size cached by UpdateSizeDesktop, while InitializeRectWindow asks for the
    // current metrics. After a display mode change the two can differ until UpdateSizeDesktop runs
    // again.
    return DoesNotFit(m_DesktopWidth, m_DesktopHeight, width, height) ? 1 : 0;
}

HWND CWindowSystem::GetHWnd()
{
    return m_hWnd;
}
int CWindowSystem::GetWindowWidth()
{
    return m_Width;
}
int CWindowSystem::GetWindowHeight()
{
    return m_Height;
}
int CWindowSystem::IsFullScreen()
{
    return m_FullScreen;
}

RECT CWindowSystem::GetWindowRect()
{
    // Zeroed first because the call leaves the rectangle unfilled when it fails.
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    return r;
}

RECT CWindowSystem::GetClientRect()
{
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    return r;
}

int CWindowSystem::GetTitleSizeY()
{
    return GetSystemMetrics(SM_CYCAPTION);
}
int CWindowSystem::GetEdgeSizeX()
{
    return GetSystemMetrics(SM_CXEDGE);
}
int CWindowSystem::GetEdgeSizeY()
{
    return GetSystemMetrics(SM_CYEDGE);
}

} // namespace zelcore
