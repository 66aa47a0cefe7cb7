// The demo's keys through its window procedure: Escape closes the window and
// ends the message loop, F1 flips whether the text is shown, other keys do
// neither.
#include <gtest/gtest.h>

#include "DemoKeys.h"
#include "Platform/Debug/DebugOutput.h"
#include "Platform/Window/VirtualKeys.h"
#include "Window/WindowSystem.h"

namespace {

class DemoKeys : public ::testing::Test {
  protected:
    void SetUp() override
    {
        zelplat::SetDebugOutputEnabled(false);
        int fullScreen = 0;
        ASSERT_EQ(zelcore::ZEL_OK, m_Window.Init(ZW("Demo keys"), ZW("Demo keys"), 0, 160, 120, fullScreen,
                                                 zeldemo::DemoWindowProc(m_Window)));
    }
    void TearDown() override
    {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Posts a key press and pumps what waits; the last pump's result.
    int Press(WPARAM key)
    {
        PostMessageW(m_Window.GetHWnd(), WM_KEYDOWN, key, 0);
        int result = 1;
        for (int i = 0; i < 16 && result == 1; ++i)
            result = m_Window.PeekMessageWindow();
        if (result == 0) result = m_Window.PeekMessageWindow();
        return result;
    }

    int m_CoreStandIn = 0;
    zelcore::CWindowSystem m_Window{reinterpret_cast<zelcore::CCore*>(&m_CoreStandIn)};
};

TEST_F(DemoKeys, EscapeClosesTheWindowAndEndsTheLoop)
{
    EXPECT_NE(3, Press(VK_SPACE));
    EXPECT_NE(nullptr, m_Window.GetHWnd());
    EXPECT_EQ(3, Press(VK_ESCAPE));
    EXPECT_EQ(nullptr, m_Window.GetHWnd());
}

TEST_F(DemoKeys, F1FlipsTheText)
{
    const bool shown = zeldemo::TextShown();
    EXPECT_NE(3, Press(VK_F1));
    EXPECT_EQ(!shown, zeldemo::TextShown());
    Press(VK_F2);
    EXPECT_EQ(!shown, zeldemo::TextShown());
    Press(VK_F1);
    EXPECT_EQ(shown, zeldemo::TextShown());
    EXPECT_NE(nullptr, m_Window.GetHWnd());
}

} // namespace
