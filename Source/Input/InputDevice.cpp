// The device's life in one place; each failure is reported with the name of
// the device it concerns.
#include "Input/InputDevice.h"

#include "Core/Report.h"
#include "Input/InputSystem.h"

namespace zelcore {

namespace {

// Non-exclusive leaves the device usable by other programs. Foreground means the system takes the
// acquisition away when the window loses the foreground, after which reads fail until Acquire is
// called again.
constexpr DWORD kForegroundShared = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;

} // namespace

CInputDevice::CInputDevice(CInputSystem* system, const unsigned short* name, const unsigned short* cooperativeLevelText)
    : m_Device(nullptr), m_InputSystem(system), m_Acquired(0), m_Name(name),
      m_CooperativeLevelText(cooperativeLevelText)
{
    // The object is still constructed; HasSystem then makes Init fail before the pointer is used.
    if (system == nullptr) ZEL_ERROR("Null memmory!!! Input system.");
}

// Does not free the device. The keyboard and the mouse call Release in their own destructors,
// which run before this one.
CInputDevice::~CInputDevice()
{
    m_InputSystem = nullptr;
}

bool CInputDevice::HasSystem() const
{
    if (m_InputSystem == nullptr) {
        ZEL_ERROR("Init. Null input system!!!");
        return false;
    }
    return true;
}

// Expects HasSystem to have passed, since the system is used without a check. A failure after the
// device was created leaves it in m_Device, where the next CloseDevice frees it.
ZELRESULT CInputDevice::OpenDevice(const GUID& guid, const DIDATAFORMAT& format)
{
    // Zeroed first: nothing reads it while there is no device.
    m_Timer.ZeroTimer();
    IDirectInput8W* input = m_InputSystem->GetDirectInput();
    if (input == nullptr || FAILED(input->CreateDevice(guid, &m_Device, nullptr))) {
        ZEL_ERROR("Init. Create %s input device", m_Name);
        return ZEL_FAIL;
    }
    if (m_Device == nullptr) {
        ZEL_ERROR("Init. No create %s input device", m_Name);
        return ZEL_FAIL;
    }
    // DirectInput needs the data format before the device can be acquired, and it fixes the layout
    // that GetDeviceState fills in Update.
    if (FAILED(m_Device->SetDataFormat(&format))) {
        ZEL_ERROR("Init. Set data format %s input", m_Name);
        return ZEL_FAIL;
    }
    return Attach(m_InputSystem->GetHWnd());
}

ZELRESULT CInputDevice::Attach(HWND window)
{
    if (FAILED(m_Device->SetCooperativeLevel(window, kForegroundShared))) {
        ReportError(m_CooperativeLevelText);
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

bool CInputDevice::HasDevice(const unsigned short* member) const
{
    if (m_Device == nullptr) {
        ZEL_ERROR("%s. Null device %s input!!!", member, m_Name);
        return false;
    }
    return true;
}

ZELRESULT CInputDevice::Acquire()
{
    if (!HasDevice(ZW("Acquire"))) return ZEL_FAIL;
    // Acquiring a device that is already acquired returns a success code, so a repeated call is
    // harmless and keeps the flag at 1.
    if (FAILED(m_Device->Acquire())) {
        m_Acquired = 0;
        ZEL_ERROR("Acquire. Acquire %s input", m_Name);
        return ZEL_FAIL;
    }
    m_Acquired = 1;
    return ZEL_OK;
}

ZELRESULT CInputDevice::UnAcquire()
{
    if (!HasDevice(ZW("UnAcquire"))) return ZEL_FAIL;
    // Cleared before the call, so that Update stops reading the device even if Unacquire reports a
    // failure.
    m_Acquired = 0;
    if (FAILED(m_Device->Unacquire())) {
        ZEL_ERROR("UnAcquire. UnAcquire %s input", m_Name);
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CInputDevice::ReInit()
{
    // The cooperative level cannot be changed while the device is acquired, hence the order:
    // unacquire, attach, acquire. Unacquiring an idle device counts as success, so this also works
    // before the first Acquire, but it fails without a device.
    if (UnAcquire() != ZEL_OK) {
        ZEL_ERROR("UnAcquire %s.", m_Name);
        return ZEL_FAIL;
    }
    if (Attach(m_InputSystem != nullptr ? m_InputSystem->GetHWnd() : nullptr) != ZEL_OK) return ZEL_FAIL;
    if (Acquire() != ZEL_OK) {
        ZEL_ERROR("Acquire %s.", m_Name);
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

void CInputDevice::CloseDevice()
{
    if (m_Device != nullptr) {
        if (m_Acquired) m_Device->Unacquire();
        m_Device->Release();
        // The null pointer makes a second call do nothing and lets HasDevice report later use.
        m_Device = nullptr;
    }
    m_Acquired = 0;
}

} // namespace zelcore
