// The DirectInput 8 calls the library reads the keyboard and the mouse with,
// under their documented names, records, numbers and result codes. The devices
// are fed by the window layer's event pump: a device sees the events that
// arrive while it is acquired, and reading it first reads the events waiting.
#pragma once

#include "Platform/Input/DirectInputKeys.h"
#include "Platform/Unknown.h"

#define DIRECTINPUT_VERSION 0x0800

// Result codes.
#define DI_OK S_OK
#define DI_NOEFFECT S_FALSE
#define DI_BUFFEROVERFLOW S_FALSE
#define DI_PROPNOEFFECT S_FALSE
#define DIERR_GENERIC E_FAIL
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_OTHERAPPHASPRIO ((HRESULT)0x80070005)
#define DIERR_NOTACQUIRED ((HRESULT)0x8007000C)
#define DIERR_NOTINITIALIZED ((HRESULT)0x80070015)
#define DIERR_INPUTLOST ((HRESULT)0x8007001E)
#define DIERR_ACQUIRED ((HRESULT)0x800700AA)
#define DIERR_OLDDIRECTINPUTVERSION ((HRESULT)0x8007047E)
#define DIERR_BETADIRECTINPUTVERSION ((HRESULT)0x80070481)
#define DIERR_DEVICENOTREG ((HRESULT)0x80040154)
#define DIERR_NOTBUFFERED ((HRESULT)0x80040207)

// Cooperative levels.
#define DISCL_EXCLUSIVE 0x00000001
#define DISCL_NONEXCLUSIVE 0x00000002
#define DISCL_FOREGROUND 0x00000004
#define DISCL_BACKGROUND 0x00000008
#define DISCL_NOWINKEY 0x00000010

// Data format flags.
#define DIDF_ABSAXIS 0x00000001
#define DIDF_RELAXIS 0x00000002

// Property headers: how dwObj names the object.
#define DIPH_DEVICE 0
#define DIPH_BYOFFSET 1
#define DIPH_BYID 2

// GetDeviceData: leave the records in the buffer.
#define DIGDD_PEEK 0x00000001

// Offsets of the mouse's fields in DIMOUSESTATE; buffered records carry them.
#define DIMOFS_X 0
#define DIMOFS_Y 4
#define DIMOFS_Z 8
#define DIMOFS_BUTTON0 12
#define DIMOFS_BUTTON1 13
#define DIMOFS_BUTTON2 14
#define DIMOFS_BUTTON3 15

// One object of a data format; the layer knows the two standard formats by
// their size and flags and does not read the object tables.
struct DIOBJECTDATAFORMAT {
    const GUID* pguid;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
};

struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    DIOBJECTDATAFORMAT* rgodf;
};
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

// The keyboard's 256 key bytes (bit 7 down), indexed by DIK_ code.
extern const DIDATAFORMAT c_dfDIKeyboard;
// DIMOUSESTATE: relative axes and four buttons.
extern const DIDATAFORMAT c_dfDIMouse;

struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};

// One buffered change: the field's offset in the device state (a DIK_ code for
// the keyboard, a DIMOFS_ value for the mouse), the new button byte or the
// relative axis movement, milliseconds, and a sequence number that orders the
// records of all devices.
struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
    UINT_PTR uAppData;
};
// The record without uAppData, which GetDeviceData also accepts.
struct DIDEVICEOBJECTDATA_DX3 {
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
};

struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
typedef const DIPROPHEADER* LPCDIPROPHEADER;

struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};

// Device and interface identifiers.
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const GUID IID_IDirectInput8W;
extern const GUID IID_IDirectInput8A;
// The property of the buffer's size in records (0, the default, is unbuffered).
// A named object here, where the Windows headers make a reference of a small
// number, so that passing it is defined behaviour.
extern const GUID DIPROP_BUFFERSIZE;

class IDirectInputDevice8W : public IUnknown {
  public:
    // c_dfDIKeyboard for the keyboard, c_dfDIMouse for the mouse; another
    // format is DIERR_INVALIDPARAM, and so is a change while acquired
    // (DIERR_ACQUIRED).
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT lpdf) = 0;
    // One of DISCL_EXCLUSIVE and DISCL_NONEXCLUSIVE with one of
    // DISCL_FOREGROUND and DISCL_BACKGROUND; a foreground or exclusive level
    // needs a live window. Until it is called the level is non-exclusive
    // background. DIERR_ACQUIRED while acquired.
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD dwFlags) = 0;
    // Starts collecting with an empty state and buffer. DI_NOEFFECT when already
    // acquired; DIERR_INVALIDPARAM without a data format; DIERR_OTHERAPPHASPRIO
    // for a foreground device whose window does not have the focus. A foreground
    // device loses its acquisition, state and buffer when its window loses the
    // focus; it is not acquired again by itself.
    virtual HRESULT Acquire() = 0;
    // Drops the state and the buffer. DI_NOEFFECT when not acquired.
    virtual HRESULT Unacquire() = 0;
    // cbData must be the data format's size. The mouse's axes are the movement
    // since the last read. DIERR_INPUTLOST after a loss of the acquisition,
    // DIERR_NOTACQUIRED otherwise while not acquired.
    virtual HRESULT GetDeviceState(DWORD cbData, LPVOID lpvData) = 0;
    // Takes up to *pdwInOut records, oldest first, and writes the number taken
    // back; rgdod null discards them, DIGDD_PEEK leaves them. The events
    // waiting are read when the buffer is empty. DI_BUFFEROVERFLOW once after
    // records were lost to a full buffer (the newest are lost);
    // DIERR_NOTBUFFERED with a buffer size of 0.
    virtual HRESULT GetDeviceData(DWORD cbObjectData, DIDEVICEOBJECTDATA* rgdod, DWORD* pdwInOut, DWORD dwFlags) = 0;
    // DIPROP_BUFFERSIZE for the whole device (DIPH_DEVICE, object 0), in a
    // DIPROPDWORD; at most 1024 records are kept. DIERR_ACQUIRED while
    // acquired, DIERR_UNSUPPORTED for other properties.
    virtual HRESULT SetProperty(REFGUID rguidProp, LPCDIPROPHEADER pdiph) = 0;
};
typedef IDirectInputDevice8W* LPDIRECTINPUTDEVICE8W;

class IDirectInput8W : public IUnknown {
  public:
    // GUID_SysKeyboard or GUID_SysMouse; any other is DIERR_DEVICENOTREG. Each
    // call makes a new device with its own state and buffer.
    virtual HRESULT CreateDevice(REFGUID rguid, LPDIRECTINPUTDEVICE8W* lplpDirectInputDevice, LPUNKNOWN pUnkOuter) = 0;
};
typedef IDirectInput8W* LPDIRECTINPUT8W;

// hinst must be non-null (GetModuleHandleW(NULL)), dwVersion 0x0800 (older is
// DIERR_OLDDIRECTINPUTVERSION, newer DIERR_BETADIRECTINPUTVERSION), riidltf
// IID_IDirectInput8W or IID_IDirectInput8A, punkOuter null.
HRESULT DirectInput8Create(HINSTANCE hinst, DWORD dwVersion, REFIID riidltf, LPVOID* ppvOut, LPUNKNOWN punkOuter);
