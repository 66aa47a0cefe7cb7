// The game's input facade: it owns the DirectInput object, the keyboard and
// the mouse, and passes the game's queries on to them. The game calls Init with
// its window, Acquire to start reading, and Update once per frame before it
// asks about keys, buttons and the mouse.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Vec3.h"
#include "Platform/Input/DirectInput8.h"

namespace zelcore {

class CCore;
class CInputKeyboard;
class CInputMouse;

// Members passed on to a device that does not exist report a warning and
// return false, 0 or ZEL_FAIL; otherwise they return what the device returns.
// Not copied: it owns the DirectInput object and both devices.
class CInputSystem {
  public:
    // Keeps core (not owned, never called); a null core is reported.
    explicit CInputSystem(CCore* core);
    ~CInputSystem();
    CInputSystem(const CInputSystem&) = delete;
    CInputSystem& operator=(const CInputSystem&) = delete;

    // Releases what an earlier Init made, then creates the DirectInput object,
    // the mouse and the keyboard for window; they are not acquired yet.
    ZELRESULT Init(HWND window);
    // For a recreated window: re-initialises the mouse (a failure is reported
    // and the keyboard still goes on) and the keyboard, and acquires them.
    // ZEL_FAIL if either failed.
    ZELRESULT ReInit(HWND window);
    // Destroys the mouse, the keyboard and the DirectInput object. Always ZEL_OK.
    ZELRESULT Release();
    // The mouse first; ZEL_FAIL at the first device missing or failing.
    ZELRESULT Acquire();
    ZELRESULT UnAcquire();
    // Updates the mouse, then the keyboard; a failing mouse leaves the
    // keyboard's state of the last frame.
    ZELRESULT Update();

    bool IsKey(BYTE key, int mode);
    bool IsVKey(BYTE key, int mode);
    bool GetKey(BYTE* out, int size, int mode);
    bool GetVKey(BYTE* out, int size, int mode);
    BYTE IsKeyState(BYTE key);
    BYTE IsVKeyState(BYTE key);
    unsigned short GetChar(BYTE virtualKey);
    unsigned short GetCharEx(BYTE virtualKey, BYTE* keyState);
    bool IsAnyKeys();
    bool IsAnyVKeys();
    bool IsButton(BYTE button, int mode);
    bool GetButton(BYTE* out, int size, int mode);
    bool IsAnyButton();
    bool IsMove();
    ZELRESULT SetSpeedKeyboardPressed(float seconds);
    ZELRESULT SetSpeedMousePressed(float seconds);
    ZELRESULT SetSpeedMouseAxis(int axis, float factor);
    ZELRESULT SetSpeedDbClick(float seconds);
    ZELRESULT SetPositionRange(int minX, int minY, int minZ, int maxX, int maxY, int maxZ);
    ZELRESULT SetPosition(const zelmath::Vec3<float>& position);
    ZELRESULT GetPosition(zelmath::Vec3<float>& position);
    ZELRESULT GetDelta(zelmath::Vec3<float>& delta);

    // What the devices are made and attached with; null before Init.
    IDirectInput8W* GetDirectInput();
    HWND GetHWnd();

  private:
    CCore* m_Core;
    IDirectInput8W* m_DirectInput;
    CInputMouse* m_Mouse;
    CInputKeyboard* m_Keyboard;
    HWND m_hWnd;
};

} // namespace zelcore
