// The demo's keys and mouse through the input system, on a real window with
// pushed input events: Escape closes the window and ends the message loop,
// F1 flips the text, the arrow keys, a drag and the wheel move the camera,
// and nothing is read (nor reported) while the window has no focus.
#include <cmath>

#include <gtest/gtest.h>

#include "DemoCamera.h"
#include "DemoControls.h"
#include "Input/InputSystem.h"
#include "Platform/Debug/DebugOutput.h"
#include "Platform/Input/DirectInputKeys.h"
#include "Platform/Input/InputSimulation.h"
#include "Platform/Window/WindowSimulation.h"
#include "Support/ReportCapture.h"
#include "Window/WindowSystem.h"

namespace {

class DemoControls : public ::testing::Test {
  protected:
    void SetUp() override
    {
        zelplat::SetDebugOutputEnabled(false);
        // The quit message the last test's window system posted as it went.
        DrainMessages();
        int fullScreen = 0;
        ASSERT_EQ(zelcore::ZEL_OK, m_Window.Init(ZW("Demo keys"), ZW("Demo keys"), 0, 160, 120, fullScreen, nullptr));
        ASSERT_EQ(zelcore::ZEL_OK, m_Input.Init(m_Window.GetHWnd()));
        zelplat::SimulateFocus(m_Window.GetHWnd(), true);
        ASSERT_NE(3, Frame());
    }
    static void DrainMessages()
    {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // One frame of a tenth of a second: messages pumped, the controls run.
    // The last pump's result (3 once the loop must end).
    int Frame()
    {
        int result = 1;
        while (result == 1)
            result = m_Window.PeekMessageWindow();
        m_Controls.Update(m_Input, m_Window.GetHWnd(), m_Camera, 0.1f);
        return result == 0 ? m_Window.PeekMessageWindow() : result;
    }

    // A key pressed for one frame, then let go.
    int Tap(BYTE key)
    {
        zelplat::SimulateKey(key, true);
        Frame();
        zelplat::SimulateKey(key, false);
        return Frame();
    }

    int m_CoreStandIn = 0;
    zelcore::CCore* m_Core = reinterpret_cast<zelcore::CCore*>(&m_CoreStandIn);
    zelcore::CWindowSystem m_Window{m_Core};
    zelcore::CInputSystem m_Input{m_Core};
    zeldemo::CDemoCamera m_Camera;
    zeldemo::CDemoControls m_Controls;
};

TEST_F(DemoControls, EscapeClosesTheWindowAndEndsTheLoop)
{
    EXPECT_NE(3, Tap(DIK_SPACE));
    EXPECT_NE(nullptr, m_Window.GetHWnd());
    zelplat::SimulateKey(DIK_ESCAPE, true);
    EXPECT_EQ(3, Frame());
    EXPECT_EQ(nullptr, m_Window.GetHWnd());
}

TEST_F(DemoControls, F1FlipsTheTextOncePerPress)
{
    EXPECT_TRUE(m_Controls.TextShown());
    zelplat::SimulateKey(DIK_F1, true);
    Frame();
    EXPECT_FALSE(m_Controls.TextShown());
    // Held, it does not flip again.
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        EXPECT_FALSE(m_Controls.TextShown()) << frame;
    }
    zelplat::SimulateKey(DIK_F1, false);
    Frame();
    Tap(DIK_F2);
    EXPECT_FALSE(m_Controls.TextShown());
    Tap(DIK_F1);
    EXPECT_TRUE(m_Controls.TextShown());
}

TEST_F(DemoControls, KeysDragAndWheelMoveTheCamera)
{
    struct SCase {
        const char* m_What;
        void (*m_Do)();
        void (*m_Undo)();
        // What changes most: the eye's distance (0), height (1) or turn (2).
        int m_Changes;
    };
    const SCase cases[] = {
        {"left arrow", [] { zelplat::SimulateKey(DIK_LEFT, true); }, [] { zelplat::SimulateKey(DIK_LEFT, false); }, 2},
        {"D", [] { zelplat::SimulateKey(DIK_D, true); }, [] { zelplat::SimulateKey(DIK_D, false); }, 2},
        {"up arrow", [] { zelplat::SimulateKey(DIK_UP, true); }, [] { zelplat::SimulateKey(DIK_UP, false); }, 1},
        {"page down", [] { zelplat::SimulateKey(DIK_NEXT, true); }, [] { zelplat::SimulateKey(DIK_NEXT, false); }, 0},
        {"drag sideways",
         [] {
             zelplat::SimulateMouseButton(0, true);
             zelplat::SimulateMouseMove(40, 0);
         },
         [] { zelplat::SimulateMouseButton(0, false); }, 2},
        {"wheel", [] { zelplat::SimulateMouseWheel(-2); }, [] {}, 0},
    };
    for (const SCase& c : cases) {
        const zelmath::Vec3f before = m_Camera.Eye();
        c.m_Do();
        Frame();
        c.m_Undo();
        Frame();
        const zelmath::Vec3f after = m_Camera.Eye();
        const float distance = after.Length() - before.Length();
        const float height = after.y - before.y;
        const float turn = std::atan2(after.x, -after.z) - std::atan2(before.x, -before.z);
        const float changes[3] = {distance, height, turn};
        EXPECT_GT(std::fabs(changes[c.m_Changes]), 0.05f) << c.m_What;
        // Turning and tilting keep the distance; only turning changes the turn.
        if (c.m_Changes != 0) {
            EXPECT_NEAR(0.0f, distance, 1e-4f) << c.m_What;
        }
        if (c.m_Changes != 2) {
            EXPECT_NEAR(0.0f, turn, 1e-4f) << c.m_What;
        }
    }
    // A move without the button turns nothing.
    const zelmath::Vec3f before = m_Camera.Eye();
    zelplat::SimulateMouseMove(40, 30);
    Frame();
    EXPECT_NEAR(0.0f, (m_Camera.Eye() - before).Length(), 1e-5f);
}

TEST_F(DemoControls, NothingIsReadWithoutTheFocusAndKeysWorkWhenItReturns)
{
    zelplat::SimulateFocus(m_Window.GetHWnd(), false);
    Frame();
    const zelmath::Vec3f before = m_Camera.Eye();
    // Nor reported: the devices are not asked while they cannot answer.
    EXPECT_EQ("", zeltest::ReportsOf([&] {
                  zelplat::SimulateKey(DIK_LEFT, true);
                  Frame();
                  Frame();
              }));
    EXPECT_NEAR(0.0f, (m_Camera.Eye() - before).Length(), 1e-5f);
    zelplat::SimulateKey(DIK_LEFT, false);
    zelplat::SimulateFocus(m_Window.GetHWnd(), true);
    Frame();
    Tap(DIK_F1);
    EXPECT_FALSE(m_Controls.TextShown());
}

} // namespace
