// The keyboard's classes of keys over successive updates, its lists, repeats
// at the exact threshold, the lock toggles and the characters keys type.
#include <vector>

#include "Input/InputKeyboard.h"
#include "InputSystemFixture.h"
#include "Platform/Window/VirtualKeys.h"

using zelcore::ZEL_FAIL;
using zelcore::ZEL_OK;
using InputKeyboard = InputSystemFixture;

namespace {

// Checks how key events turn into per-update classes, lists and characters. Tests push simulated
// events, let Frame advance the time and update the system, then query it; several updates in a
// row carry a key from pressed through held and repeating to released and idle. ModesOf gathers
// the modes that IsKey accepts for one code, and ListOf reads the matching zero-terminated list.
// The later tests also drive a CInputKeyboard directly, to reach its Init, Release and failure
// reports.
std::vector<int> ModesOf(zelcore::CInputSystem& s, BYTE code)
{
    std::vector<int> modes;
    for (int mode = 0; mode <= 7; ++mode)
        if (s.IsKey(code, mode)) modes.push_back(mode);
    return modes;
}

// Returns the codes up to the terminating zero, or a lone -1 when the call returns false. It does
// not suit mode 0, whose list begins with code 0, nor mode 6, which is an array indexed by code.
std::vector<int> ListOf(zelcore::CInputSystem& s, int mode, bool virtualKeys = false)
{
    BYTE out[256];
    std::vector<int> codes;
    bool filled = virtualKeys ? s.GetVKey(out, 256, mode) : s.GetKey(out, 256, mode);
    if (!filled) return {-1};
    for (int i = 0; out[i] != 0; ++i)
        codes.push_back(out[i]);
    return codes;
}

} // namespace

// Follows one key through press, hold, repeat, release and idle in steps of 0.25 s. The hold time
// counts from the update that saw the press, so the repeat time of 1 s is reached four updates
// after it.
TEST_F(InputKeyboard, AKeyGoesThroughEveryClassWithRepeatsAfterTheRepeatTime)
{
    Start();
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    zelplat::SimulateKey(DIK_K, true);
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    // Pressed in this update: pressed and in the down list, but not held.
    EXPECT_EQ(ModesOf(*system, DIK_K), (std::vector<int>{1, 6}));
    EXPECT_EQ(ListOf(*system, 1), std::vector<int>{DIK_K});
    // The down list already holds the key in the update of its press, although IsKey with mode 2
    // is still false for it.
    EXPECT_EQ(ListOf(*system, 2), std::vector<int>{DIK_K});
    EXPECT_EQ(ListOf(*system, 3), std::vector<int>{-1});
    // Held 0.25 s, 0.5 s, 0.75 s: down, no repeat.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Frame(0.25), ZEL_OK);
        EXPECT_EQ(ModesOf(*system, DIK_K), (std::vector<int>{2, 6})) << i;
    }
    // Held exactly the repeat time: the query repeats, the list does not yet.
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    // At exactly 1 s the query accepts equality while the list wants more. The step of 0.25 has an
    // exact binary value, so rounding does not blur this boundary.
    EXPECT_EQ(ModesOf(*system, DIK_K), (std::vector<int>{2, 3, 6}));
    EXPECT_EQ(ListOf(*system, 3), std::vector<int>{-1});
    // Longer than the repeat time: in the repeat list at every update.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(Frame(0.25), ZEL_OK);
        EXPECT_EQ(ListOf(*system, 3), std::vector<int>{DIK_K}) << i;
    }
    zelplat::SimulateKey(DIK_K, false);
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    // The released class lasts for a single update; the next one finds the key idle.
    EXPECT_EQ(ModesOf(*system, DIK_K), std::vector<int>{4});
    EXPECT_EQ(ListOf(*system, 4), std::vector<int>{DIK_K});
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    EXPECT_EQ(ModesOf(*system, DIK_K), std::vector<int>{0});
    // A new press starts the hold time again.
    zelplat::SimulateKey(DIK_K, true);
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    // Held for 0.25 s since the new press. Had the earlier hold time been kept, mode 3 would show
    // here as well.
    EXPECT_EQ(ModesOf(*system, DIK_K), (std::vector<int>{2, 6}));
}

// With the repeat time at 0.5 s, the press comes in the first update, 0.25 s of hold in the
// second, exactly 0.5 s in the third, where only the query repeats, and 0.75 s in the fourth,
// where both lists do.
TEST_F(InputKeyboard, TheRepeatTimeIsTheGamesAndTheVirtualKeysRepeatAlike)
{
    Start();
    ASSERT_EQ(system->SetSpeedKeyboardPressed(0.5f), ZEL_OK);
    zelplat::SimulateKey(DIK_SPACE, true);
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    EXPECT_EQ(ListOf(*system, 1, true), std::vector<int>{VK_SPACE});
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    EXPECT_FALSE(system->IsVKey(VK_SPACE, 3));
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    EXPECT_TRUE(system->IsVKey(VK_SPACE, 3));
    EXPECT_EQ(ListOf(*system, 3, true), std::vector<int>{-1});
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    EXPECT_EQ(ListOf(*system, 3, true), std::vector<int>{VK_SPACE});
    EXPECT_EQ(ListOf(*system, 3), std::vector<int>{DIK_SPACE});
}

TEST_F(InputKeyboard, TheIdleListStartsWithCodeZeroAndCountsEveryExaminedCode)
{
    Start();
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    // IsAnyKeys is true while all keys are idle, the reverse of what its name suggests. A key that
    // is pressed or just released makes it false.
    EXPECT_TRUE(system->IsAnyKeys());
    EXPECT_TRUE(system->IsAnyVKeys());
    BYTE out[256];
    ASSERT_TRUE(system->GetKey(out, 256, 0));
    // Each entry equals its own index, so the leading 0 is a real code and not the end of the
    // list. That is why the buffer is read directly here.
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(out[i], i);
    EXPECT_EQ(out[255], 0);
    zelplat::SimulateKey(DIK_ESCAPE, true);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    EXPECT_FALSE(system->IsAnyKeys());
    zelplat::SimulateKey(DIK_ESCAPE, false);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    // Released in this update is not idle yet.
    EXPECT_FALSE(system->IsAnyKeys());
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    EXPECT_TRUE(system->IsAnyKeys());
}

TEST_F(InputKeyboard, ListCopiesKeepToTheirSizeAndModes)
{
    Start();
    // B is pressed before A, yet the list below has A first: it is ordered by key code, not by
    // time of press.
    zelplat::SimulateKey(DIK_B, true);
    zelplat::SimulateKey(DIK_A, true);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    std::string reports = ReportsOf([&] { EXPECT_FALSE(system->GetKey(nullptr, 4, 1)); });
    EXPECT_NE(reports.find("ERROR: GetKeys. Invalid parameter Keys"), std::string::npos) << reports;
    reports = ReportsOf([&] { EXPECT_FALSE(system->GetVKey(nullptr, 4, 1)); });
    EXPECT_NE(reports.find("ERROR: GetKeys. Invalid parameter VKeys"), std::string::npos) << reports;

    BYTE out[300];
    // The 0xEE filler shows which bytes a call writes. With a size of 300, byte 256 stays
    // untouched, so the copy ends at the 256 entries of the list.
    std::fill(std::begin(out), std::end(out), 0xEE);
    ASSERT_TRUE(system->GetKey(out, 300, 1));
    EXPECT_EQ(out[0], DIK_A);
    EXPECT_EQ(out[1], DIK_B);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[256], 0xEE);
    std::fill(std::begin(out), std::end(out), 0xEE);
    // A size of 1 copies one code and leaves no room for a terminator, so a caller with a short
    // buffer cannot count on finding a zero.
    ASSERT_TRUE(system->GetKey(out, 1, 1));
    EXPECT_EQ(out[0], DIK_A);
    EXPECT_EQ(out[1], 0xEE);
    // A size of 0 still returns true for a list that has keys, and writes nothing.
    EXPECT_TRUE(system->GetKey(out, 0, 1));
    EXPECT_EQ(out[0], DIK_A);
    // An empty list is false and leaves the first byte cleared.
    std::fill(std::begin(out), std::end(out), 0xEE);
    EXPECT_FALSE(system->GetKey(out, 8, 4));
    EXPECT_EQ(out[0], 0);
    // These modes have no list to copy, so the call returns false.
    for (int mode : {5, 7, -1})
        EXPECT_FALSE(system->GetKey(out, 8, mode)) << mode;
    // Mode 6 is the state array, whether or not a key was released.
    ASSERT_TRUE(system->GetKey(out, 256, 6));
    EXPECT_EQ(out[DIK_A], 0x80);
    EXPECT_EQ(out[DIK_B], 0x80);
    EXPECT_EQ(out[DIK_C], 0);
    ASSERT_TRUE(system->GetVKey(out, 256, 6));
    // Only the high bit is compared, since the low bits of a virtual key's state can carry a
    // toggle.
    EXPECT_EQ(out['A'] & 0x80, 0x80);
}

// In a state byte 0x80 means held down and the low bits carry the lock's toggle. After the release
// only the toggle is left, 0x01, equal to the low bits of the virtual key's state.
TEST_F(InputKeyboard, LockTogglesJoinTheKeyState)
{
    Start();
    zelplat::SimulateKey(DIK_CAPITAL, true);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    BYTE held = system->IsKeyState(DIK_CAPITAL);
    EXPECT_EQ(held & 0x80, 0x80);
    EXPECT_EQ(held & 0x0F, system->IsVKeyState(VK_CAPITAL) & 0x0F);
    zelplat::SimulateKey(DIK_CAPITAL, false);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    EXPECT_EQ(system->IsKeyState(DIK_CAPITAL), system->IsVKeyState(VK_CAPITAL) & 0x0F);
    EXPECT_EQ(system->IsKeyState(DIK_CAPITAL), 0x01);
    // The toggle alone is not a key held down.
    EXPECT_TRUE(system->IsKey(DIK_CAPITAL, 4));
    zelplat::SimulateKey(DIK_NUMLOCK, true);
    // Press and release both come before the one update, and the toggle must still show.
    zelplat::SimulateKey(DIK_NUMLOCK, false);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    EXPECT_EQ(system->IsKeyState(DIK_NUMLOCK), 0x01);
}

TEST_F(InputKeyboard, CharactersFollowShiftAndCapsLockOnly)
{
    Start();
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    EXPECT_EQ(system->GetChar('A'), 'a');
    EXPECT_EQ(system->GetChar('1'), '1');
    // A key that types no character gives 0.
    EXPECT_EQ(system->GetChar(VK_F1), 0);
    EXPECT_EQ(system->GetChar(VK_SPACE), ' ');
    zelplat::SimulateKey(DIK_RSHIFT, true);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    EXPECT_EQ(system->GetChar('A'), 'A');
    EXPECT_EQ(system->GetChar('1'), '!');
    // Control is not taken into account.
    zelplat::SimulateKey(DIK_RSHIFT, false);
    zelplat::SimulateKey(DIK_LCONTROL, true);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    // Were Control applied, C would give a control character instead of the letter.
    EXPECT_EQ(system->GetChar('C'), 'c');
    zelplat::SimulateKey(DIK_LCONTROL, false);
    zelplat::SimulateKey(DIK_CAPITAL, true);
    zelplat::SimulateKey(DIK_CAPITAL, false);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    EXPECT_EQ(system->GetChar('A'), 'A');
    zelplat::SimulateKey(DIK_LSHIFT, true);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    // Shift and Caps Lock cancel each other for letters.
    EXPECT_EQ(system->GetChar('A'), 'a');

    // GetCharEx works from the caller's state array, not the live keys: Shift is set at its
    // virtual key's index, and the slash key then gives a question mark. A null array is reported
    // and gives 0.
    BYTE state[256] = {};
    state[VK_SHIFT] = 0x80;
    EXPECT_EQ(system->GetCharEx(VK_OEM_2, state), '?');
    std::string reports = ReportsOf([&] { EXPECT_EQ(system->GetCharEx('A', nullptr), 0); });
    EXPECT_NE(reports.find("ERROR: GetCharEx. Invalid parameter CurrentKey"), std::string::npos) << reports;
}

// While the device is not acquired, Frame still succeeds but the last known states stay: G remains
// held although it was let go, and H is never seen.
TEST_F(InputKeyboard, NotAcquiredUpdatesChangeNothing)
{
    Start();
    zelplat::SimulateKey(DIK_G, true);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    ASSERT_TRUE(system->IsKey(DIK_G, 2));
    ASSERT_EQ(system->UnAcquire(), ZEL_OK);
    zelplat::SimulateKey(DIK_G, false);
    zelplat::SimulateKey(DIK_H, true);
    EXPECT_EQ(Frame(0.1), ZEL_OK);
    EXPECT_EQ(Frame(0.1), ZEL_OK);
    EXPECT_TRUE(system->IsKey(DIK_G, 2));
    EXPECT_FALSE(system->IsKey(DIK_H, 6));
}

TEST_F(InputKeyboard, ReleaseRestoresTheRepeatTimeAndClearsTheStates)
{
    // The system is initialised first because the keyboard makes its device from the system's
    // DirectInput object. A separate keyboard lets the test call Init, Update and Release itself.
    ASSERT_EQ(system->Init(window), ZEL_OK);
    zelcore::CInputKeyboard keyboard(system.get());
    ASSERT_EQ(keyboard.Init(), ZEL_OK);
    ASSERT_EQ(keyboard.Acquire(), ZEL_OK);
    keyboard.SetTimePressed(0.25f);
    zelplat::SimulateKey(DIK_J, true);
    // The test clock counts in nanoseconds: this is 0.5 s, and the steps in the loop below are
    // 0.25 s.
    zelplat::AdvanceTestClock(500000000);
    ASSERT_EQ(keyboard.Update(), ZEL_OK);
    EXPECT_EQ(keyboard.Release(), ZEL_OK);
    EXPECT_EQ(keyboard.IsKeyState(DIK_J), 0);
    EXPECT_FALSE(keyboard.IsKey(DIK_J, 1));
    // False although no key is down: after Release there are no idle keys to report either.
    EXPECT_FALSE(keyboard.IsAnyKeys());
    ASSERT_EQ(keyboard.Init(), ZEL_OK);
    ASSERT_EQ(keyboard.Acquire(), ZEL_OK);
    // J is still down in the simulation from before, so it is let go first to make the next event
    // a new press.
    zelplat::SimulateKey(DIK_J, false);
    zelplat::SimulateKey(DIK_J, true);
    // The first update sees the press and the next two add 0.25 s of hold each.
    for (int i = 0; i < 3; ++i) {
        zelplat::AdvanceTestClock(250000000);
        ASSERT_EQ(keyboard.Update(), ZEL_OK);
    }
    // Held 0.5 s: a repeat under 0.25 s, none under the restored 1 s.
    EXPECT_TRUE(keyboard.IsKey(DIK_J, 2));
    EXPECT_FALSE(keyboard.IsKey(DIK_J, 3));
}

TEST_F(InputKeyboard, DeviceFailuresAreReportedWithTheirMessages)
{
    // Without an input system Init fails and no device is made, so each call in the table below
    // must fail with its own message instead of using a null device.
    zelcore::CInputKeyboard orphan(nullptr);
    std::string reports = ReportsOf([&] { EXPECT_EQ(orphan.Init(), ZEL_FAIL); });
    EXPECT_NE(reports.find("ERROR: Init. Null input system!!!"), std::string::npos) << reports;
    struct Case {
        const char* message;
        std::function<zelcore::ZELRESULT()> call;
    };
    const Case cases[] = {
        {"Acquire. Null device keyboard input!!!", [&] { return orphan.Acquire(); }},
        {"UnAcquire. Null device keyboard input!!!", [&] { return orphan.UnAcquire(); }},
        {"Update. Null device keyboard input!!!", [&] { return orphan.Update(); }},
        {"UnAcquire keyboard.", [&] { return orphan.ReInit(); }},
    };
    // ReInit begins by giving up the device, so its report is the one about UnAcquire.
    for (const Case& c : cases) {
        reports = ReportsOf([&] { EXPECT_EQ(c.call(), ZEL_FAIL) << c.message; });
        EXPECT_NE(reports.find(std::string("ERROR: ") + c.message), std::string::npos) << reports;
    }
    // No DirectInput object yet: the device cannot be made.
    zelcore::CInputKeyboard early(system.get());
    reports = ReportsOf([&] { EXPECT_EQ(early.Init(), ZEL_FAIL); });
    EXPECT_NE(reports.find("ERROR: Init. Create keyboard input device"), std::string::npos) << reports;
    // Release succeeds even though Init never made a device.
    EXPECT_EQ(early.Release(), ZEL_OK);
}

TEST_F(InputKeyboard, ARefusedCooperativeLevelIsReportedInTheKeyboardsOwnWords)
{
    // The newline at the end makes the match cover the end of the message, so a longer wording
    // would not pass.
    const std::string refused = "ERROR: Set cooperative level keyboard input\n";
    // Without a window the mouse fails, the DirectInput object stays.
    ReportsOf([&] { EXPECT_EQ(system->Init(nullptr), ZEL_FAIL); });
    zelcore::CInputKeyboard keyboard(system.get());
    std::string reports = ReportsOf([&] { EXPECT_EQ(keyboard.Init(), ZEL_FAIL); });
    EXPECT_NE(reports.find(refused), std::string::npos) << reports;
    // Moved to no window: both devices refuse it, each in its own words.
    Start();
    // The keyboard's failure does not stop the mouse from being tried: one call must leave both
    // devices' messages, and the system adds its own line about the keyboard.
    reports = ReportsOf([&] { EXPECT_EQ(system->ReInit(nullptr), ZEL_FAIL); });
    EXPECT_NE(reports.find(refused), std::string::npos) << reports;
    EXPECT_NE(reports.find("ERROR: Init. Set cooperative level mouse input"), std::string::npos) << reports;
    EXPECT_NE(reports.find("ERROR: Re Init keyboard."), std::string::npos) << reports;
}
