// The demo's Direct3D device: a display mode chosen through the adapter table,
// the device created in the game window, and the loss and reset protocol the
// device documents, which the render system will take over once it exists.
#pragma once

#include "Platform/Device/D3D9Interfaces.h"

namespace zeldemo {

// Owns the Direct3D object and the device; both are released on destruction,
// so everything that borrows the device must be gone by then.
class CDemoDevice {
  public:
    enum class EFrameState {
        // Draw and present as usual.
        Ready,
        // The device was reset just now: every manager must resend its state.
        Restored,
        // Lost and not yet resettable: skip the frame.
        Lost,
    };

    CDemoDevice() = default;
    ~CDemoDevice();
    CDemoDevice(const CDemoDevice&) = delete;
    CDemoDevice& operator=(const CDemoDevice&) = delete;

    // false, with a report naming the failing step, when Direct3D, a usable
    // mode or a device of any type cannot be had.
    bool Create(HWND window, unsigned int width, unsigned int height, bool fullScreen);
    // Null before Create succeeded.
    IDirect3DDevice9* Get() const { return m_Device; }
    unsigned int Width() const { return m_Params.BackBufferWidth; }
    unsigned int Height() const { return m_Params.BackBufferHeight; }

    // Asks the device whether this frame can be drawn, resetting it when it
    // became resettable. A failed reset stays Lost and is tried again.
    EFrameState BeginFrame();
    // false when the device was lost while presenting.
    bool Present();

  private:
    bool ChooseMode(bool fullScreen, unsigned int width, unsigned int height);
    bool CreateDevice(HWND window);

    IDirect3D9* m_D3D = nullptr;
    IDirect3DDevice9* m_Device = nullptr;
    D3DDEVTYPE m_DevType = D3DDEVTYPE_HAL;
    D3DPRESENT_PARAMETERS m_Params = {};
};

} // namespace zeldemo
