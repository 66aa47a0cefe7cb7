// The DirectInput object: it only makes devices, which live on their own once
// made (a device does not need the object that created it).
#include <cstring>

#include "Platform/Input/InputDevice.h"

// Callers enter through DirectInput8Create, which checks its arguments and hands out a
// CDirectInput8 holding one reference. CreateDevice on that object turns a GUID into a device kind
// and returns a new CInputDevice, again with one reference for the caller to release. Both
// functions null the output pointer before the remaining checks, so a refused call leaves null
// there.
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID IID_IDirectInput8W = {0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID DIPROP_BUFFERSIZE = {0x00000001, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}};

// A device compares dwSize and dwDataSize with its own, so 256 must stay equal to the size of its
// key array.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 256, 256, nullptr};
const DIDATAFORMAT c_dfDIMouse = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, sizeof(DIMOUSESTATE), 7, nullptr};

namespace {

using zelplat::input::CInputDevice;
using zelplat::input::EDeviceKind;

bool SameGuid(const GUID& a, const GUID& b)
{
    // The fields take 4 + 2 + 2 + 8 = 16 bytes with no padding between them, so comparing bytes
    // compares exactly the fields.
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

class CDirectInput8 final : public IDirectInput8W {
  public:
    HRESULT QueryInterface(REFIID, void** ppvObj) override
    {
        if (ppvObj != nullptr) *ppvObj = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_RefCount; }
    ULONG Release() override
    {
        ULONG left = --m_RefCount;
        // The count is copied to a local first because the member is gone after the delete.
        if (left == 0) delete this;
        return left;
    }

    HRESULT CreateDevice(REFGUID rguid, LPDIRECTINPUTDEVICE8W* lplpDirectInputDevice, LPUNKNOWN pUnkOuter) override
    {
        if (lplpDirectInputDevice == nullptr) return DIERR_INVALIDPARAM;
        *lplpDirectInputDevice = nullptr;
        if (pUnkOuter != nullptr) return DIERR_INVALIDPARAM;
        if (SameGuid(rguid, GUID_SysKeyboard))
            *lplpDirectInputDevice = new CInputDevice(EDeviceKind::Keyboard);
        else if (SameGuid(rguid, GUID_SysMouse))
            *lplpDirectInputDevice = new CInputDevice(EDeviceKind::Mouse);
        else
            return DIERR_DEVICENOTREG;
        return DI_OK;
    }

  private:
    ~CDirectInput8() override = default;
    ULONG m_RefCount = 1;
};

} // namespace

HRESULT DirectInput8Create(HINSTANCE hinst, DWORD dwVersion, REFIID riidltf, LPVOID* ppvOut, LPUNKNOWN punkOuter)
{
    if (ppvOut == nullptr) return DIERR_INVALIDPARAM;
    *ppvOut = nullptr;
    if (hinst == nullptr || punkOuter != nullptr) return DIERR_INVALIDPARAM;
    // Just one version passes: 0x0700 stops here and 0x0801 at the next check.
    if (dwVersion < DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
    if (dwVersion > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
    if (!SameGuid(riidltf, IID_IDirectInput8W) && !SameGuid(riidltf, IID_IDirectInput8A)) return DIERR_NOINTERFACE;
    *ppvOut = static_cast<IDirectInput8W*>(new CDirectInput8);
    return DI_OK;
}
