// The US English layout behind MapVirtualKeyW and ToUnicode.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Window/VirtualKeys.h"

namespace {

// Drives the keyboard layout with a table of keys and modifiers, then checks the scan code mapping
// by itself. Each row becomes a 256-byte key state that is passed to ToUnicode along with the scan
// code from MapVirtualKeyW, and the returned count decides whether the character is compared. No
// window or event is involved.
struct CharCase {
    UINT vk;
    bool shift;
    bool caps;
    bool ctrl;
    int expectedCount;
    WCHAR expected;
};

} // namespace

TEST(KeyboardLayout, ToUnicodeTypesWhatAUsKeyboardTypes)
{
    // Caps Lock affects letters only, so '7' stays '7', and Shift together with Caps Lock cancels
    // out to 'a'. Control turns 'C' into 0x03 but gives nothing for '1'.
    const CharCase cases[] = {
        {'A', false, false, false, 1, 'a'},        {'A', true, false, false, 1, 'A'},
        {'A', false, true, false, 1, 'A'},         {'A', true, true, false, 1, 'a'},
        {'1', true, false, false, 1, '!'},         {'0', true, false, false, 1, ')'},
        {'7', false, true, false, 1, '7'},         {VK_OEM_1, true, false, false, 1, ':'},
        {VK_OEM_7, false, false, false, 1, '\''},  {VK_OEM_2, true, false, false, 1, '?'},
        {VK_SPACE, false, false, false, 1, ' '},   {VK_RETURN, false, false, false, 1, 0x0D},
        {VK_NUMPAD5, false, false, false, 1, '5'}, {VK_DIVIDE, false, false, false, 1, '/'},
        {'C', false, false, true, 1, 0x03},        {VK_BACK, false, false, true, 1, 0x7F},
        {VK_F1, false, false, false, 0, 0},        {VK_LEFT, true, false, false, 0, 0},
        {VK_SHIFT, true, false, false, 0, 0},      {'1', false, false, true, 0, 0},
    };
    for (const CharCase& c : cases) {
        SCOPED_TRACE(c.vk);
        BYTE state[256] = {};
        state[c.vk] = 0x80;
        if (c.shift) state[VK_SHIFT] = 0x80;
        // Caps Lock counts through its toggle bit, the low one, whereas Shift and Control count
        // through the down bit 0x80.
        if (c.caps) state[VK_CAPITAL] = 0x01;
        if (c.ctrl) state[VK_CONTROL] = 0x80;
        // The filler matches no expected character, so a count of 1 without a write would still
        // fail.
        WCHAR buffer[2] = {0xFFFF, 0xFFFF};
        int n = ToUnicode(c.vk, MapVirtualKeyW(c.vk, MAPVK_VK_TO_VSC), state, buffer, 2, 0);
        EXPECT_EQ(n, c.expectedCount);
        if (n == 1) {
            EXPECT_EQ(buffer[0], c.expected);
        }
    }
}

TEST(KeyboardLayout, ControlWithAltTypesNothingAndNoRoomWritesNothing)
{
    BYTE state[256] = {};
    state[VK_CONTROL] = state[VK_MENU] = 0x80;
    WCHAR buffer[2] = {0, 0};
    EXPECT_EQ(ToUnicode('Q', 0x10, state, buffer, 2, 0), 0);
    // Clearing the modifiers means the next zero comes from the lack of room and not from Control
    // with Alt. The last call has room but no key state.
    std::memset(state, 0, sizeof(state));
    EXPECT_EQ(ToUnicode('Q', 0x10, state, buffer, 0, 0), 0);
    EXPECT_EQ(ToUnicode('Q', 0x10, nullptr, buffer, 2, 0), 0);
}

TEST(KeyboardLayout, MapVirtualKeyGivesPcScanCodesBothWays)
{
    EXPECT_EQ(MapVirtualKeyW('A', MAPVK_VK_TO_VSC), 0x1Eu);
    EXPECT_EQ(MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC), 0x01u);
    EXPECT_EQ(MapVirtualKeyW(VK_SHIFT, MAPVK_VK_TO_VSC), 0x2Au);
    EXPECT_EQ(MapVirtualKeyW(VK_RSHIFT, MAPVK_VK_TO_VSC), 0x36u);
    EXPECT_EQ(MapVirtualKeyW(VK_LEFT, MAPVK_VK_TO_VSC), 0x4Bu);
    // The extended form keeps the 0xE0 prefix. Without it, 0x4B is shared with the number pad,
    // which is why the reverse lookup below gives VK_NUMPAD4 rather than VK_LEFT.
    EXPECT_EQ(MapVirtualKeyW(VK_LEFT, MAPVK_VK_TO_VSC_EX), 0xE04Bu);
    EXPECT_EQ(MapVirtualKeyW(0x1E, MAPVK_VSC_TO_VK), static_cast<UINT>('A'));
    // The plain reverse lookup folds right Shift into the generic key; the extended one tells the
    // sides apart.
    EXPECT_EQ(MapVirtualKeyW(0x36, MAPVK_VSC_TO_VK), static_cast<UINT>(VK_SHIFT));
    EXPECT_EQ(MapVirtualKeyW(0x36, MAPVK_VSC_TO_VK_EX), static_cast<UINT>(VK_RSHIFT));
    EXPECT_EQ(MapVirtualKeyW(0xE01D, MAPVK_VSC_TO_VK_EX), static_cast<UINT>(VK_RCONTROL));
    EXPECT_EQ(MapVirtualKeyW(0x4B, MAPVK_VSC_TO_VK), static_cast<UINT>(VK_NUMPAD4));
    EXPECT_EQ(MapVirtualKeyW('A', MAPVK_VK_TO_CHAR), static_cast<UINT>('A'));
    EXPECT_EQ(MapVirtualKeyW(VK_OEM_COMMA, MAPVK_VK_TO_CHAR), static_cast<UINT>(','));
    // Zero means that the key has no scan code.
    EXPECT_EQ(MapVirtualKeyW(0xFF, MAPVK_VK_TO_VSC), 0u);
}
