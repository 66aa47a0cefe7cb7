// A keyboard or mouse device: its data format, cooperative level and
// acquisition, the state it collects from the events and its record buffer.
// Internal to Source/Platform: it includes SDL.
#pragma once

#include <SDL.h>

#include <array>

#include "Platform/Input/DeviceDataBuffer.h"
#include "Platform/Input/DirectInput8.h"
#include "Platform/Window/WindowObject.h"

namespace zelplat::input {

enum class EDeviceKind { Keyboard, Mouse };

class CInputDevice final : public IDirectInputDevice8W {
  public:
    explicit CInputDevice(EDeviceKind kind);
    CInputDevice(const CInputDevice&) = delete;
    CInputDevice& operator=(const CInputDevice&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppvObj) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetDataFormat(LPCDIDATAFORMAT lpdf) override;
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD dwFlags) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT GetDeviceState(DWORD cbData, LPVOID lpvData) override;
    HRESULT GetDeviceData(DWORD cbObjectData, DIDEVICEOBJECTDATA* rgdod, DWORD* pdwInOut, DWORD dwFlags) override;
    HRESULT SetProperty(REFGUID rguidProp, LPCDIPROPHEADER pdiph) override;

    EDeviceKind Kind() const { return m_Kind; }
    // Collects what the event changes while acquired.
    void OnEvent(const SDL_Event& event);
    // Loses the acquisition, the state and the buffer, as when the window
    // loses the focus or another application takes the device.
    void Lose();

  private:
    ~CInputDevice() override;

    DWORD DataSize() const;
    bool AcceptsFormat(const DIDATAFORMAT& format) const;
    // A foreground device is acquired only while its window has the focus.
    bool MayAcquire() const;
    // The window layer tells of the focus moving, whatever moved it, and of
    // windows going, in order with the events that moved them.
    static void OnWindowChange(HWND window, EWindowChange change, void* self);
    // The read result for a device that is not acquired.
    HRESULT NotAcquiredResult() const;
    void ClearState();
    void Record(DWORD offset, DWORD data, DWORD time);
    void ApplyKey(const SDL_KeyboardEvent& key);
    void ApplyMotion(const SDL_MouseMotionEvent& motion);
    void ApplyButton(const SDL_MouseButtonEvent& button);
    void ApplyWheel(const SDL_MouseWheelEvent& wheel);

    ULONG m_RefCount = 1;
    EDeviceKind m_Kind;
    bool m_FormatSet = false;
    HWND m_Window = nullptr;
    DWORD m_Level = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    bool m_Acquired = false;
    // Acquired once and lost since, rather than never acquired or released.
    bool m_Lost = false;
    std::array<BYTE, 256> m_Keys{};
    DIMOUSESTATE m_Mouse{};
    CDeviceDataBuffer m_Buffer;
};

} // namespace zelplat::input
