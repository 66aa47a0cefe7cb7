// What the devices collect from the SDL events the window layer's pump reads:
// key codes, buttons, axes and records, and what the focus takes away.
#include <algorithm>

#include "InputFixture.h"

#include "Platform/Input/InputSimulation.h"
#include "Platform/Window/WindowSimulation.h"

using InputDevice = InputFixture;

namespace {

// Turns a key state into the ascending list of codes whose byte is non-zero. Comparing the whole
// list checks that the expected keys are down and that no others are. The state must hold at least
// 256 bytes, since the index is not checked.
std::vector<int> DownCodes(const std::vector<BYTE>& state)
{
    std::vector<int> out;
    for (int i = 0; i < 256; ++i)
        if (state[static_cast<size_t>(i)] != 0) out.push_back(i);
    return out;
}

} // namespace

TEST_F(InputDevice, ScancodesGiveTheDirectInputCodeOfTheKey)
{
    IDirectInputDevice8W* keyboard = Ready(GUID_SysKeyboard);
    struct Case {
        SDL_Scancode scancode;
        int code;
    };
    // Pairs that share a meaning but not a code, such as Return and keypad Enter or the left and
    // right modifiers, are listed separately so that a mapping which merges them fails.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
        {SDL_SCANCODE_A, DIK_A},
        {SDL_SCANCODE_Z, DIK_Z},
        {SDL_SCANCODE_1, DIK_1},
        {SDL_SCANCODE_0, DIK_0},
        {SDL_SCANCODE_SPACE, DIK_SPACE},
        {SDL_SCANCODE_RETURN, DIK_RETURN},
        {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
        {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
        {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
        {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
        {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
        {SDL_SCANCODE_LALT, DIK_LMENU},
        {SDL_SCANCODE_RALT, DIK_RMENU},
        {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
        {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
        {SDL_SCANCODE_F1, DIK_F1},
        {SDL_SCANCODE_F10, DIK_F10},
        {SDL_SCANCODE_F11, DIK_F11},
        {SDL_SCANCODE_F12, DIK_F12},
        {SDL_SCANCODE_UP, DIK_UP},
        {SDL_SCANCODE_LEFT, DIK_LEFT},
        {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
        {SDL_SCANCODE_DELETE, DIK_DELETE},
        {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
        {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
        {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
        {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
        {SDL_SCANCODE_PAUSE, DIK_PAUSE},
        {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
        {SDL_SCANCODE_LGUI, DIK_LWIN},
        {SDL_SCANCODE_APPLICATION, DIK_APPS},
        {SDL_SCANCODE_GRAVE, DIK_GRAVE},
        {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
        {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
    };
    // Each key is released and the state checked empty before the next row, so a stuck key is
    // reported at its own row instead of spoiling the following ones. The test does not pump
    // between push and read.
    for (const Case& c : cases) {
        PushKey(window, c.scancode, true);
        EXPECT_EQ(DownCodes(KeyState(keyboard)), std::vector<int>{c.code}) << SDL_GetScancodeName(c.scancode);
        PushKey(window, c.scancode, false);
        EXPECT_TRUE(DownCodes(KeyState(keyboard)).empty());
    }
    // A key the layout does not have changes nothing.
    PushKey(window, SDL_SCANCODE_AUDIONEXT, true);
    // An unmapped key must not fall through to some default code such as 0, which DownCodes would
    // report as a pressed key.
    EXPECT_TRUE(DownCodes(KeyState(keyboard)).empty());
}

TEST_F(InputDevice, SimulatedKeysTakeTheSamePath)
{
    IDirectInputDevice8W* keyboard = Ready(GUID_SysKeyboard);
    zelplat::SimulateKey(DIK_RCONTROL, true);
    zelplat::SimulateKey(DIK_Q, true);
    // The keys were pressed in the opposite order: DownCodes sorts by code, and DIK_Q (0x10) comes
    // before DIK_RCONTROL (0x9D).
    EXPECT_EQ(DownCodes(KeyState(keyboard)), (std::vector<int>{DIK_Q, DIK_RCONTROL}));
    // Bit 0x8000 of GetKeyState marks a key as down, so the simulated press must reach the window
    // layer's key state as well as the device.
    EXPECT_NE(GetKeyState(VK_RCONTROL) & 0x8000, 0);
    EXPECT_NE(GetKeyState('Q') & 0x8000, 0);
    // The messages stay queued for the game.
    auto taken = Pump();
    // Counts one WM_KEYDOWN for each simulated key. Reading the device state earlier must not have
    // removed them from the message queue.
    EXPECT_EQ(std::count_if(taken.begin(), taken.end(), [](const MSG& m) { return m.message == WM_KEYDOWN; }), 2);
}

TEST_F(InputDevice, OnlyEventsWhileAcquiredCount)
{
    IDirectInputDevice8W* keyboard = Ready(GUID_SysKeyboard, false);
    PushKey(window, SDL_SCANCODE_A, true);
    // Has the press of A processed while the device is still unacquired. Left pending, it might be
    // read after Acquire and the test would no longer show what it claims.
    Pump();
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_TRUE(DownCodes(KeyState(keyboard)).empty());
    PushKey(window, SDL_SCANCODE_B, true);
    EXPECT_EQ(DownCodes(KeyState(keyboard)), std::vector<int>{DIK_B});
    ASSERT_EQ(keyboard->Unacquire(), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // No release of B was pushed, yet acquiring again starts from an empty state instead of
    // carrying held keys over.
    EXPECT_TRUE(DownCodes(KeyState(keyboard)).empty());
}

TEST_F(InputDevice, FocusLossTakesTheAcquisitionAndTheState)
{
    // Ready leaves both devices acquired here, and the mouse gets a 64-record buffer so that the
    // loss of records can be checked along with the loss of state.
    IDirectInputDevice8W* keyboard = Ready(GUID_SysKeyboard);
    IDirectInputDevice8W* mouse = Ready(GUID_SysMouse, true, 64);
    PushKey(window, SDL_SCANCODE_W, true);
    PushButton(SDL_BUTTON_LEFT, true);
    PushMotion(5, 0);
    Pump();
    // The user switches away: SDL reports the focus lost.
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    // Pressed after the focus has gone, so it must not turn up in the state once the keyboard is
    // acquired again.
    PushKey(window, SDL_SCANCODE_E, true);
    KeyState(keyboard, DIERR_INPUTLOST);
    MouseState(mouse, DIERR_INPUTLOST);
    // The press and movement pumped before the loss had been buffered; they cannot be fetched
    // afterwards.
    EXPECT_TRUE(TakeAll(mouse).empty());
    // Back again: nothing acquires by itself, and nothing held survives.
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    KeyState(keyboard, DIERR_INPUTLOST);
    // The focus has to be back, because these devices are refused by Acquire without it.
    ASSERT_EQ(GetFocus(), window);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    EXPECT_TRUE(DownCodes(KeyState(keyboard)).empty());
    DIMOUSESTATE m = MouseState(mouse);
    // The left button was never released and the movement of 5 never read, so zeros here mean that
    // the new acquisition starts afresh.
    EXPECT_EQ(m.rgbButtons[0], 0);
    EXPECT_EQ(m.lX, 0);
    // Starts as a failure code so that DI_OK below has to come from the read. It also shows that
    // an empty buffer after the focus change is neither an error nor an overflow.
    HRESULT hr = E_FAIL;
    EXPECT_TRUE(TakeAll(mouse, 64, &hr).empty());
    EXPECT_EQ(hr, DI_OK);
}

TEST_F(InputDevice, FocusGivenToAnotherWindowWithoutAnEventIsSeenAtTheRead)
{
    IDirectInputDevice8W* keyboard = Ready(GUID_SysKeyboard);
    HWND other = Make();
    // SW_SHOWNA shows the window without activating it, which leaves the focus where it was until
    // the SetFocus below moves it.
    ShowWindow(other, SW_SHOWNA);
    Pump();
    // No SDL event tells of this change of focus.
    SetFocus(other);
    KeyState(keyboard, DIERR_INPUTLOST);
    SetFocus(window);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    DestroyWindow(window);
    KeyState(keyboard, DIERR_INPUTLOST);
    // A read reports the lost acquisition, while a new Acquire reports that the device cannot be
    // had: the window its level was set with no longer exists, so it cannot regain the focus.
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
}

TEST_F(InputDevice, BackgroundDevicesKeepReadingWithoutTheFocus)
{
    // Set up step by step because the level must be background; the devices made by Ready lose
    // their input with the focus, as the tests above show.
    IDirectInputDevice8W* keyboard = Create(GUID_SysKeyboard);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    zelplat::SimulateFocus(window, false);
    PushKey(window, SDL_SCANCODE_X, true);
    // X arrives after the focus was taken from the window, and the acquisition made before that
    // still holds.
    EXPECT_EQ(DownCodes(KeyState(keyboard)), std::vector<int>{DIK_X});
    // Its window going takes the acquisition all the same.
    DestroyWindow(window);
    KeyState(keyboard, DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
}

TEST_F(InputDevice, AnotherApplicationTakingTheMouseLeavesTheKeyboard)
{
    IDirectInputDevice8W* keyboard = Ready(GUID_SysKeyboard);
    IDirectInputDevice8W* mouse = Ready(GUID_SysMouse);
    // The GUID selects which device is taken, so the keyboard read below must still succeed.
    // Passing false gives the mouse back, but the device still has to be acquired again before it
    // can be used.
    zelplat::SimulateInputDeviceTaken(GUID_SysMouse, true);
    MouseState(mouse, DIERR_INPUTLOST);
    EXPECT_EQ(mouse->Acquire(), DIERR_OTHERAPPHASPRIO);
    KeyState(keyboard, DI_OK);
    zelplat::SimulateInputDeviceTaken(GUID_SysMouse, false);
    EXPECT_EQ(mouse->Acquire(), DI_OK);
}

TEST_F(InputDevice, MouseStateHasFourButtonsAndTheMovementSinceTheLastRead)
{
    IDirectInputDevice8W* mouse = Ready(GUID_SysMouse);
    // Movement adds up until it is read: 3 + 4 = 7 across and -2 + 1 = -1 down. For the wheel, the
    // push marked true counts the other way, so 2 - 1 leaves one notch of 120.
    PushMotion(3, -2);
    PushMotion(4, 1);
    PushWheel(2);
    PushWheel(1, true);
    // The position in this list is the expected index in rgbButtons: left 0, right 1, middle 2, X1
    // 3.
    const Uint8 buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1};
    for (int i = 0; i < 4; ++i) {
        PushButton(buttons[i], true);
        DIMOUSESTATE s = MouseState(mouse);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(s.rgbButtons[b], b == i ? 0x80 : 0) << i << " " << b;
        // The first read takes the accumulated movement and resets it, so the later passes, with
        // no new motion, must find zero. Buttons differ: they show what is held at the time, not
        // what changed.
        if (i == 0) {
            EXPECT_EQ(s.lX, 7);
            EXPECT_EQ(s.lY, -1);
            EXPECT_EQ(s.lZ, 120);
        } else {
            EXPECT_EQ(s.lX, 0);
            EXPECT_EQ(s.lZ, 0);
        }
        // Without this release the next pass would find two buttons down and fail its check of the
        // other three.
        PushButton(buttons[i], false);
    }
    // The fifth button has no place in the state.
    PushButton(SDL_BUTTON_X2, true);
    DIMOUSESTATE s = MouseState(mouse);
    // Four zero bytes show that the extra button neither sets a slot of its own nor spills into
    // another.
    EXPECT_EQ(std::count(s.rgbButtons, s.rgbButtons + 4, 0), 4);
}

TEST_F(InputDevice, BufferedRecordsComeInOrderWithSignedMovement)
{
    IDirectInputDevice8W* mouse = Ready(GUID_SysMouse, true, 64);
    IDirectInputDevice8W* keyboard = Ready(GUID_SysKeyboard, true, 8);
    PushMotion(-3, 0);
    PushKey(window, SDL_SCANCODE_K, true);
    // The last argument marks this press as an auto-repeat of the key already held.
    PushKey(window, SDL_SCANCODE_K, true, true);
    PushButton(SDL_BUTTON_RIGHT, true);
    PushMotion(2, 5);
    PushWheel(-1);
    PushButton(SDL_BUTTON_RIGHT, false);
    PushKey(window, SDL_SCANCODE_K, false);
    auto records = TakeAll(mouse);
    struct Expected {
        DWORD ofs;
        LONG data;
    };
    // An axis that did not move makes no record, so (-3, 0) gives X alone while (2, 5) gives X and
    // then Y. A wheel step of -1 becomes -120. Presses carry 0x80 and releases 0.
    const Expected expected[] = {{DIMOFS_X, -3}, {DIMOFS_BUTTON1, 0x80}, {DIMOFS_X, 2},
                                 {DIMOFS_Y, 5},  {DIMOFS_Z, -120},       {DIMOFS_BUTTON1, 0}};
    // Stops the test on a size mismatch, since the loop below uses the same index for both arrays.
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].dwOfs, expected[i].ofs) << i;
        // dwData is unsigned, so a movement of -3 is stored as 0xFFFFFFFD and has to be cast back
        // before it is compared.
        EXPECT_EQ(static_cast<LONG>(records[i].dwData), expected[i].data) << i;
        if (i > 0) {
            EXPECT_GT(records[i].dwSequence, records[i - 1].dwSequence);
        }
    }
    // The keyboard's repeat adds no record; the sequence orders both devices.
    auto keys = TakeAll(keyboard);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].dwOfs, static_cast<DWORD>(DIK_K));
    EXPECT_EQ(keys[0].dwData, 0x80u);
    EXPECT_EQ(keys[1].dwData, 0u);
    // K was pressed after the first motion and before the right button, so its number must fall
    // between those of mouse records 0 and 1. This holds only if both devices draw on one counter.
    EXPECT_GT(keys[0].dwSequence, records[0].dwSequence);
    EXPECT_LT(keys[0].dwSequence, records[1].dwSequence);
}

TEST_F(InputDevice, PeekLeavesRecordsAndANullBufferDiscardsThem)
{
    IDirectInputDevice8W* mouse = Ready(GUID_SysMouse, true, 64);
    for (int i = 1; i <= 3; ++i)
        PushMotion(i, 0);
    DIDEVICEOBJECTDATA record{};
    DWORD count = 1;
    // The peek returns the oldest record, with value 1, and leaves it in the buffer for the next
    // call to remove.
    ASSERT_EQ(mouse->GetDeviceData(sizeof(record), &record, &count, DIGDD_PEEK), DI_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(record.dwData, 1u);
    count = 1;
    // With no buffer to fill, the count says how many records to drop. Dropping one removes the
    // value 1, so the next read starts at 2; had the peek already consumed it, that read would
    // start at 3.
    ASSERT_EQ(mouse->GetDeviceData(sizeof(record), nullptr, &count, 0), DI_OK);
    EXPECT_EQ(count, 1u);
    // The short record form gets the same fields without uAppData.
    DIDEVICEOBJECTDATA_DX3 shortRecords[2]{};
    count = 2;
    // The cast satisfies the parameter type; the size passed first is what tells the device which
    // record layout to write.
    ASSERT_EQ(mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA_DX3), reinterpret_cast<DIDEVICEOBJECTDATA*>(shortRecords),
                                   &count, 0),
              DI_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(shortRecords[0].dwData, 2u);
    EXPECT_EQ(shortRecords[1].dwData, 3u);
    EXPECT_EQ(shortRecords[1].dwOfs, static_cast<DWORD>(DIMOFS_X));
}

TEST_F(InputDevice, AFullBufferKeepsTheOldestRecordsAndSaysSoOnce)
{
    IDirectInputDevice8W* mouse = Ready(GUID_SysMouse, true, 64);
    // 40 diagonal moves are 80 records; the buffer holds 64.
    for (int i = 1; i <= 40; ++i)
        PushMotion(i, i);
    HRESULT hr = E_FAIL;
    auto records = TakeAll(mouse, 100, &hr);
    EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
    ASSERT_EQ(records.size(), 64u);
    EXPECT_EQ(records.front().dwData, 1u);
    EXPECT_EQ(records.back().dwOfs, static_cast<DWORD>(DIMOFS_Y));
    // 64 records are the X and Y of the first 32 moves, so the last one kept is the Y of move 32.
    // Dropping the oldest instead would have ended at 40.
    EXPECT_EQ(records.back().dwData, 32u);
    // The immediate state still has all of the movement.
    EXPECT_EQ(MouseState(mouse).lX, 40 * 41 / 2);
    // The overflow was reported by the previous read and must not be reported again. The records
    // that did not fit are gone, so nothing is left to fetch.
    records = TakeAll(mouse, 100, &hr);
    EXPECT_EQ(hr, DI_OK);
    EXPECT_TRUE(records.empty());
    // Exactly full is no overflow.
    for (int i = 0; i < 32; ++i)
        PushMotion(1, 1);
    records = TakeAll(mouse, 100, &hr);
    EXPECT_EQ(hr, DI_OK);
    // 32 moves of two records each fill the 64 places exactly. This also shows that the buffer
    // takes records again after an overflow has been read.
    EXPECT_EQ(records.size(), 64u);
}

TEST_F(InputDevice, ABufferLargerThanTheLayerKeepsIsCut)
{
    // The largest DWORD is accepted as a size instead of being refused, but it does not set the
    // real capacity.
    IDirectInputDevice8W* mouse = Ready(GUID_SysMouse, true, 0xFFFFFFFFu);
    for (int i = 0; i < 600; ++i)
        PushMotion(1, 1);
    HRESULT hr = E_FAIL;
    auto records = TakeAll(mouse, 2000, &hr);
    EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
    // 600 moves make 1200 records and the read has room for 2000, so the 1024 returned is the
    // layer's own limit. The overflow code tells the caller that the other 176 were dropped.
    EXPECT_EQ(records.size(), 1024u);
}
