// The facade: start-up, acquisition, the frame's update order, re-initialising
// for a new window, and the answers and warnings without devices.
#include "InputSystemFixture.h"

using zelcore::ZEL_FAIL;
using zelcore::ZEL_OK;
using InputSystem = InputSystemFixture;

TEST_F(InputSystem, ANullCoreIsReported)
{
    // The object lives and dies inside the lambda, so the captured reports cover its destruction
    // too.
    std::string reports = ReportsOf([] { zelcore::CInputSystem orphan(nullptr); });
    EXPECT_NE(reports.find("ERROR: Null memmory core!!! Input system."), std::string::npos) << reports;
}

TEST_F(InputSystem, QueriesWithoutDevicesWarnAndGiveTheFallback)
{
    BYTE out[8] = {};
    zelmath::Vec3f v;
    struct Case {
        const char* message;
        // The lambdas cast each answer to long, so that booleans, bytes, characters and result
        // codes fit one table. Queries about keys, buttons and movement fall back to 0, while the
        // setters, GetPosition, GetDelta and acquisition give ZEL_FAIL.
        std::function<long()> call;
        long expected;
    };
    zelcore::CInputSystem& s = *system;
    const Case cases[] = {
        {"IsKey. Null keyboard input!!!", [&] { return long(s.IsKey(DIK_A, 1)); }, 0},
        {"IsVKey. Null keyboard input!!!", [&] { return long(s.IsVKey('A', 1)); }, 0},
        {"GetKey. Null keyboard input!!!", [&] { return long(s.GetKey(out, 8, 0)); }, 0},
        {"GetVKey. Null keyboard input!!!", [&] { return long(s.GetVKey(out, 8, 0)); }, 0},
        {"IsKeyState. Null keyboard input!!!", [&] { return long(s.IsKeyState(DIK_A)); }, 0},
        {"IsVKeyState. Null keyboard input!!!", [&] { return long(s.IsVKeyState('A')); }, 0},
        {"GetChar. Null keyboard input!!!", [&] { return long(s.GetChar('A')); }, 0},
        {"GetCharEx. Null keyboard input!!!", [&] { return long(s.GetCharEx('A', out)); }, 0},
        {"IsAnyKeys. Null keyboard input!!!", [&] { return long(s.IsAnyKeys()); }, 0},
        {"IsAnyVKeys. Null keyboard input!!!", [&] { return long(s.IsAnyVKeys()); }, 0},
        {"IsButton. Null memory input!!!", [&] { return long(s.IsButton(0, 0)); }, 0},
        {"GetButton. Null memory input!!!", [&] { return long(s.GetButton(out, 8, 0)); }, 0},
        {"IsAnyButton. Null memory input!!!", [&] { return long(s.IsAnyButton()); }, 0},
        {"IsMove. Null memory input!!!", [&] { return long(s.IsMove()); }, 0},
        {"SetSpeedKeyboardPressed. Null keyboard input!!!", [&] { return long(s.SetSpeedKeyboardPressed(1)); },
         ZEL_FAIL},
        {"SetSpeedMousePressed. Null mouse input!!!", [&] { return long(s.SetSpeedMousePressed(1)); }, ZEL_FAIL},
        {"SetSpeedMouseAxis. Null mouse input!!!", [&] { return long(s.SetSpeedMouseAxis(0, 1)); }, ZEL_FAIL},
        {"SetSpeedDbClick. Null mouse input!!!", [&] { return long(s.SetSpeedDbClick(1)); }, ZEL_FAIL},
        {"SetPosistionRange. Null mouse input!!!", [&] { return long(s.SetPositionRange(0, 0, 0, 1, 1, 1)); },
         ZEL_FAIL},
        {"SetPosition. Null mouse input!!!", [&] { return long(s.SetPosition(v)); }, ZEL_FAIL},
        {"GetPosition. Null mouse input!!!", [&] { return long(s.GetPosition(v)); }, ZEL_FAIL},
        {"GetDelta. Null mouse input!!!", [&] { return long(s.GetDelta(v)); }, ZEL_FAIL},
        {"Acquire. Acquire no init mouse input", [&] { return long(s.Acquire()); }, ZEL_FAIL},
        {"UnAcquire. UnAcquire no init mouse input", [&] { return long(s.UnAcquire()); }, ZEL_FAIL},
    };
    for (const Case& c : cases) {
        // Preset to something other than 0, so that a call which gave no answer cannot pass for
        // that fallback.
        long result = -7;
        std::string reports = ReportsOf([&] { result = c.call(); });
        EXPECT_EQ(result, c.expected) << c.message;
        EXPECT_NE(reports.find(std::string("WARNING: ") + c.message), std::string::npos) << c.message << reports;
        EXPECT_EQ(reports.find("ERROR"), std::string::npos) << reports;
    }
    // Without devices there is nothing to update or release.
    EXPECT_EQ(s.Update(), ZEL_OK);
    EXPECT_EQ(s.ReInit(window), ZEL_OK);
    EXPECT_EQ(s.Release(), ZEL_OK);
}

TEST_F(InputSystem, InitMakesBothDevicesUnacquiredAndInitAgainReplacesThem)
{
    ASSERT_EQ(system->Init(window), ZEL_OK);
    EXPECT_EQ(zelplat::InputDeviceCount(), 2);
    EXPECT_NE(system->GetDirectInput(), nullptr);
    EXPECT_EQ(system->GetHWnd(), window);
    // Not acquired: a key goes unseen.
    zelplat::SimulateKey(DIK_A, true);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    EXPECT_FALSE(system->IsKey(DIK_A, 6));

    ASSERT_EQ(system->SetSpeedKeyboardPressed(0.25f), ZEL_OK);
    ASSERT_EQ(system->Init(window), ZEL_OK);
    // Still two, not four: Init has to let go of the earlier pair, or each new start would leave
    // two more devices behind.
    EXPECT_EQ(zelplat::InputDeviceCount(), 2);
    EXPECT_EQ(system->Release(), ZEL_OK);
    EXPECT_EQ(zelplat::InputDeviceCount(), 0);
    EXPECT_EQ(system->GetDirectInput(), nullptr);
    EXPECT_EQ(system->Init(window), ZEL_OK);
    // Destroying the system without a Release must free the devices as well.
    system.reset();
    EXPECT_EQ(zelplat::InputDeviceCount(), 0);
}

TEST_F(InputSystem, InitWithoutAWindowFailsAtTheMouse)
{
    // Init makes the mouse before the keyboard and stops at the first failure. The null window is
    // refused at the cooperative level, and one cause gives two errors: the first names the step,
    // the second the device that failed.
    std::string reports = ReportsOf([&] { EXPECT_EQ(system->Init(nullptr), ZEL_FAIL); });
    EXPECT_NE(reports.find("ERROR: Init. Set cooperative level mouse input"), std::string::npos) << reports;
    EXPECT_NE(reports.find("ERROR: Init. Init mouse input"), std::string::npos) << reports;
    // The keyboard was never made.
    reports = ReportsOf([&] { EXPECT_FALSE(system->IsKey(DIK_A, 0)); });
    EXPECT_NE(reports.find("WARNING: IsKey. Null keyboard input!!!"), std::string::npos);
}

TEST_F(InputSystem, AcquireNeedsTheFocusAndReportsTheMouseFirst)
{
    ASSERT_EQ(system->Init(window), ZEL_OK);
    zelplat::SimulateFocus(window, false);
    // Without the focus the mouse cannot be acquired, and Acquire returns before it tries the
    // keyboard, which is why no report mentions one.
    std::string reports = ReportsOf([&] { EXPECT_EQ(system->Acquire(), ZEL_FAIL); });
    EXPECT_NE(reports.find("ERROR: Acquire. Acquire mouse input"), std::string::npos) << reports;
    EXPECT_NE(reports.find("ERROR: Acquire. Mouse input acquire"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("keyboard"), std::string::npos) << reports;
    zelplat::SimulateFocus(window, true);
    EXPECT_EQ(system->Acquire(), ZEL_OK);
    EXPECT_EQ(system->UnAcquire(), ZEL_OK);
    // Unacquired devices update without reading.
    EXPECT_EQ(Frame(0.1), ZEL_OK);
}

TEST_F(InputSystem, AFailingMouseLeavesTheKeyboardAsItWas)
{
    Start();
    zelplat::SimulateInputDeviceTaken(GUID_SysMouse, true);
    zelplat::SimulateKey(DIK_K, true);
    // Update reads the mouse first and returns when that fails, so the keyboard is not read and
    // the press of K stays unseen in this frame.
    std::string reports = ReportsOf([&] { EXPECT_EQ(Frame(0.1), ZEL_FAIL); });
    EXPECT_NE(reports.find("ERROR: Update. Get device state mouse input"), std::string::npos) << reports;
    EXPECT_NE(reports.find("ERROR: Update. Update mouse input\n"), std::string::npos) << reports;
    EXPECT_FALSE(system->IsKey(DIK_K, 1));
    EXPECT_FALSE(system->IsKey(DIK_K, 6));
    // A lost device fails at each update until the game acquires again.
    EXPECT_EQ(Frame(0.1), ZEL_FAIL);
    zelplat::SimulateInputDeviceTaken(GUID_SysMouse, false);
    // Freeing the device is not enough: the failed read left it lost, and it takes an Acquire to
    // bring it back.
    EXPECT_EQ(Frame(0.1), ZEL_FAIL);
    ASSERT_EQ(system->Acquire(), ZEL_OK);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    // K has been down since before the failure, but this is the first keyboard read that sees it,
    // so it counts as a fresh press.
    EXPECT_TRUE(system->IsKey(DIK_K, 1));
}

TEST_F(InputSystem, FocusLossDropsHeldKeysAndButtons)
{
    Start();
    zelplat::SimulateKey(DIK_W, true);
    zelplat::SimulateMouseButton(0, true);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    ASSERT_TRUE(system->IsKey(DIK_W, 1));
    ASSERT_TRUE(system->IsButton(0, 1));
    zelplat::SimulateFocus(window, false);
    // The devices lose their acquisition along with the focus, so this update fails. Getting the
    // focus back does not restore it, hence the Acquire below.
    EXPECT_EQ(Frame(0.1), ZEL_FAIL);
    zelplat::SimulateFocus(window, true);
    ASSERT_EQ(system->Acquire(), ZEL_OK);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    // The key and the button were released while the window was away; they
    // come back up, not stuck down.
    EXPECT_TRUE(system->IsKey(DIK_W, 4));
    EXPECT_TRUE(system->IsButton(0, 4));
    // One more update takes both from released to idle. IsAnyKeys and IsAnyButton answer true in
    // the idle state, so true here means that nothing is down.
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    EXPECT_TRUE(system->IsAnyKeys());
    EXPECT_TRUE(system->IsAnyButton());
}

TEST_F(InputSystem, ReInitMovesBothDevicesToTheNewWindowAndAcquiresThem)
{
    Start();
    second = MakeWindow();
    // Showing the second window moved the focus to it. ReInit needs that, because it acquires both
    // devices itself: no Acquire follows, yet the input below is seen.
    ASSERT_EQ(GetFocus(), second);
    ASSERT_EQ(system->ReInit(second), ZEL_OK);
    EXPECT_EQ(system->GetHWnd(), second);
    zelplat::SimulateKey(DIK_R, true);
    zelplat::SimulateMouseMove(4, 0);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    EXPECT_TRUE(system->IsKey(DIK_R, 1));
    EXPECT_TRUE(system->IsMove());
    // The old window's focus no longer matters; the new one's does.
    zelplat::SimulateFocus(window, false);
    EXPECT_EQ(Frame(0.1), ZEL_OK);
    zelplat::SimulateFocus(second, false);
    EXPECT_EQ(Frame(0.1), ZEL_FAIL);
}

TEST_F(InputSystem, ReInitWithAFailingMouseStillMovesTheKeyboard)
{
    Start();
    second = MakeWindow();
    zelplat::SimulateInputDeviceTaken(GUID_SysMouse, true);
    // Unlike Init and Update, ReInit goes on to the keyboard after the mouse has failed and still
    // returns ZEL_FAIL. The keyboard then works on the new window although the call as a whole
    // failed.
    std::string reports = ReportsOf([&] { EXPECT_EQ(system->ReInit(second), ZEL_FAIL); });
    EXPECT_NE(reports.find("ERROR: Acquire mouse."), std::string::npos) << reports;
    EXPECT_NE(reports.find("ERROR: Re Init mouse."), std::string::npos) << reports;
    EXPECT_EQ(reports.find("Re Init keyboard."), std::string::npos) << reports;
    // The mouse is not acquired now, so it updates without reading.
    zelplat::SimulateKey(DIK_R, true);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    EXPECT_TRUE(system->IsKey(DIK_R, 1));
}

TEST_F(InputSystem, ReInitToAWindowWithoutTheFocusFailsAtTheKeyboardToo)
{
    Start();
    // Created without ShowWindow, so the focus stays with the first window and neither device can
    // be acquired for this one.
    second = CreateWindowExW(0, ZW("Input test class"), ZW("Hidden"), WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    std::string reports = ReportsOf([&] { EXPECT_EQ(system->ReInit(second), ZEL_FAIL); });
    EXPECT_NE(reports.find("ERROR: Re Init mouse."), std::string::npos) << reports;
    // One keyboard failure passes through three levels and each adds a report: the device's
    // Acquire, its re-initialising, and the system's.
    EXPECT_NE(reports.find("ERROR: Acquire. Acquire keyboard input"), std::string::npos) << reports;
    EXPECT_NE(reports.find("ERROR: Acquire keyboard."), std::string::npos) << reports;
    EXPECT_NE(reports.find("ERROR: Re Init keyboard."), std::string::npos) << reports;
}

TEST_F(InputSystem, PassedOnMembersReachTheDevices)
{
    Start();
    // A negative factor turns the axis round: the move of 5 in y counts as -5.
    EXPECT_EQ(system->SetSpeedMouseAxis(1, -1.0f), ZEL_OK);
    EXPECT_EQ(system->SetPosition({10.0f, 20.0f, 0.0f}), ZEL_OK);
    EXPECT_EQ(system->SetPositionRange(0, 0, 0, 1024, 768, 0), ZEL_OK);
    zelplat::SimulateMouseMove(3, 5);
    zelplat::SimulateMouseWheel(1);
    zelplat::SimulateKey(DIK_LSHIFT, true);
    zelplat::SimulateKey(DIK_A, true);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    zelmath::Vec3f delta, position;
    EXPECT_EQ(system->GetDelta(delta), ZEL_OK);
    EXPECT_EQ(system->GetPosition(position), ZEL_OK);
    EXPECT_EQ(delta, (zelmath::Vec3f{3.0f, -5.0f, 120.0f}));
    // The start position plus the delta: 10 + 3 = 13, 20 - 5 = 15, and 0 + 120 for one wheel step.
    EXPECT_EQ(position, (zelmath::Vec3f{13.0f, 15.0f, 120.0f}));
    EXPECT_EQ(system->IsKeyState(DIK_A), 0x80);
    // The high bit says that the key is down. The mask drops the rest, since a virtual-key state
    // may also carry a toggle bit.
    EXPECT_EQ(system->IsVKeyState('A') & 0x80, 0x80);
    EXPECT_TRUE(system->IsVKey(VK_SHIFT, 1));
    // GetChar works with the current key state, in which shift is down, and so gives the capital.
    // GetCharEx takes the state as an argument: with all 256 keys up, the same key gives the small
    // letter.
    EXPECT_EQ(system->GetChar('A'), 'A');
    BYTE none[256] = {};
    EXPECT_EQ(system->GetCharEx('A', none), 'a');
    BYTE keys[4];
    EXPECT_TRUE(system->GetKey(keys, 4, 1));
    // The list runs by code, not by order of pressing: shift went down first, but DIK_A (0x1E)
    // comes before DIK_LSHIFT (0x2A). Among the virtual keys, VK_SHIFT (0x10) comes before 'A'
    // (0x41).
    EXPECT_EQ(keys[0], DIK_A);
    EXPECT_EQ(keys[1], DIK_LSHIFT);
    EXPECT_TRUE(system->GetVKey(keys, 4, 1));
    EXPECT_EQ(keys[0], VK_SHIFT);
    // False because keys are down; both calls answer true for an idle keyboard.
    EXPECT_FALSE(system->IsAnyKeys());
    EXPECT_FALSE(system->IsAnyVKeys());
}
