// Both views of the keyboard share one classification pass; the virtual-key
// side comes from the system's keyboard state, the key side from the device.
#include "Input/InputKeyboard.h"

#include <algorithm>
#include <cstring>

#include "Core/Report.h"
#include "Platform/Window/VirtualKeys.h"

namespace zelcore {

namespace {

// The values 0 to 4 also index the class lists and counts, so they must stay below kModes. The
// state mode has no list; it reads the state array.
constexpr int kIdle = 0, kPressed = 1, kDown = 2, kRepeat = 3, kReleased = 4, kState = 6;
// Code 255 is never classified.
constexpr int kExamined = 255;

bool IsDown(BYTE b)
{
    // Both the DirectInput state and the system's keyboard state mark a held key with bit 7; the
    // low bits, such as the toggle, are ignored here.
    return (b & 0x80) != 0;
}

} // namespace

CInputKeyboard::CInputKeyboard(CInputSystem* system)
    : CInputDevice(system, ZW("keyboard"), ZW("Set cooperative level keyboard input\n")), m_RepeatTime(1.0f)
{
    ClearStates();
}

CInputKeyboard::~CInputKeyboard()
{
    Release();
}

void CInputKeyboard::ClearStates()
{
    std::memset(m_PrevKeys, 0, sizeof(m_PrevKeys));
    std::memset(m_Keys, 0, sizeof(m_Keys));
    std::memset(m_PrevVKeys, 0, sizeof(m_PrevVKeys));
    std::memset(m_VKeys, 0, sizeof(m_VKeys));
    std::memset(m_KeyLists, 0, sizeof(m_KeyLists));
    std::memset(m_VKeyLists, 0, sizeof(m_VKeyLists));
    std::memset(m_KeyCounts, 0, sizeof(m_KeyCounts));
    std::memset(m_VKeyCounts, 0, sizeof(m_VKeyCounts));
    std::memset(m_KeyTimes, 0, sizeof(m_KeyTimes));
    std::memset(m_VKeyTimes, 0, sizeof(m_VKeyTimes));
}

ZELRESULT CInputKeyboard::Init()
{
    if (!HasSystem()) return ZEL_FAIL;
    // OpenDevice overwrites m_Device, so the old device has to be freed first. This also puts the
    // repeat time back to 1 second.
    Release();
    return OpenDevice(GUID_SysKeyboard, c_dfDIKeyboard);
}

ZELRESULT CInputKeyboard::Release()
{
    CloseDevice();
    m_RepeatTime = 1.0f;
    ClearStates();
    return ZEL_OK;
}

CInputKeyboard::SKeyLists CInputKeyboard::Keys()
{
    // Only pointers to the member arrays are handed out, so what Classify writes through them
    // lands in the members.
    return {m_PrevKeys, m_Keys, m_KeyLists, m_KeyCounts, m_KeyTimes};
}

CInputKeyboard::SKeyLists CInputKeyboard::VKeys()
{
    return {m_PrevVKeys, m_VKeys, m_VKeyLists, m_VKeyCounts, m_VKeyTimes};
}

ZELRESULT CInputKeyboard::Update()
{
    if (!HasDevice(ZW("Update"))) return ZEL_FAIL;
    // Read even while not acquired, so that the time spent so is not counted later.
    const float dt = static_cast<float>(m_Timer.GetElapsedTime());
    if (!m_Acquired) return ZEL_OK;
    // Saved before the new read, so that a comparison of the two arrays shows what changed. If the
    // read fails, the lists, counts and hold times keep their values from the last classification.
    std::memcpy(m_PrevKeys, m_Keys, sizeof(m_Keys));
    std::memcpy(m_PrevVKeys, m_VKeys, sizeof(m_VKeys));
    if (FAILED(m_Device->GetDeviceState(sizeof(m_Keys), m_Keys))) {
        ZEL_ERROR("Update. Get device state keyboard input.");
        return ZEL_FAIL;
    }
    GetKeyboardState(m_VKeys);
    // The device reports the lock keys only while they are held; their toggles
    // come from the system's state.
    m_Keys[DIK_CAPITAL] |= m_VKeys[VK_CAPITAL] & 0x0F;
    m_Keys[DIK_NUMLOCK] |= m_VKeys[VK_NUMLOCK] & 0x0F;
    Classify(Keys(), dt);
    Classify(VKeys(), dt);
    return ZEL_OK;
}

void CInputKeyboard::Classify(const SKeyLists& side, float dt)
{
    std::fill(side.counts, side.counts + kModes, 0);
    auto append = [&side](int mode, int code) { side.lists[mode][side.counts[mode]++] = static_cast<BYTE>(code); };
    for (int c = 0; c < kExamined; ++c) {
        const bool was = IsDown(side.previous[c]);
        const bool is = IsDown(side.current[c]);
        if (!was && !is) {
            append(kIdle, c);
        } else if (!was) {
            append(kPressed, c);
            append(kDown, c);
            // Counting starts at the update that sees the press, so that update's dt is not added.
            side.holdTimes[c] = 0.0f;
        } else if (!is) {
            append(kReleased, c);
        } else {
            side.holdTimes[c] += dt;
            // With a repeat time of 1 and dt of 0.25, the fourth update after the press reaches
            // exactly 1 and adds nothing; the fifth reaches 1.25 and adds the code, as does each
            // later update while the key stays down.
            if (side.holdTimes[c] > m_RepeatTime) append(kRepeat, c);
            append(kDown, c);
        }
    }
    // A list holds at most 255 codes, in slots 0 to 254, so the terminator still fits in slot 255.
    for (int mode = 0; mode < kModes; ++mode)
        side.lists[mode][side.counts[mode]] = 0;
}

// Answers from the state bytes and not from the lists, so code 255 can be asked for too, though
// its hold time stays 0.
bool CInputKeyboard::IsCode(const SKeyLists& side, BYTE code, int mode) const
{
    const bool was = IsDown(side.previous[code]);
    const bool is = IsDown(side.current[code]);
    switch (mode) {
    case kIdle:
        return !is && !was;
    case kPressed:
        return is && !was;
    case kDown:
        return is && was;
    case kRepeat:
        return is && was && side.holdTimes[code] >= m_RepeatTime;
    case kReleased:
        return !is && was;
    case kState:
        return is;
    default:
        return false;
    }
}

bool CInputKeyboard::IsKey(BYTE code, int mode)
{
    return IsCode(Keys(), code, mode);
}

bool CInputKeyboard::IsVKey(BYTE code, int mode)
{
    return IsCode(VKeys(), code, mode);
}

BYTE CInputKeyboard::IsKeyState(BYTE code)
{
    return m_Keys[code];
}

BYTE CInputKeyboard::IsVKeyState(BYTE code)
{
    return m_VKeys[code];
}

bool CInputKeyboard::CopyList(const SKeyLists& side, BYTE* out, int size, int mode)
{
    // A negative size becomes 0 and copies nothing. A size no larger than the number of codes cuts
    // the list off before its terminator: codes 30 and 31 need a size of at least 3.
    const int n = std::clamp(size, 0, 256);
    // Done before the mode is looked at, so a caller with room for one byte gets an empty list
    // even when the result is false.
    if (n >= 1) out[0] = 0;
    if (mode >= kIdle && mode <= kReleased) {
        if (side.counts[mode] == 0) return false;
        std::memcpy(out, side.lists[mode], static_cast<size_t>(n));
        return true;
    }
    if (mode == kState) {
        std::memcpy(out, side.current, static_cast<size_t>(n));
        return true;
    }
    return false;
}

bool CInputKeyboard::GetKeys(BYTE* out, int size, int mode)
{
    if (out == nullptr) {
        ZEL_ERROR("GetKeys. Invalid parameter Keys");
        return false;
    }
    return CopyList(Keys(), out, size, mode);
}

bool CInputKeyboard::GetVKeys(BYTE* out, int size, int mode)
{
    if (out == nullptr) {
        ZEL_ERROR("GetKeys. Invalid parameter VKeys");
        return false;
    }
    return CopyList(VKeys(), out, size, mode);
}

bool CInputKeyboard::IsAnyKeys()
{
    // The counts are zero until the first classification and again after Release, so this gives
    // false then.
    return m_KeyCounts[kIdle] == kExamined;
}

bool CInputKeyboard::IsAnyVKeys()
{
    return m_VKeyCounts[kIdle] == kExamined;
}

unsigned short CInputKeyboard::Translate(BYTE virtualKey, const BYTE* keyState)
{
    WCHAR buffer[2] = {0, 0};
    int written = ToUnicode(virtualKey, MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC), keyState, buffer, 2, 0);
    // ToUnicode gives 0 for no character, a negative value for a dead key and more than 1 for
    // several characters; all of these end as 0 here.
    return written == 1 ? buffer[0] : 0;
}

unsigned short CInputKeyboard::GetChar(BYTE virtualKey)
{
    BYTE state[256] = {};
    // Marks the asked key as down. The lines below come later on purpose: when the asked key is
    // Shift, Caps Lock or Num Lock itself, its real state replaces this one.
    state[virtualKey] = 0xFF;
    state[VK_SHIFT] = IsDown(m_VKeys[VK_SHIFT]) ? 0xFF : 0;
    // The whole byte is copied because the toggle in bit 0, not the down bit, decides whether Caps
    // Lock is on.
    state[VK_CAPITAL] = m_VKeys[VK_CAPITAL];
    state[VK_NUMLOCK] = m_VKeys[VK_NUMLOCK];
    return Translate(virtualKey, state);
}

unsigned short CInputKeyboard::GetCharEx(BYTE virtualKey, BYTE* keyState)
{
    if (keyState == nullptr) {
        ZEL_ERROR("GetCharEx. Invalid parameter CurrentKey");
        return 0;
    }
    return Translate(virtualKey, keyState);
}

void CInputKeyboard::SetTimePressed(float seconds)
{
    // Init and Release put this back to 1 second, so a different time has to be set after Init.
    m_RepeatTime = seconds;
}

} // namespace zelcore
