// The facade's pass-through members all follow one rule: a missing device is
// a warning and a fixed answer, otherwise the device answers.
#include "Input/InputSystem.h"

#include "Core/Report.h"
#include "Input/InputKeyboard.h"
#include "Input/InputMouse.h"
#include "Platform/Window/WindowApi.h"

namespace zelcore {

namespace {

// Asks the device, or reports the warning and gives the fallback without one.
template <typename Device, typename Result, typename Ask>
Result AskDevice(Device* device, SReportFormat missing, Result fallback, Ask ask)
{
    // Covers the time before Init and after Release, and also a keyboard that Init never reached
    // because the mouse failed first.
    if (device == nullptr) {
        // The format object is built where the calling member writes its text, so the report names
        // that member's file and line, not this template's.
        ReportWarning(missing);
        return fallback;
    }
    // The callable runs before this returns, so the callers' lambdas can capture their arguments
    // by reference. Its result is converted to the fallback's type, which is why members pass
    // BYTE{0} or a cast 0 rather than a plain int.
    return ask(*device);
}

} // namespace

// Makes no device. Every pointer starts null, so the Release inside the first Init, or a
// destructor with no Init before it, has nothing to free.
CInputSystem::CInputSystem(CCore* core)
    : m_Core(core), m_DirectInput(nullptr), m_Mouse(nullptr), m_Keyboard(nullptr), m_hWnd(nullptr)
{
    if (m_Core == nullptr) ZEL_ERROR("Null memmory core!!! Input system.");
}

CInputSystem::~CInputSystem()
{
    Release();
    m_Core = nullptr;
}

ZELRESULT CInputSystem::Init(HWND window)
{
    // Stored before the devices are made: they receive only this object and get the window and the
    // DirectInput object through its getters. Release does not touch the window.
    m_hWnd = window;
    Release();
    void* created = nullptr;
    // The interface id must stay the wide one, because the untyped result is cast to
    // IDirectInput8W below.
    if (FAILED(DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W, &created,
                                  nullptr))) {
        ZEL_ERROR("Init. Create input device");
        return ZEL_FAIL;
    }
    m_DirectInput = static_cast<IDirectInput8W*>(created);
    m_Mouse = new CInputMouse(this);
    // On failure the mouse object stays set while m_Keyboard is still null. The next Release,
    // called by another Init or by the destructor, frees what was made.
    if (m_Mouse->Init() != ZEL_OK) {
        ZEL_ERROR("Init. Init mouse input");
        return ZEL_FAIL;
    }
    m_Keyboard = new CInputKeyboard(this);
    if (m_Keyboard->Init() != ZEL_OK) {
        ZEL_ERROR("Init. Init keyboard input");
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

// Keeps the DirectInput object and both device objects. A missing device is skipped without a
// warning, so before Init this just stores the window and returns ZEL_OK.
ZELRESULT CInputSystem::ReInit(HWND window)
{
    m_hWnd = window;
    bool mouseFailed = false;
    if (m_Mouse != nullptr && m_Mouse->ReInit() != ZEL_OK) {
        ZEL_ERROR("Re Init mouse.");
        // Remembered rather than returned, so the keyboard still gets its turn; a failed mouse
        // with a working keyboard ends in ZEL_FAIL at the last return.
        mouseFailed = true;
    }
    if (m_Keyboard != nullptr && m_Keyboard->ReInit() != ZEL_OK) {
        ZEL_ERROR("Re Init keyboard.");
        return ZEL_FAIL;
    }
    return mouseFailed ? ZEL_FAIL : ZEL_OK;
}

ZELRESULT CInputSystem::Release()
{
    // The devices go before the DirectInput object they were made with. Nulling each pointer lets
    // a second call, such as the destructor's after an explicit Release, find nothing to free.
    delete m_Mouse;
    m_Mouse = nullptr;
    delete m_Keyboard;
    m_Keyboard = nullptr;
    if (m_DirectInput != nullptr) m_DirectInput->Release();
    m_DirectInput = nullptr;
    return ZEL_OK;
}

// Nothing is rolled back: if the keyboard fails, the mouse stays acquired, and if the mouse fails,
// the keyboard is not tried.
ZELRESULT CInputSystem::Acquire()
{
    if (m_Mouse == nullptr) {
        ZEL_WARNING("Acquire. Acquire no init mouse input");
        return ZEL_FAIL;
    }
    if (m_Mouse->Acquire() != ZEL_OK) {
        ZEL_ERROR("Acquire. Mouse input acquire");
        return ZEL_FAIL;
    }
    if (m_Keyboard == nullptr) {
        ZEL_WARNING("Acquire. Acquire no init keyboard input");
        return ZEL_FAIL;
    }
    if (m_Keyboard->Acquire() != ZEL_OK) {
        ZEL_ERROR("Acquire. Keyboard input acquire");
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

// Stops early like Acquire, so a missing or failing mouse leaves the keyboard as it was.
ZELRESULT CInputSystem::UnAcquire()
{
    if (m_Mouse == nullptr) {
        ZEL_WARNING("UnAcquire. UnAcquire no init mouse input");
        return ZEL_FAIL;
    }
    if (m_Mouse->UnAcquire() != ZEL_OK) {
        ZEL_ERROR("UnAcquire. Mouse input Unacquire");
        return ZEL_FAIL;
    }
    if (m_Keyboard == nullptr) {
        ZEL_WARNING("UnAcquire. UnAcquire no init keyboard input");
        return ZEL_FAIL;
    }
    if (m_Keyboard->UnAcquire() != ZEL_OK) {
        ZEL_ERROR("UnAcquire. Keyboard input Unacquire");
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

// Unlike Acquire, this passes over a missing device in silence, so a frame loop running before
// Init gets ZEL_OK and no warning per frame.
ZELRESULT CInputSystem::Update()
{
    if (m_Mouse != nullptr && m_Mouse->Update() != ZEL_OK) {
        ZEL_ERROR("Update. Update mouse input\n");
        return ZEL_FAIL;
    }
    if (m_Keyboard != nullptr && m_Keyboard->Update() != ZEL_OK) {
        ZEL_ERROR("Update. Update keyboard input\n");
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

bool CInputSystem::IsKey(BYTE key, int mode)
{
    return AskDevice(m_Keyboard, ZW("IsKey. Null keyboard input!!!"), false,
                     [&](CInputKeyboard& k) { return k.IsKey(key, mode); });
}

bool CInputSystem::IsVKey(BYTE key, int mode)
{
    return AskDevice(m_Keyboard, ZW("IsVKey. Null keyboard input!!!"), false,
                     [&](CInputKeyboard& k) { return k.IsVKey(key, mode); });
}

// Without a keyboard, out is not written, so the caller must check the result before reading it.
bool CInputSystem::GetKey(BYTE* out, int size, int mode)
{
    return AskDevice(m_Keyboard, ZW("GetKey. Null keyboard input!!!"), false,
                     [&](CInputKeyboard& k) { return k.GetKeys(out, size, mode); });
}

bool CInputSystem::GetVKey(BYTE* out, int size, int mode)
{
    return AskDevice(m_Keyboard, ZW("GetVKey. Null keyboard input!!!"), false,
                     [&](CInputKeyboard& k) { return k.GetVKeys(out, size, mode); });
}

BYTE CInputSystem::IsKeyState(BYTE key)
{
    return AskDevice(m_Keyboard, ZW("IsKeyState. Null keyboard input!!!"), BYTE{0},
                     [&](CInputKeyboard& k) { return k.IsKeyState(key); });
}

BYTE CInputSystem::IsVKeyState(BYTE key)
{
    return AskDevice(m_Keyboard, ZW("IsVKeyState. Null keyboard input!!!"), BYTE{0},
                     [&](CInputKeyboard& k) { return k.IsVKeyState(key); });
}

// A missing keyboard also yields 0, so the return value alone does not tell that case apart; the
// warning does.
unsigned short CInputSystem::GetChar(BYTE virtualKey)
{
    return AskDevice(m_Keyboard, ZW("GetChar. Null keyboard input!!!"), static_cast<unsigned short>(0),
                     [&](CInputKeyboard& k) { return k.GetChar(virtualKey); });
}

unsigned short CInputSystem::GetCharEx(BYTE virtualKey, BYTE* keyState)
{
    return AskDevice(m_Keyboard, ZW("GetCharEx. Null keyboard input!!!"), static_cast<unsigned short>(0),
                     [&](CInputKeyboard& k) { return k.GetCharEx(virtualKey, keyState); });
}

bool CInputSystem::IsAnyKeys()
{
    return AskDevice(m_Keyboard, ZW("IsAnyKeys. Null keyboard input!!!"), false,
                     [](CInputKeyboard& k) { return k.IsAnyKeys(); });
}

bool CInputSystem::IsAnyVKeys()
{
    return AskDevice(m_Keyboard, ZW("IsAnyVKeys. Null keyboard input!!!"), false,
                     [](CInputKeyboard& k) { return k.IsAnyVKeys(); });
}

bool CInputSystem::IsButton(BYTE button, int mode)
{
    return AskDevice(m_Mouse, ZW("IsButton. Null memory input!!!"), false,
                     [&](CInputMouse& m) { return m.IsButton(button, mode); });
}

// As with GetKey, a missing mouse leaves out unwritten.
bool CInputSystem::GetButton(BYTE* out, int size, int mode)
{
    return AskDevice(m_Mouse, ZW("GetButton. Null memory input!!!"), false,
                     [&](CInputMouse& m) { return m.GetButton(out, size, mode); });
}

bool CInputSystem::IsAnyButton()
{
    return AskDevice(m_Mouse, ZW("IsAnyButton. Null memory input!!!"), false,
                     [](CInputMouse& m) { return m.IsAnyButton(); });
}

bool CInputSystem::IsMove()
{
    return AskDevice(m_Mouse, ZW("IsMove. Null memory input!!!"), false, [](CInputMouse& m) { return m.IsMove(); });
}

// The value goes into the current keyboard object. Init deletes that object and makes a new one,
// so the setting has to be given again after Init.
ZELRESULT CInputSystem::SetSpeedKeyboardPressed(float seconds)
{
    return AskDevice(m_Keyboard, ZW("SetSpeedKeyboardPressed. Null keyboard input!!!"), ZEL_FAIL,
                     [&](CInputKeyboard& k) {
                         k.SetTimePressed(seconds);
                         // Supplied here, not by the device: ZEL_OK means that a keyboard was
                         // there to take the value. The mouse setters below work the same way.
                         return ZEL_OK;
                     });
}

ZELRESULT CInputSystem::SetSpeedMousePressed(float seconds)
{
    return AskDevice(m_Mouse, ZW("SetSpeedMousePressed. Null mouse input!!!"), ZEL_FAIL, [&](CInputMouse& m) {
        m.SetTimePressed(seconds);
        return ZEL_OK;
    });
}

// The axis is not checked here; it reaches the mouse as given.
ZELRESULT CInputSystem::SetSpeedMouseAxis(int axis, float factor)
{
    return AskDevice(m_Mouse, ZW("SetSpeedMouseAxis. Null mouse input!!!"), ZEL_FAIL, [&](CInputMouse& m) {
        m.SetSpeedAxis(axis, factor);
        return ZEL_OK;
    });
}

ZELRESULT CInputSystem::SetSpeedDbClick(float seconds)
{
    return AskDevice(m_Mouse, ZW("SetSpeedDbClick. Null mouse input!!!"), ZEL_FAIL, [&](CInputMouse& m) {
        m.SetTimeDbClick(seconds);
        return ZEL_OK;
    });
}

// The bounds are passed on in the same order, all minimums before all maximums, without comparing
// them here.
ZELRESULT CInputSystem::SetPositionRange(int minX, int minY, int minZ, int maxX, int maxY, int maxZ)
{
    return AskDevice(m_Mouse, ZW("SetPosistionRange. Null mouse input!!!"), ZEL_FAIL, [&](CInputMouse& m) {
        m.SetPositionRange(minX, minY, minZ, maxX, maxY, maxZ);
        return ZEL_OK;
    });
}

ZELRESULT CInputSystem::SetPosition(const zelmath::Vec3<float>& position)
{
    return AskDevice(m_Mouse, ZW("SetPosition. Null mouse input!!!"), ZEL_FAIL, [&](CInputMouse& m) {
        m.SetPosition(position);
        return ZEL_OK;
    });
}

// On ZEL_FAIL position keeps whatever the caller had in it.
ZELRESULT CInputSystem::GetPosition(zelmath::Vec3<float>& position)
{
    return AskDevice(m_Mouse, ZW("GetPosition. Null mouse input!!!"), ZEL_FAIL, [&](CInputMouse& m) {
        m.GetPosition(position);
        return ZEL_OK;
    });
}

ZELRESULT CInputSystem::GetDelta(zelmath::Vec3<float>& delta)
{
    return AskDevice(m_Mouse, ZW("GetDelta. Null mouse input!!!"), ZEL_FAIL, [&](CInputMouse& m) {
        m.GetDelta(delta);
        return ZEL_OK;
    });
}

// Lent without an added reference: the caller must not release it, and the pointer is no longer
// valid for the caller once Release or another Init has run.
IDirectInput8W* CInputSystem::GetDirectInput()
{
    return m_DirectInput;
}

// Still returns the last window after Release, which clears the devices but not this handle.
HWND CInputSystem::GetHWnd()
{
    return m_hWnd;
}

} // namespace zelcore
