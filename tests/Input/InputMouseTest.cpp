// The mouse: button classes, double clicks at and around the double-click
// time, repeats, scaled axes summed into the position, and the 64 records.
#include <vector>

#include "Input/InputMouse.h"
#include "InputSystemFixture.h"

using zelcore::ZEL_FAIL;
using zelcore::ZEL_OK;
using InputMouse = InputSystemFixture;

namespace {

// Asks IsButton about each class from 0 to 6 and keeps those that answer true, in ascending order.
// Comparing the whole list also proves that no other class holds: {2, 3} rules out 1 and 4 as
// well.
std::vector<int> ButtonModes(zelcore::CInputSystem& s, BYTE button)
{
    std::vector<int> modes;
    for (int mode = 0; mode <= 6; ++mode)
        if (s.IsButton(button, mode)) modes.push_back(mode);
    return modes;
}

} // namespace

class MouseClicks : public InputSystemFixture {
  protected:
    // The left button goes up and is pressed again `gap` seconds after its
    // last press, with an update between; returns whether the press was a
    // double click.
    bool Click(double gap)
    {
        // The two frames of gap / 2 put the update that sees this press exactly gap after the one
        // that saw the last: Click(0.2) spends 0.1 s up and 0.1 s down. The release gets an update
        // of its own, so the button is seen up before it goes down again.
        zelplat::SimulateMouseButton(0, false);
        EXPECT_EQ(Frame(gap / 2), ZEL_OK);
        zelplat::SimulateMouseButton(0, true);
        EXPECT_EQ(Frame(gap / 2), ZEL_OK);
        EXPECT_TRUE(system->IsButton(0, 1));
        return system->IsButton(0, 5);
    }
};

TEST_F(MouseClicks, PressesWithinTheDoubleClickTimePairUp)
{
    Start();
    ASSERT_EQ(Frame(1.0), ZEL_OK);
    // 0.2 s apart with 0.3 s: the second is a double click, the third starts anew.
    EXPECT_FALSE(Click(0.2));
    EXPECT_TRUE(Click(0.2));
    EXPECT_FALSE(Click(0.2));
    // A late press leaves its pair open: the next quick press completes it.
    EXPECT_FALSE(Click(1.0));
    EXPECT_TRUE(Click(0.2));
    // 0.5 s apart: no pair; a press 0.2 s after the second pairs with it.
    EXPECT_FALSE(Click(0.5));
    EXPECT_FALSE(Click(0.5));
    EXPECT_TRUE(Click(0.2));
}

TEST_F(MouseClicks, ThePressMustComeBeforeTheDoubleClickTimeIsOver)
{
    Start();
    // 0.25 and 0.125 are exact in binary, so the half-gap steps are whole nanoseconds (125000000
    // and 62500000) and the limit is hit without rounding.
    ASSERT_EQ(system->SetSpeedDbClick(0.25f), ZEL_OK);
    ASSERT_EQ(Frame(1.0), ZEL_OK);
    BYTE out[8];
    EXPECT_FALSE(Click(0.25));
    // Exactly 0.25 s after the last press is already too late: a pair needs a gap below the limit.
    // This press stays open, and the one 0.125 s later completes it.
    EXPECT_FALSE(Click(0.25));
    EXPECT_FALSE(system->GetButton(out, 8, 5));
    EXPECT_TRUE(Click(0.125));
    ASSERT_TRUE(system->GetButton(out, 8, 5));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 15);
    // Only the left button was pressed.
    EXPECT_FALSE(system->IsButton(1, 5));
}

TEST_F(MouseClicks, TimeSpentNotAcquiredIsNotCounted)
{
    Start();
    ASSERT_EQ(Frame(1.0), ZEL_OK);
    EXPECT_FALSE(Click(0.2));
    ASSERT_EQ(system->UnAcquire(), ZEL_OK);
    // The update succeeds while unacquired, but its 10 s must stay out of the timing; counted,
    // they would make the gap 10.2 s.
    ASSERT_EQ(Frame(10.0), ZEL_OK);
    ASSERT_EQ(system->Acquire(), ZEL_OK);
    // Only the 0.2 s acquired count since the last press.
    EXPECT_TRUE(Click(0.2));
}

TEST_F(InputMouse, ButtonsGoThroughEveryClassAndRepeatAfterTheRepeatTime)
{
    Start();
    ASSERT_EQ(system->SetSpeedMousePressed(0.5f), ZEL_OK);
    zelplat::SimulateMouseButton(3, true);
    // The press is seen at the end of this frame, so the hold is timed from here: after 0.25 s the
    // button is only held, and at 0.5 s, the time set above, class 3 joins class 2.
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    EXPECT_EQ(ButtonModes(*system, 3), std::vector<int>{1});
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    EXPECT_EQ(ButtonModes(*system, 3), std::vector<int>{2});
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    EXPECT_EQ(ButtonModes(*system, 3), (std::vector<int>{2, 3}));
    BYTE out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // In the same update in which IsButton gave class 3, GetButton finds no repeating button,
    // returns false and leaves the buffer untouched. One frame later it lists button 3.
    EXPECT_FALSE(system->GetButton(out, 8, 3));
    EXPECT_EQ(out[0], 9);
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    ASSERT_TRUE(system->GetButton(out, 8, 3));
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 15);
    zelplat::SimulateMouseButton(3, false);
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    EXPECT_EQ(ButtonModes(*system, 3), std::vector<int>{4});
    // IsAnyButton answers true when the buttons are idle, not when one is down. The release, class
    // 4, lasts for one update and does not count as idle yet.
    EXPECT_FALSE(system->IsAnyButton());
    ASSERT_EQ(Frame(0.25), ZEL_OK);
    EXPECT_EQ(ButtonModes(*system, 3), std::vector<int>{0});
    EXPECT_TRUE(system->IsAnyButton());
}

TEST_F(InputMouse, ListsEndWithFifteenAndCopiesStopAtFive)
{
    Start();
    for (int b = 0; b < 4; ++b)
        zelplat::SimulateMouseButton(b, true);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    BYTE out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Four buttons and the end mark 15 take five bytes, so the last three keep their 9 although
    // the size passed is 8.
    ASSERT_TRUE(system->GetButton(out, 8, 1));
    EXPECT_EQ(std::vector<int>(out, out + 8), (std::vector<int>{0, 1, 2, 3, 15, 9, 9, 9}));
    // A class without members gives false. Buttons 4 to 7 are not listed here, though IsButton
    // calls them idle.
    EXPECT_FALSE(system->GetButton(out, 8, 0));
    EXPECT_FALSE(system->GetButton(out, 8, 6));
    std::string reports = ReportsOf([&] { EXPECT_FALSE(system->GetButton(nullptr, 8, 1)); });
    EXPECT_NE(reports.find("ERROR: GetButton. Invalid parameter Keys\n"), std::string::npos) << reports;
}

TEST_F(InputMouse, ButtonsAboveSevenAreReportedAndFourToSevenAreIdle)
{
    Start();
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    std::string reports = ReportsOf([&] { EXPECT_FALSE(system->IsButton(8, 0)); });
    EXPECT_NE(reports.find("ERROR: isButton. Invalid number mouse button\n"), std::string::npos) << reports;
    for (BYTE b = 4; b <= 7; ++b)
        EXPECT_EQ(ButtonModes(*system, b), std::vector<int>{0}) << int(b);
}

TEST_F(InputMouse, AxesAreScaledAndSummedIntoThePosition)
{
    Start();
    ASSERT_EQ(system->SetSpeedMouseAxis(0, 2.0f), ZEL_OK);
    // Axis 3 is past x, y and the wheel. The call still returns ZEL_OK, and the factor 9 shows up
    // in none of the results below.
    ASSERT_EQ(system->SetSpeedMouseAxis(3, 9.0f), ZEL_OK);
    zelplat::SimulateMouseMove(3, 0);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    zelmath::Vec3f delta, position;
    system->GetDelta(delta);
    system->GetPosition(position);
    EXPECT_EQ(delta, (zelmath::Vec3f{6.0f, 0.0f, 0.0f}));
    EXPECT_EQ(position, (zelmath::Vec3f{6.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(system->IsMove());
    // The two moves add up within the frame: x is -2 * 2 = -4, y is 4 unscaled, and one wheel step
    // back is -120. The position adds this delta to its last value, so x becomes 6 - 4 = 2.
    zelplat::SimulateMouseMove(-1, 2);
    zelplat::SimulateMouseMove(-1, 2);
    zelplat::SimulateMouseWheel(-1);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    system->GetDelta(delta);
    system->GetPosition(position);
    EXPECT_EQ(delta, (zelmath::Vec3f{-4.0f, 4.0f, -120.0f}));
    EXPECT_EQ(position, (zelmath::Vec3f{2.0f, 4.0f, -120.0f}));
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    EXPECT_FALSE(system->IsMove());
}

TEST_F(InputMouse, NotAcquiredTheDeltaIsZeroAndThePositionStays)
{
    Start();
    zelplat::SimulateMouseMove(5, 5);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    ASSERT_EQ(system->UnAcquire(), ZEL_OK);
    zelplat::SimulateMouseMove(7, 7);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    // Filled with ones to show that GetDelta writes the zeros itself.
    zelmath::Vec3f delta{1, 1, 1}, position;
    system->GetDelta(delta);
    system->GetPosition(position);
    EXPECT_EQ(delta, (zelmath::Vec3f{0, 0, 0}));
    EXPECT_EQ(position, (zelmath::Vec3f{5, 5, 0}));
    EXPECT_FALSE(system->IsMove());
}

TEST_F(InputMouse, MovementBeyondSixtyFourRecordsInAFrameIsLost)
{
    Start();
    // 40 diagonal moves make 80 records; the first 64 are read.
    for (int i = 0; i < 40; ++i)
        zelplat::SimulateMouseMove(1, 1);
    // Each move gives one x and one y record, so 64 records hold 32 moves and the delta is 32 on
    // both axes.
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    zelmath::Vec3f delta;
    system->GetDelta(delta);
    EXPECT_EQ(delta, (zelmath::Vec3f{32, 32, 0}));
    // The 16 records left over are dropped, not carried into the next frame.
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    system->GetDelta(delta);
    EXPECT_EQ(delta, (zelmath::Vec3f{0, 0, 0}));
    // 32 moves fit exactly.
    for (int i = 0; i < 32; ++i)
        zelplat::SimulateMouseMove(1, 1);
    ASSERT_EQ(Frame(0.1), ZEL_OK);
    system->GetDelta(delta);
    EXPECT_EQ(delta, (zelmath::Vec3f{32, 32, 0}));
}

TEST_F(InputMouse, ReleaseKeepsThePositionAndRestoresTheSettings)
{
    ASSERT_EQ(system->Init(window), ZEL_OK);
    // This mouse stands beside the system's own and needs the system initialised first. Frame
    // would update the system's devices instead, so the clock and Update are driven directly here.
    zelcore::CInputMouse mouse(system.get());
    ASSERT_EQ(mouse.Init(), ZEL_OK);
    ASSERT_EQ(mouse.Acquire(), ZEL_OK);
    mouse.SetSpeedAxis(0, 3.0f);
    mouse.SetTimeDbClick(5.0f);
    mouse.SetPosition({1, 2, 3});
    zelplat::SimulateMouseMove(1, 0);
    zelplat::AdvanceTestClock(100000000);
    ASSERT_EQ(mouse.Update(), ZEL_OK);
    // Position and delta stay readable after Release: x is 1 + 1 * 3 = 4, with y and z as they
    // were set.
    EXPECT_EQ(mouse.Release(), ZEL_OK);
    zelmath::Vec3f position, delta;
    mouse.GetPosition(position);
    mouse.GetDelta(delta);
    EXPECT_EQ(position, (zelmath::Vec3f{4, 2, 3}));
    EXPECT_EQ(delta, (zelmath::Vec3f{3, 0, 0}));
    ASSERT_EQ(mouse.Init(), ZEL_OK);
    ASSERT_EQ(mouse.Acquire(), ZEL_OK);
    zelplat::SimulateMouseMove(1, 0);
    zelplat::AdvanceTestClock(100000000);
    ASSERT_EQ(mouse.Update(), ZEL_OK);
    mouse.GetDelta(delta);
    EXPECT_EQ(delta.x, 1.0f);
    // The double-click time is 0.3 s again: presses 1 s apart do not pair.
    for (int i = 0; i < 2; ++i) {
        zelplat::SimulateMouseButton(0, true);
        zelplat::AdvanceTestClock(500000000);
        ASSERT_EQ(mouse.Update(), ZEL_OK);
        zelplat::SimulateMouseButton(0, false);
        zelplat::AdvanceTestClock(500000000);
        ASSERT_EQ(mouse.Update(), ZEL_OK);
    }
    zelplat::SimulateMouseButton(0, true);
    zelplat::AdvanceTestClock(500000000);
    ASSERT_EQ(mouse.Update(), ZEL_OK);
    EXPECT_FALSE(mouse.IsButton(0, 5));
}

TEST_F(InputMouse, DeviceFailuresAreReportedWithTheirMessages)
{
    std::unique_ptr<zelcore::CInputMouse> made;
    // The constructor reports the null system but still yields an object, whose later calls must
    // fail with their own messages.
    std::string reports = ReportsOf([&] { made = std::make_unique<zelcore::CInputMouse>(nullptr); });
    EXPECT_NE(reports.find("ERROR: Null memmory!!! Input system."), std::string::npos) << reports;
    zelcore::CInputMouse& orphan = *made;
    reports = ReportsOf([&] { EXPECT_EQ(orphan.Init(), ZEL_FAIL); });
    EXPECT_NE(reports.find("ERROR: Init. Null input system!!!"), std::string::npos) << reports;
    struct Case {
        const char* message;
        std::function<zelcore::ZELRESULT()> call;
    };
    // Init failed, so there is no device and these calls stop at that. ReInit gets no further than
    // its UnAcquire step, hence its message.
    const Case cases[] = {
        {"Acquire. Null device mouse input!!!", [&] { return orphan.Acquire(); }},
        {"UnAcquire. Null device mouse input!!!", [&] { return orphan.UnAcquire(); }},
        {"Update. Null device mouse input!!!", [&] { return orphan.Update(); }},
        {"UnAcquire mouse.", [&] { return orphan.ReInit(); }},
    };
    for (const Case& c : cases) {
        reports = ReportsOf([&] { EXPECT_EQ(c.call(), ZEL_FAIL) << c.message; });
        EXPECT_NE(reports.find(std::string("ERROR: ") + c.message), std::string::npos) << reports;
    }
    // Here the input system exists but has not been through Init, so the failure comes later, at
    // making the device.
    zelcore::CInputMouse early(system.get());
    reports = ReportsOf([&] { EXPECT_EQ(early.Init(), ZEL_FAIL); });
    EXPECT_NE(reports.find("ERROR: Init. Create mouse input device"), std::string::npos) << reports;
}
