// The game's one top-level window: its class, its placement (a framed window
// centred on the screen, or a borderless one covering it), and the per-frame
// message pump that turns the user closing the window into the end of the loop.
#pragma once

#include "Core/CoreTypes.h"
#include "Platform/Window/WindowApi.h"

namespace zelcore {

class CCore;

// One window system exists at a time: the default window procedure reaches
// the one constructed last. Not copied: it owns its window and class.
class CWindowSystem {
  public:
    // Keeps core (not owned, never called); a null core is reported. Becomes the
    // current window system and reads the desktop size.
    explicit CWindowSystem(CCore* core);
    // Destroys the window, unregisters the class and posts the quit message if
    // the window system has not posted it yet.
    ~CWindowSystem();
    CWindowSystem(const CWindowSystem&) = delete;
    CWindowSystem& operator=(const CWindowSystem&) = delete;

    // Registers the class, places, creates and shows the window. proc null
    // installs the default procedure. className is only named in reports: the
    // class is always "ZEL Class name". Writes the full-screen flag used back
    // into fullScreen (1 when a framed window of that size does not fit).
    // ZEL_FAIL at the first failing step, which leaves the class registered.
    ZELRESULT Init(const unsigned short* className, const unsigned short* title, DWORD iconId, int width, int height,
                   int& fullScreen, WNDPROC proc);
    // Replaces the window with one of a new size and mode without ending the
    // message loop. ZEL_FAIL at the first failing step.
    ZELRESULT ReInit(int width, int height, int& fullScreen);
    // ZEL_FAIL when the window cannot be updated.
    ZELRESULT ShowWindow();
    // Destroys the window without ending the message loop; ZEL_OK without a window.
    ZELRESULT DestroyWindow();
    // For games with their own window procedure: forgets the window and posts
    // the quit message, unless DestroyWindow is destroying the window itself.
    void DestroyWnd();
    // 0 only while DestroyWindow is destroying the window.
    int IsDelete();
    // 1: a message was dispatched (call again); 0: no message waits (render a
    // frame); 2: no message waits and no window has the focus; 3: quit.
    int PeekMessageWindow();
    void UpdateSizeDesktop();
    // 1 when a framed window of that client size does not fit the desktop.
    int IsModeFullScreen(int width, int height);

    // Null while there is no window.
    HWND GetHWnd();
    // The requested size, even when the window was made full screen instead.
    int GetWindowWidth();
    int GetWindowHeight();
    int IsFullScreen();
    // The platform's rectangles of the window; all zero without a window.
    RECT GetWindowRect();
    RECT GetClientRect();
    int GetTitleSizeY();
    int GetEdgeSizeX();
    int GetEdgeSizeY();

  protected:
    ZELRESULT InitializeClassex();
    void InitializeRectWindow();
    ZELRESULT InitializeWindow();

  private:
    ZELRESULT CreateAndShow(const unsigned short* className);

    CCore* m_Core;
    HWND m_hWnd;
    MSG m_Msg;
    WNDCLASSEXW m_WndClass;
    WNDPROC m_WndProc;
    int m_Width;
    int m_Height;
    int m_FullScreen;
    int m_DesktopWidth;
    int m_DesktopHeight;
    DWORD m_Style;
    RECT m_Rect;
    unsigned short m_Title[260];
    DWORD m_QuitPosted;
    DWORD m_ClassRegistered;
};

} // namespace zelcore
