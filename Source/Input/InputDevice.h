// What the keyboard and the mouse share: one DirectInput device of the input
// system's window, made, attached, acquired and freed the same way. The texts
// differ only by the device's name, so each reports with its own.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Timer.h"
#include "Platform/Input/DirectInput8.h"

namespace zelcore {

class CInputSystem;

// Not copied: it owns its device.
class CInputDevice {
  public:
    CInputDevice(const CInputDevice&) = delete;
    CInputDevice& operator=(const CInputDevice&) = delete;

    // Attaches the device to the input system's (new) window and acquires it.
    ZELRESULT ReInit();
    ZELRESULT Acquire();
    ZELRESULT UnAcquire();

  protected:
    // name: "keyboard" or "mouse", as the texts say it; cooperativeLevelText:
    // the device's own report of a refused cooperative level. A null system
    // is reported.
    CInputDevice(CInputSystem* system, const unsigned short* name, const unsigned short* cooperativeLevelText);
    ~CInputDevice();

    // False, reported for Init, without an input system.
    bool HasSystem() const;
    // Makes the device with its data format, attached to the window and not
    // acquired, and restarts the timer; the caller has freed the previous one.
    ZELRESULT OpenDevice(const GUID& guid, const DIDATAFORMAT& format);
    // Unacquires (when acquired) and frees the device.
    void CloseDevice();
    // False, reported for member, without a device.
    bool HasDevice(const unsigned short* member) const;

    IDirectInputDevice8W* m_Device;
    CInputSystem* m_InputSystem;
    int32_t m_Acquired;
    // The time between updates.
    CTimer m_Timer;

  private:
    ZELRESULT Attach(HWND window);

    const unsigned short* m_Name;
    const unsigned short* m_CooperativeLevelText;
};

} // namespace zelcore
