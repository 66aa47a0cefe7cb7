// Devices collect only while acquired, each acquisition from an empty state
// and buffer, so a key held before it is seen when it is next pressed and
// nothing collected survives a release or a loss of the acquisition.
#include "Platform/Input/InputDevice.h"

#include <cstring>

#include "Platform/Input/InputEvents.h"
#include "Platform/Input/InputHub.h"
#include "Platform/Input/KeyCodeMap.h"
#include "Platform/Window/WindowApi.h"

namespace zelplat::input {

namespace {

// SDL events enter through OnEvent, which changes m_Keys or m_Mouse and pushes a record of the
// same change into m_Buffer. GetDeviceState and GetDeviceData read these two stores separately, so
// taking records does not alter the state, nor the reverse. The format must be set before Acquire,
// and the format, level and buffer size cannot change while acquired. m_Acquired gates both
// collecting and reading, while m_Lost only selects the error a refused read returns.
constexpr BYTE kDown = 0x80;
constexpr int kWheelDelta = 120;

// Buttons of DIMOUSESTATE in order: left, right, middle, the fourth.
int MouseButtonIndex(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        return -1;
    }
}

bool ExactlyOne(DWORD flags, DWORD a, DWORD b)
{
    // Neither flag and both flags fail alike: for the pair 1 and 2, flags of 5 pass while 3 and 4
    // do not.
    return ((flags & a) != 0) != ((flags & b) != 0);
}

} // namespace

CInputDevice::CInputDevice(EDeviceKind kind) : m_Kind(kind)
{
    // The hub and the window layer get a raw pointer to this object, so the destructor must undo
    // both registrations before the memory goes.
    RegisterDevice(this);
    AddWindowObserver(&CInputDevice::OnWindowChange, this);
}

CInputDevice::~CInputDevice()
{
    RemoveWindowObserver(&CInputDevice::OnWindowChange, this);
    UnregisterDevice(this);
}

void CInputDevice::OnWindowChange(HWND window, EWindowChange change, void* self)
{
    auto* device = static_cast<CInputDevice*>(self);
    if (window != device->m_Window) return;
    bool foreground = (device->m_Level & DISCL_FOREGROUND) != 0;
    // A destroyed window ends the acquisition at any level, but a focus loss ends it only at the
    // foreground level.
    if (change == EWindowChange::Destroyed || (change == EWindowChange::FocusLost && foreground)) device->Lose();
}

HRESULT CInputDevice::QueryInterface(REFIID, void** ppvObj)
{
    if (ppvObj != nullptr) *ppvObj = nullptr;
    return E_NOINTERFACE;
}

ULONG CInputDevice::AddRef()
{
    return ++m_RefCount;
}

ULONG CInputDevice::Release()
{
    ULONG left = --m_RefCount;
    if (left == 0) delete this;
    return left;
}

DWORD CInputDevice::DataSize() const
{
    return m_Kind == EDeviceKind::Keyboard ? static_cast<DWORD>(m_Keys.size()) : sizeof(DIMOUSESTATE);
}

bool CInputDevice::AcceptsFormat(const DIDATAFORMAT& format) const
{
    if (format.dwSize != sizeof(DIDATAFORMAT) || format.dwDataSize != DataSize()) return false;
    // The keyboard has no axes, so its flags are not looked at.
    return m_Kind == EDeviceKind::Keyboard || (format.dwFlags & DIDF_RELAXIS) != 0;
}

HRESULT CInputDevice::SetDataFormat(LPCDIDATAFORMAT lpdf)
{
    if (m_Acquired) return DIERR_ACQUIRED;
    if (lpdf == nullptr || !AcceptsFormat(*lpdf)) return DIERR_INVALIDPARAM;
    m_FormatSet = true;
    return DI_OK;
}

HRESULT CInputDevice::SetCooperativeLevel(HWND hwnd, DWORD dwFlags)
{
    if (m_Acquired) return DIERR_ACQUIRED;
    if (!ExactlyOne(dwFlags, DISCL_EXCLUSIVE, DISCL_NONEXCLUSIVE) ||
        !ExactlyOne(dwFlags, DISCL_FOREGROUND, DISCL_BACKGROUND))
        return DIERR_INVALIDPARAM;
    bool needsWindow = (dwFlags & (DISCL_FOREGROUND | DISCL_EXCLUSIVE)) != 0;
    // A window that is given must be live at every level; null passes only for a non-exclusive
    // background device. Flags of 0x6 with null are refused, 0xA with null are accepted.
    if (hwnd != nullptr ? !IsWindow(hwnd) : needsWindow) return DIERR_INVALIDPARAM;
    // Windows keeps an exclusive background keyboard from every application.
    if (m_Kind == EDeviceKind::Keyboard && (dwFlags & DISCL_EXCLUSIVE) && (dwFlags & DISCL_BACKGROUND))
        return DIERR_UNSUPPORTED;
    m_Window = hwnd;
    m_Level = dwFlags;
    return DI_OK;
}

bool CInputDevice::MayAcquire() const
{
    if (IsTaken(m_Kind)) return false;
    if (m_Window != nullptr && !IsWindow(m_Window)) return false;
    // SetCooperativeLevel refuses a foreground level without a window, so m_Window is not null
    // when it is compared and an absent focus cannot match it.
    return (m_Level & DISCL_FOREGROUND) == 0 || GetFocus() == m_Window;
}

HRESULT CInputDevice::Acquire()
{
    if (!m_FormatSet) return DIERR_INVALIDPARAM;
    if (!MayAcquire()) return DIERR_OTHERAPPHASPRIO;
    if (m_Acquired) return DI_NOEFFECT;
    // Lose and Unacquire leave the old contents in place, where reads refuse to return them; this
    // is the step that drops them before collecting starts again.
    ClearState();
    m_Acquired = true;
    m_Lost = false;
    return DI_OK;
}

HRESULT CInputDevice::Unacquire()
{
    // This happens even when nothing is acquired, so releasing a lost device changes its read
    // error from DIERR_INPUTLOST to DIERR_NOTACQUIRED.
    m_Lost = false;
    if (!m_Acquired) return DI_NOEFFECT;
    m_Acquired = false;
    return DI_OK;
}

void CInputDevice::Lose()
{
    // A device that was never acquired, or was released, must not start reporting a loss.
    if (!m_Acquired) return;
    m_Acquired = false;
    m_Lost = true;
}

void CInputDevice::ClearState()
{
    m_Keys.fill(0);
    m_Mouse = DIMOUSESTATE{};
    m_Buffer.Clear();
}

HRESULT CInputDevice::NotAcquiredResult() const
{
    return m_Lost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
}

HRESULT CInputDevice::GetDeviceState(DWORD cbData, LPVOID lpvData)
{
    if (lpvData == nullptr || !m_FormatSet || cbData != DataSize()) return DIERR_INVALIDPARAM;
    // Reading events can bring a focus change that calls Lose, so the acquisition is tested only
    // afterwards.
    ReadWaitingEvents();
    if (!m_Acquired) return NotAcquiredResult();
    if (m_Kind == EDeviceKind::Keyboard) {
        std::memcpy(lpvData, m_Keys.data(), m_Keys.size());
    } else {
        // Buttons keep their value between reads while axes start over: movements of 5 and 3 read
        // as 8, then as 0.
        std::memcpy(lpvData, &m_Mouse, sizeof(m_Mouse));
        // Relative axes report the movement since the last read.
        m_Mouse.lX = m_Mouse.lY = m_Mouse.lZ = 0;
    }
    return DI_OK;
}

HRESULT CInputDevice::GetDeviceData(DWORD cbObjectData, DIDEVICEOBJECTDATA* rgdod, DWORD* pdwInOut, DWORD dwFlags)
{
    if (pdwInOut == nullptr || !m_FormatSet) return DIERR_INVALIDPARAM;
    if (cbObjectData != sizeof(DIDEVICEOBJECTDATA) && cbObjectData != sizeof(DIDEVICEOBJECTDATA_DX3))
        return DIERR_INVALIDPARAM;
    if (m_Buffer.Capacity() == 0) return DIERR_NOTBUFFERED;
    // Games read records one at a time until none is left; the events waiting
    // are read once the records taken before are gone, not at every call.
    if (m_Buffer.Count() == 0) ReadWaitingEvents();
    if (!m_Acquired) return NotAcquiredResult();
    bool peek = (dwFlags & DIGDD_PEEK) != 0;
    *pdwInOut = m_Buffer.Take(reinterpret_cast<BYTE*>(rgdod), cbObjectData, *pdwInOut, peek);
    // The flag is fetched before it is cleared, and a peek leaves it set so that the read that
    // removes the records still reports the loss.
    bool overflowed = m_Buffer.Overflowed();
    if (!peek) m_Buffer.ClearOverflow();
    return overflowed ? DI_BUFFEROVERFLOW : DI_OK;
}

HRESULT CInputDevice::SetProperty(REFGUID rguidProp, LPCDIPROPHEADER pdiph)
{
    if (pdiph == nullptr || pdiph->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
    if (std::memcmp(&rguidProp, &DIPROP_BUFFERSIZE, sizeof(GUID)) != 0) return DIERR_UNSUPPORTED;
    // The size check must come before the cast below, since only a full DIPROPDWORD has the dwData
    // that is read there.
    if (pdiph->dwSize != sizeof(DIPROPDWORD) || pdiph->dwHow != DIPH_DEVICE || pdiph->dwObj != 0)
        return DIERR_INVALIDPARAM;
    if (m_Acquired) return DIERR_ACQUIRED;
    m_Buffer.SetCapacity(reinterpret_cast<const DIPROPDWORD*>(pdiph)->dwData);
    return DI_OK;
}

void CInputDevice::Record(DWORD offset, DWORD data, DWORD time)
{
    // A sequence number is used up even when the buffer has no room, so the numbers in the records
    // can have gaps.
    m_Buffer.Push(DIDEVICEOBJECTDATA{offset, data, time, NextSequence(), 0});
}

void CInputDevice::OnEvent(const SDL_Event& event)
{
    if (!m_Acquired) return;
    if (m_Kind == EDeviceKind::Keyboard) {
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) ApplyKey(event.key);
        return;
    }
    switch (event.type) {
    case SDL_MOUSEMOTION:
        ApplyMotion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ApplyButton(event.button);
        break;
    case SDL_MOUSEWHEEL:
        ApplyWheel(event.wheel);
        break;
    default:
        break;
    }
}

// State and record change together, and only on a real transition. The release of a key pressed
// before the acquisition finds its byte already 0 and leaves no record.
void CInputDevice::ApplyKey(const SDL_KeyboardEvent& key)
{
    BYTE code = KeyCodeOfScancode(key.keysym.scancode);
    // Code 0 stands for a key without a DirectInput code; going on would mark entry 0 as a key.
    if (code == 0) return;
    BYTE value = key.state == SDL_PRESSED ? kDown : 0;
    // The keyboard's own repeats change nothing: the key is down already.
    if (m_Keys[code] == value) return;
    m_Keys[code] = value;
    Record(code, value, key.timestamp);
}

void CInputDevice::ApplyMotion(const SDL_MouseMotionEvent& motion)
{
    m_Mouse.lX += motion.xrel;
    m_Mouse.lY += motion.yrel;
    // The state adds movements up, but each record carries a single one. A negative movement keeps
    // its bits in the unsigned field: -3 is stored as 0xFFFFFFFD and reads as -3 again when cast
    // to LONG.
    if (motion.xrel != 0) Record(DIMOFS_X, static_cast<DWORD>(motion.xrel), motion.timestamp);
    if (motion.yrel != 0) Record(DIMOFS_Y, static_cast<DWORD>(motion.yrel), motion.timestamp);
}

void CInputDevice::ApplyButton(const SDL_MouseButtonEvent& button)
{
    int index = MouseButtonIndex(button.button);
    if (index < 0) return;
    BYTE value = button.state == SDL_PRESSED ? kDown : 0;
    if (m_Mouse.rgbButtons[index] == value) return;
    m_Mouse.rgbButtons[index] = value;
    // The button offsets are consecutive, so index 2, the middle button, gives 12 + 2 = 14, which
    // is DIMOFS_BUTTON2.
    Record(DIMOFS_BUTTON0 + static_cast<DWORD>(index), value, button.timestamp);
}

void CInputDevice::ApplyWheel(const SDL_MouseWheelEvent& wheel)
{
    int sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    // A flipped wheel reports the opposite sign, which is turned back here: y of 2 when flipped
    // becomes -240. A purely horizontal scroll has y of 0 and is dropped below.
    LONG z = sign * wheel.y * kWheelDelta;
    if (z == 0) return;
    m_Mouse.lZ += z;
    Record(DIMOFS_Z, static_cast<DWORD>(z), wheel.timestamp);
}

} // namespace zelplat::input
