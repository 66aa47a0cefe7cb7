// Virtual-key state kept from SDL key and button events, and the US English
// layout behind MapVirtualKeyW and ToUnicode. Keys are mapped by their physical
// position (SDL scancode), as a US keyboard would label them.
#include <array>
#include <cstring>

#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/WindowInternal.h"

namespace {

// Keeps one 256-byte table of key states and answers the Windows keyboard calls from it.
// ApplyKeyEvent and ApplyMouseButton write the table as SDL events arrive, and GetKeyState,
// GetKeyboardState and MouseKeyFlags read it. Events must be applied once each and in order,
// because the previous-state and repeat information is derived from the table as it stood before.
// MapVirtualKeyW uses only the constant key list, and ToUnicode works on the state array its
// caller passes, not on the shared one.
struct KeyEntry {
    SDL_Scancode sdl;
    BYTE vk;
    BYTE scan;
    // Separates keys that share a scan code: 0x1C is the main Enter key without it and the keypad
    // Enter with it.
    bool extended;
};

// Sided virtual keys for the modifiers; messages carry the generic one.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_1, '1', 0x02, false},
    {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false},
    {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false},
    {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_Q, 'Q', 0x10, false},
    {SDL_SCANCODE_W, 'W', 0x11, false},
    {SDL_SCANCODE_E, 'E', 0x12, false},
    {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_T, 'T', 0x14, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false},
    {SDL_SCANCODE_U, 'U', 0x16, false},
    {SDL_SCANCODE_I, 'I', 0x17, false},
    {SDL_SCANCODE_O, 'O', 0x18, false},
    {SDL_SCANCODE_P, 'P', 0x19, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL, 0x1D, false},
    {SDL_SCANCODE_A, 'A', 0x1E, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false},
    {SDL_SCANCODE_D, 'D', 0x20, false},
    {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false},
    {SDL_SCANCODE_H, 'H', 0x23, false},
    {SDL_SCANCODE_J, 'J', 0x24, false},
    {SDL_SCANCODE_K, 'K', 0x25, false},
    {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_C, 'C', 0x2E, false},
    {SDL_SCANCODE_V, 'V', 0x2F, false},
    {SDL_SCANCODE_B, 'B', 0x30, false},
    {SDL_SCANCODE_N, 'N', 0x31, false},
    {SDL_SCANCODE_M, 'M', 0x32, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_LALT, VK_LMENU, 0x38, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false},
    {SDL_SCANCODE_F2, VK_F2, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F3, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F4, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F5, 0x3F, false},
    {SDL_SCANCODE_F6, VK_F6, 0x40, false},
    {SDL_SCANCODE_F7, VK_F7, 0x41, false},
    {SDL_SCANCODE_F8, VK_F8, 0x42, false},
    {SDL_SCANCODE_F9, VK_F9, 0x43, false},
    {SDL_SCANCODE_F10, VK_F10, 0x44, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, false},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, 0x48, false},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, 0x49, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, 0x4B, false},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, 0x4D, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, 0x50, false},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, 0x51, false},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
    {SDL_SCANCODE_F11, VK_F11, 0x57, false},
    {SDL_SCANCODE_F12, VK_F12, 0x58, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, true},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_RALT, VK_RMENU, 0x38, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
};

// Indexed by virtual key: bit 0x80 means down, and bit 0x01 flips at each new press. Mouse buttons
// live here too.
std::array<BYTE, 256> g_state{};

// Null for a key that is not in the list; callers treat that as a key without a translation.
const KeyEntry* EntryOfScancode(SDL_Scancode sc)
{
    for (const KeyEntry& e : kKeys) {
        if (e.sdl == sc) return &e;
    }
    return nullptr;
}

// The generic key a sided modifier also sets; 0 for other keys.
BYTE GenericOf(BYTE vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return 0;
    }
}

bool Down(const BYTE* state, int vk)
{
    // The mask keeps any int inside the 256 entries.
    return (state[vk & 0xFF] & 0x80) != 0;
}

// The two bits are independent. Starting from 0, press, release, press, release gives 0x81, 0x01,
// 0x80, 0x00, so the low bit survives the release as Caps Lock needs.
void SetDown(BYTE vk, bool down, bool toggle)
{
    if (down)
        g_state[vk] |= 0x80;
    else
        g_state[vk] &= 0x7F;
    if (toggle) g_state[vk] ^= 0x01;
}

// The generic modifier is down while either side is.
void UpdateGeneric(BYTE generic, bool toggle)
{
    // Relies on each right-hand code being the left-hand one plus 1, as the Windows values are.
    BYTE left = generic == VK_SHIFT ? VK_LSHIFT : generic == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
    // Recomputed from both sides, so releasing one Shift while the other is held keeps VK_SHIFT
    // down. The sided key must therefore be updated first.
    bool down = Down(g_state.data(), left) || Down(g_state.data(), left + 1);
    SetDown(generic, down, toggle);
}

WCHAR ShiftedDigit(int d)
{
    // Indexed by the digit itself, starting with 0: digit 2 gives '@'. d must be 0 to 9.
    static const char kShifted[] = ")!@#$%^&*(";
    return static_cast<WCHAR>(kShifted[d]);
}

struct OemPair {
    BYTE vk;
    char plain;
    char shifted;
};
// Keys whose character depends on Shift alone; Caps Lock does not affect them.
constexpr OemPair kOem[] = {
    {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},    {VK_OEM_102, '\\', '|'},
};

// Character without Control: 0 when the key types nothing.
WCHAR PlainChar(UINT vk, bool shift, bool caps)
{
    // Shift and Caps Lock cancel each other, hence the inequality. Virtual keys of letters are the
    // capitals, and adding 32 gives the small letter: 65 becomes 97.
    if (vk >= 'A' && vk <= 'Z') return static_cast<WCHAR>(shift != caps ? vk : vk + 32);
    if (vk >= '0' && vk <= '9') return shift ? ShiftedDigit(static_cast<int>(vk - '0')) : static_cast<WCHAR>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<WCHAR>('0' + (vk - VK_NUMPAD0));
    for (const OemPair& p : kOem) {
        if (p.vk == vk) return static_cast<WCHAR>(shift ? p.shifted : p.plain);
    }
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_BACK:
        return 0x08;
    case VK_TAB:
        return 0x09;
    case VK_RETURN:
        return 0x0D;
    case VK_ESCAPE:
        return 0x1B;
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    default:
        return 0;
    }
}

// Control turns letters and a few keys into control characters, as on Windows.
WCHAR ControlChar(UINT vk, bool shift)
{
    // 'A' to 'Z' become 1 to 26, so Control+C gives 3, whether or not Shift is held.
    if (vk >= 'A' && vk <= 'Z') return static_cast<WCHAR>(vk - 'A' + 1);
    switch (vk) {
    case VK_OEM_4:
        return 0x1B;
    case VK_OEM_5:
        return 0x1C;
    case VK_OEM_6:
        return 0x1D;
    case '6':
        // Typed as Control+Shift+6, the position of '^'; without Shift the key types nothing.
        return shift ? 0x1E : 0;
    case VK_OEM_MINUS:
        return shift ? 0x1F : 0;
    case VK_SPACE:
        return ' ';
    case VK_BACK:
        return 0x7F;
    case VK_RETURN:
        return 0x0A;
    case VK_ESCAPE:
        return 0x1B;
    case VK_CANCEL:
        return 0x03;
    default:
        return 0;
    }
}

bool AnyDown(const BYTE* state, int generic, int left)
{
    // A caller's array may set only the generic key or only a sided one, so all three are tested.
    return Down(state, generic) || Down(state, left) || Down(state, left + 1);
}

const KeyEntry* EntryOfVirtualKey(UINT vk)
{
    // The list holds sided modifiers only, so a generic one is looked up as its left key.
    BYTE sidedShift = vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : vk == VK_MENU ? VK_LMENU : 0;
    for (const KeyEntry& e : kKeys) {
        // The first match wins, so list order matters: VK_RETURN finds the main Enter key because
        // it stands before the keypad one.
        if (e.vk == vk || (sidedShift != 0 && e.vk == sidedShift)) return &e;
    }
    return nullptr;
}

const KeyEntry* EntryOfScan(UINT code)
{
    // The prefix byte 0xE0 or 0xE1 marks an extended key: 0x48 finds keypad 8, 0xE048 the Up
    // arrow.
    bool extended = (code & 0xFF00) == 0xE000 || (code & 0xFF00) == 0xE100;
    for (const KeyEntry& e : kKeys) {
        if (e.scan == (code & 0xFF) && e.extended == extended) return &e;
    }
    return nullptr;
}

} // namespace

namespace zelplat::window {

// Updates the table for one event and returns what the window message needs: the virtual key, the
// lParam bits and whether it is a system key.
KeyTranslation ApplyKeyEvent(const SDL_KeyboardEvent& key)
{
    KeyTranslation out;
    const KeyEntry* e = EntryOfScancode(key.keysym.scancode);
    // An unlisted key returns the default translation and leaves the table unchanged.
    if (e == nullptr) return out;
    bool down = key.state == SDL_PRESSED;
    // Has to be read before SetDown overwrites it.
    bool wasDown = Down(g_state.data(), e->vk);
    // Auto-repeat sends further down events; only the first is a press, so holding Caps Lock does
    // not keep toggling it.
    bool press = down && !wasDown;
    // Remembered because releasing Alt clears VK_MENU below, yet that release still has to be
    // reported with Alt.
    bool altBefore = Down(g_state.data(), VK_MENU);
    SetDown(e->vk, down, press);
    BYTE generic = GenericOf(e->vk);
    if (generic != 0) UpdateGeneric(generic, press);

    // A press sees Alt as it is now, so pressing Alt counts itself; a release sees it as it was
    // before.
    bool alt = down ? Down(g_state.data(), VK_MENU) : altBefore;
    bool ctrl = Down(g_state.data(), VK_CONTROL);
    out.virtualKey = generic != 0 ? generic : e->vk;
    // Alt together with Control is excluded, while F10 is a system key even without Alt.
    out.system = (alt && !ctrl) || e->vk == VK_F10;
    // Layout of a key message's lParam, with the repeat count fixed at 1. The Right arrow, scan
    // 0x4D and extended, gives 0x014D0001 when first pressed and 0xC14D0001 when released without
    // Alt.
    DWORD bits = 1u | (static_cast<DWORD>(e->scan) << 16);
    if (e->extended) bits |= 1u << 24;
    if (alt) bits |= 1u << 29;
    // Bit 30 is the previous state: set on auto-repeat and normally on release, clear on a first
    // press.
    if (wasDown) bits |= 1u << 30;
    if (!down) bits |= 1u << 31;
    out.lParam = static_cast<LPARAM>(bits);
    return out;
}

UINT ScanCodeOf(SDL_Scancode scancode)
{
    const KeyEntry* e = EntryOfScancode(scancode);
    if (e == nullptr) return 0;
    // Puts the extended flag in the 0xE000 prefix form that EntryOfScan reads back: right Control
    // gives 0xE01D. 0 stands for an unlisted key.
    return e->scan | (e->extended ? 0xE000u : 0u);
}

void ApplyMouseButton(int virtualKey, bool down)
{
    // Computed before SetDown, so a repeated down report does not flip the toggle bit again.
    bool press = down && !Down(g_state.data(), virtualKey);
    SetDown(static_cast<BYTE>(virtualKey), down, press);
}

WPARAM MouseKeyFlags()
{
    const BYTE* s = g_state.data();
    WPARAM flags = 0;
    if (Down(s, VK_LBUTTON)) flags |= MK_LBUTTON;
    if (Down(s, VK_RBUTTON)) flags |= MK_RBUTTON;
    // The generic entries suffice for the modifiers, as UpdateGeneric keeps them in step with both
    // sides.
    if (Down(s, VK_SHIFT)) flags |= MK_SHIFT;
    if (Down(s, VK_CONTROL)) flags |= MK_CONTROL;
    if (Down(s, VK_MBUTTON)) flags |= MK_MBUTTON;
    if (Down(s, VK_XBUTTON1)) flags |= MK_XBUTTON1;
    if (Down(s, VK_XBUTTON2)) flags |= MK_XBUTTON2;
    return flags;
}

} // namespace zelplat::window

SHORT GetKeyState(int virtualKey)
{
    BYTE b = g_state[virtualKey & 0xFF];
    // 0x8000 is the sign bit of a SHORT, so callers may also test for a negative result.
    SHORT result = (b & 0x80) ? static_cast<SHORT>(0x8000) : 0;
    if (b & 0x01) result |= 1;
    return result;
}

SHORT GetAsyncKeyState(int virtualKey)
{
    // Answers from the same table, so it reflects the last event applied and not the hardware at
    // this instant.
    return GetKeyState(virtualKey);
}

BOOL GetKeyboardState(BYTE* keyState)
{
    if (keyState == nullptr) return FALSE;
    // Writes 256 bytes, so the caller's buffer must be at least that large.
    std::memcpy(keyState, g_state.data(), g_state.size());
    return TRUE;
}

UINT MapVirtualKeyW(UINT code, UINT mapType)
{
    switch (mapType) {
    case MAPVK_VK_TO_VSC:
    case MAPVK_VK_TO_VSC_EX: {
        const KeyEntry* e = EntryOfVirtualKey(code);
        if (e == nullptr) return 0;
        // Only the extended variant keeps the prefix: VK_UP gives 0x48 with the plain mapping and
        // 0xE048 with the other.
        return e->scan | ((mapType == MAPVK_VK_TO_VSC_EX && e->extended) ? 0xE000u : 0u);
    }
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX: {
        const KeyEntry* e = EntryOfScan(code);
        if (e == nullptr) return 0;
        BYTE generic = GenericOf(e->vk);
        // The plain mapping folds the sides together: scan 0x36 gives VK_SHIFT, and VK_RSHIFT with
        // the extended variant.
        return (mapType == MAPVK_VSC_TO_VK && generic != 0) ? generic : e->vk;
    }
    case MAPVK_VK_TO_CHAR: {
        WCHAR c = PlainChar(code, false, false);
        // PlainChar without Shift gives small letters, while this mapping reports the unshifted
        // key as its capital.
        if (code >= 'A' && code <= 'Z') c = static_cast<WCHAR>(code);
        return c;
    }
    default:
        return 0;
    }
}

int ToUnicode(UINT virtualKey, UINT, const BYTE* keyState, WCHAR* buffer, int bufferSize, UINT)
{
    // keyState is read by virtual key and so must cover 256 entries, as GetKeyboardState fills
    // them.
    if (keyState == nullptr || buffer == nullptr || bufferSize < 1) return 0;
    bool shift = AnyDown(keyState, VK_SHIFT, VK_LSHIFT);
    bool ctrl = AnyDown(keyState, VK_CONTROL, VK_LCONTROL);
    bool alt = AnyDown(keyState, VK_MENU, VK_LMENU);
    // Caps Lock acts through its toggle bit; whether the key is held at the moment does not
    // matter.
    bool caps = (keyState[VK_CAPITAL] & 0x01) != 0;
    // Control with Alt is AltGr, which types nothing on a US layout.
    if (ctrl && alt) return 0;
    // With Control held, Caps Lock plays no part and many keys type nothing.
    WCHAR c = ctrl ? ControlChar(virtualKey, shift) : PlainChar(virtualKey, shift, caps);
    if (c == 0) return 0;
    buffer[0] = c;
    // The terminator is written only if there is room and is not part of the returned count.
    if (bufferSize > 1) buffer[1] = 0;
    return 1;
}
