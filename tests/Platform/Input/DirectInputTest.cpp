// The DirectInput object and the set-up calls of its devices: what each refuses
// and with which code.
#include "InputFixture.h"

#include "Platform/Input/InputSimulation.h"

using DirectInput = InputFixture;

namespace {

// Matches neither the system keyboard nor the system mouse, so it serves both as an unregistered
// device and as an unknown property identifier. It shares its tail with GUID_SysMouse and differs
// in the first field, so a comparison of the later bytes alone would wrongly accept it.
const GUID kOtherDevice = {0x6F1D2B70, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

} // namespace

TEST_F(DirectInput, CreateRefusesWhatTheVersionAndInterfaceDoNotAllow)
{
    struct Case {
        HINSTANCE instance;
        DWORD version;
        const GUID* iid;
        HRESULT expected;
    };
    HINSTANCE module = GetModuleHandleW(nullptr);
    // The refused rows each change one argument of an accepted row, so the code returned can be
    // traced to that argument. Versions below 0x0800 and above it get different codes.
    const Case cases[] = {
        {module, 0x0800, &IID_IDirectInput8W, DI_OK},
        {module, 0x0800, &IID_IDirectInput8A, DI_OK},
        {nullptr, 0x0800, &IID_IDirectInput8W, DIERR_INVALIDPARAM},
        {module, 0x0700, &IID_IDirectInput8W, DIERR_OLDDIRECTINPUTVERSION},
        {module, 0x0900, &IID_IDirectInput8W, DIERR_BETADIRECTINPUTVERSION},
        {module, 0x0800, &GUID_SysMouse, DIERR_NOINTERFACE},
    };
    for (const Case& c : cases) {
        // Starts non-null so that the null check after a refusal proves that the call cleared the
        // pointer.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(DirectInput8Create(c.instance, c.version, *c.iid, &out, nullptr), c.expected) << c.version;
        if (c.expected == DI_OK) {
            ASSERT_NE(out, nullptr);
            // A result of 0 shows that creation handed out exactly one reference. The cast is also
            // used for the IID_IDirectInput8A row, which works because Release sits in the same
            // IUnknown slot of both interfaces.
            EXPECT_EQ(static_cast<IDirectInput8W*>(out)->Release(), 0u);
        } else {
            EXPECT_EQ(out, nullptr);
        }
    }
    // Kept out of the table because the loop inspects the returned pointer, and here there is
    // none.
    EXPECT_EQ(DirectInput8Create(module, 0x0800, IID_IDirectInput8W, nullptr, nullptr), DIERR_INVALIDPARAM);
}

TEST_F(DirectInput, CreateDeviceMakesKeyboardsAndMiceOnly)
{
    // Non-null at first, so the refused CreateDevice has to write the null itself.
    IDirectInputDevice8W* device = reinterpret_cast<IDirectInputDevice8W*>(1);
    EXPECT_EQ(input->CreateDevice(kOtherDevice, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(input->CreateDevice(GUID_SysKeyboard, nullptr, nullptr), DIERR_INVALIDPARAM);
    // Neither refused call may leave a device behind in the count.
    EXPECT_EQ(zelplat::InputDeviceCount(), 0);
    IDirectInputDevice8W* keyboard = Create(GUID_SysKeyboard);
    IDirectInputDevice8W* mouse = Create(GUID_SysMouse);
    EXPECT_NE(keyboard, mouse);
    EXPECT_EQ(zelplat::InputDeviceCount(), 2);
    // Devices outlive the object that made them.
    input->Release();
    // The test has given up its reference, so the member must not be used as a live object from
    // here on.
    input = nullptr;
    // 2 and then 1 means the device held one reference before the call: releasing its creator
    // neither took that away nor added another.
    EXPECT_EQ(keyboard->AddRef(), 2u);
    EXPECT_EQ(keyboard->Release(), 1u);
    EXPECT_EQ(zelplat::InputDeviceCount(), 2);
}

TEST_F(DirectInput, EachDeviceTakesItsOwnStandardFormat)
{
    IDirectInputDevice8W* keyboard = Create(GUID_SysKeyboard);
    IDirectInputDevice8W* mouse = Create(GUID_SysMouse);
    EXPECT_EQ(keyboard->SetDataFormat(nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->SetDataFormat(&c_dfDIKeyboard), DIERR_INVALIDPARAM);
    // Differs from the accepted mouse format in the axis flag alone, so the refusal must come from
    // asking for absolute axes, not from the object list or the size.
    DIDATAFORMAT absolute = c_dfDIMouse;
    absolute.dwFlags = DIDF_ABSAXIS;
    EXPECT_EQ(mouse->SetDataFormat(&absolute), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    EXPECT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    // Three 4-byte axes and four button bytes make 16. The format's data size has to agree with
    // the structure the caller passes to GetDeviceState, and the keyboard's 256 is one byte per
    // key code.
    EXPECT_EQ(sizeof(DIMOUSESTATE), 16u);
    EXPECT_EQ(c_dfDIMouse.dwDataSize, 16u);
    EXPECT_EQ(c_dfDIKeyboard.dwDataSize, 256u);
}

TEST_F(DirectInput, CooperativeLevelsNeedOneOfEachPairAndAWindowWhereTheyMust)
{
    IDirectInputDevice8W* keyboard = Create(GUID_SysKeyboard);
    // The handle stays non-null after the window is destroyed. This lets the table show that a
    // stale window is refused even at the non-exclusive background level, where a null window is
    // accepted.
    HWND dead = Make();
    DestroyWindow(dead);
    struct Case {
        HWND hwnd;
        DWORD flags;
        HRESULT expected;
    };
    // The rows run against one keyboard that is not acquired, so a later accepted level can
    // replace an earlier one. The first four break the rule of one flag from each pair, the next
    // three pass an unusable window, and the eighth is well formed but unsupported for a keyboard.
    const Case cases[] = {
        {window, 0, DIERR_INVALIDPARAM},
        {window, DISCL_NONEXCLUSIVE, DIERR_INVALIDPARAM},
        {window, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
        {nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {nullptr, DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
        {dead, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
        {window, DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED},
        {nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK},
        {window, DISCL_EXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY, DI_OK},
        {window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DI_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyboard->SetCooperativeLevel(c.hwnd, c.flags), c.expected) << std::hex << c.flags;
    IDirectInputDevice8W* mouse = Create(GUID_SysMouse);
    // The same flags that the keyboard refuses with DIERR_UNSUPPORTED are accepted for a mouse, so
    // the restriction belongs to the device type.
    EXPECT_EQ(mouse->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_BACKGROUND), DI_OK);
}

TEST_F(DirectInput, AcquireNeedsAFormatAndTheFocusForTheForegroundLevel)
{
    IDirectInputDevice8W* keyboard = Create(GUID_SysKeyboard);
    // The missing data format is reported here before any level or focus has been set up.
    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    HWND other = Make();
    ShowWindow(other, SW_SHOW);
    // Showing the second window must have moved the focus, otherwise the refusal expected next
    // would not be tested.
    ASSERT_EQ(GetFocus(), other);
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    SetFocus(window);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
    // Set-up calls wait for the release of the acquisition.
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    // This level would be valid on a released device, so the refusal comes from the acquisition
    // and not from the flags.
    EXPECT_EQ(keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DIERR_ACQUIRED);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
    // The second argument is the result the read is expected to return. The helper still hands
    // back its 256 bytes when the read fails.
    EXPECT_EQ(KeyState(keyboard, DIERR_NOTACQUIRED).size(), 256u);
    // Without a level the device is non-exclusive background: no focus needed.
    IDirectInputDevice8W* mouse = Create(GUID_SysMouse);
    ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    // Puts the focus on a window the mouse was never tied to, so a successful Acquire cannot be
    // due to focus.
    SetFocus(other);
    EXPECT_EQ(mouse->Acquire(), DI_OK);
}

TEST_F(DirectInput, BufferSizeIsADevicePropertySetBeforeAcquiring)
{
    // The false leaves the device unacquired, and no buffer size is given, which is why the first
    // GetDeviceData reports DIERR_NOTBUFFERED.
    IDirectInputDevice8W* mouse = Ready(GUID_SysMouse, false);
    DIDEVICEOBJECTDATA record{};
    DWORD count = 1;
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    EXPECT_EQ(mouse->GetDeviceData(sizeof(record), &record, &count, 0), DIERR_NOTBUFFERED);
    EXPECT_EQ(SetBufferSize(mouse, 64), DIERR_ACQUIRED);
    ASSERT_EQ(mouse->Unacquire(), DI_OK);

    // A valid request to be copied: the variants below each spoil one part of it, and the final
    // call shows that the unspoiled block is accepted.
    DIPROPDWORD p{};
    p.diph.dwSize = sizeof(DIPROPDWORD);
    p.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    p.diph.dwHow = DIPH_DEVICE;
    p.dwData = 64;
    EXPECT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->SetProperty(kOtherDevice, &p.diph), DIERR_UNSUPPORTED);
    DIPROPDWORD byOffset = p;
    byOffset.diph.dwHow = DIPH_BYOFFSET;
    byOffset.diph.dwObj = DIMOFS_X;
    EXPECT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, &byOffset.diph), DIERR_INVALIDPARAM);
    DIPROPDWORD badHeader = p;
    badHeader.diph.dwHeaderSize = 12;
    EXPECT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, &badHeader.diph), DIERR_INVALIDPARAM);
    DIPROPDWORD badSize = p;
    badSize.diph.dwSize = sizeof(DIPROPHEADER);
    EXPECT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, &badSize.diph), DIERR_INVALIDPARAM);
    // A copy of the identifier names the same property.
    const GUID copy = DIPROP_BUFFERSIZE;
    // The copy lives at a different address, so acceptance depends on comparing the identifier's
    // contents, not its location.
    EXPECT_EQ(mouse->SetProperty(copy, &p.diph), DI_OK);
}

TEST_F(DirectInput, DeviceReadsCheckTheirArguments)
{
    IDirectInputDevice8W* keyboard = Ready(GUID_SysKeyboard);
    IDirectInputDevice8W* mouse = Ready(GUID_SysMouse, true, 0);
    BYTE keys[256];
    DIMOUSESTATE state;
    // One byte short of the 256 the keyboard format needs; the mouse read below errs in the other
    // direction with 16 + 4 = 20. The size must match exactly, not merely be large enough.
    EXPECT_EQ(keyboard->GetDeviceState(255, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->GetDeviceState(256, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state) + 4, &state), DIERR_INVALIDPARAM);
    // The buffer size cannot change during an acquisition, so the device is released, resized and
    // acquired again.
    ASSERT_EQ(mouse->Unacquire(), DI_OK);
    ASSERT_EQ(SetBufferSize(mouse, 8), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    DIDEVICEOBJECTDATA records[2];
    DWORD count = 2;
    EXPECT_EQ(mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, nullptr, 0), DIERR_INVALIDPARAM);
    // 28 bytes is neither the 16-byte short record nor the full one, so the call cannot know how
    // to lay out its output.
    EXPECT_EQ(mouse->GetDeviceData(20 + 8, records, &count, 0), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA_DX3), records, &count, 0), DI_OK);
    // The count goes in as the capacity, 2, and comes back as the number of records delivered. An
    // empty buffer is a success with 0.
    EXPECT_EQ(count, 0u);
}
