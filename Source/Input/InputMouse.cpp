// Buttons come from the device's immediate state, movement from its buffer of
// records, event by event, so that each axis is scaled as it is summed.
#include "Input/InputMouse.h"

#include <algorithm>
#include <cstring>

#include "Core/Report.h"

namespace zelcore {

namespace {

// These values index the button lists and counts directly and must stay below kModes.
constexpr int kIdle = 0, kPressed = 1, kDown = 2, kRepeat = 3, kReleased = 4, kDoubleClick = 5;
// Only Update empties the buffer, so this bounds how many records can wait between two updates.
// Button changes take up records as well as movement.
constexpr DWORD kBufferRecords = 64;
// The longest list is four buttons and the end mark.
constexpr int kMaxCopy = 5;

bool IsDown(BYTE b)
{
    return (b & 0x80) != 0;
}

} // namespace

CInputMouse::CInputMouse(CInputSystem* system)
    : CInputDevice(system, ZW("mouse"), ZW("Init. Set cooperative level mouse input")), m_RepeatTime(1.0f),
      m_DbClickTime(0.3f), m_AxisFactors{1.0f, 1.0f, 1.0f}, m_RangeMax{0, 0, -1}, m_RangeMin{0, 0, -1}, m_EventData{},
      m_EventCount(0)
{
    ClearButtons();
}

CInputMouse::~CInputMouse()
{
    Release();
}

void CInputMouse::ClearButtons()
{
    std::memset(m_PrevButtons, 0, sizeof(m_PrevButtons));
    std::memset(m_Buttons, 0, sizeof(m_Buttons));
    std::memset(m_ButtonLists, 0, sizeof(m_ButtonLists));
    std::memset(m_ButtonCounts, 0, sizeof(m_ButtonCounts));
    std::memset(m_HoldTimes, 0, sizeof(m_HoldTimes));
    std::memset(m_PressTimes, 0, sizeof(m_PressTimes));
    std::memset(m_PressedOnce, 0, sizeof(m_PressedOnce));
}

ZELRESULT CInputMouse::Init()
{
    if (!HasSystem()) return ZEL_FAIL;
    // Besides freeing the old device, this resets the repeat time, the double-click time and the
    // axis factors, so callers set their own after Init.
    Release();
    if (OpenDevice(GUID_SysMouse, c_dfDIMouse) != ZEL_OK) return ZEL_FAIL;
    DIPROPDWORD buffer{};
    buffer.diph.dwSize = sizeof(DIPROPDWORD);
    buffer.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    // Object 0 together with DIPH_DEVICE addresses the device as a whole, not one axis or button.
    buffer.diph.dwObj = 0;
    buffer.diph.dwHow = DIPH_DEVICE;
    buffer.dwData = kBufferRecords;
    // The buffer size can only be set while the device is not acquired. DirectInput's default size
    // is 0, with which GetDeviceData in ReadMovement would fail.
    if (FAILED(m_Device->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph))) {
        ZEL_ERROR("Init. Set property mouse input");
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CInputMouse::Release()
{
    CloseDevice();
    m_DbClickTime = 0.3f;
    m_RepeatTime = 1.0f;
    std::fill(m_AxisFactors, m_AxisFactors + 3, 1.0f);
    ClearButtons();
    return ZEL_OK;
}

ZELRESULT CInputMouse::Update()
{
    if (!HasDevice(ZW("Update"))) return ZEL_FAIL;
    // Read before the acquisition check, so that time spent unacquired is not added to the hold
    // and press times later.
    const float dt = static_cast<float>(m_Timer.GetElapsedTime());
    // Cleared ahead of the early returns, so an update without acquisition does not repeat the
    // last movement.
    m_Delta = {};
    if (!m_Acquired) return ZEL_OK;
    DIMOUSESTATE state{};
    if (FAILED(m_Device->GetDeviceState(sizeof(state), &state))) {
        ZEL_ERROR("Update. Get device state mouse input");
        return ZEL_FAIL;
    }
    // Only the first four slots are ever filled; slots 4 to 7 keep the zeros from ClearButtons and
    // so read as idle.
    std::memcpy(m_PrevButtons, m_Buttons, kButtons);
    std::memcpy(m_Buttons, state.rgbButtons, kButtons);
    if (ReadMovement() != ZEL_OK) return ZEL_FAIL;
    // Reached only when the buffer was read to its end, so a failed read leaves the position and
    // the lists as they were.
    m_Position += m_Delta;
    Classify(dt);
    return ZEL_OK;
}

ZELRESULT CInputMouse::ReadMovement()
{
    for (;;) {
        // The call takes this as the room available and overwrites it with the number of records
        // read, so it is set again on each pass. The last argument, 0, removes the record from the
        // buffer, and a count of 0 ends the loop.
        m_EventCount = 1;
        if (FAILED(m_Device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), &m_EventData, &m_EventCount, 0))) {
            ZEL_ERROR("Update. Get device data mouse input");
            return ZEL_FAIL;
        }
        if (m_EventCount == 0) return ZEL_OK;
        // The record holds a signed movement in an unsigned field. 0xFFFFFFFD becomes -3, and with
        // a factor of 2 adds -6; without the inner cast it would count as more than four billion.
        const float movement = static_cast<float>(static_cast<int32_t>(m_EventData.dwData));
        switch (m_EventData.dwOfs) {
        case DIMOFS_X:
            m_Delta.x += movement * m_AxisFactors[0];
            break;
        case DIMOFS_Y:
            m_Delta.y += movement * m_AxisFactors[1];
            break;
        case DIMOFS_Z:
            m_Delta.z += movement * m_AxisFactors[2];
            break;
        // Button records are taken out and dropped, since Update reads the buttons from the
        // immediate state.
        default:
            break;
        }
    }
}

void CInputMouse::Append(int mode, BYTE button)
{
    // Has no bounds check: Classify adds a button at most once per mode, so four entries and the
    // end mark fit in the eight slots.
    m_ButtonLists[mode][m_ButtonCounts[mode]++] = button;
}

void CInputMouse::Classify(float dt)
{
    std::fill(m_ButtonCounts, m_ButtonCounts + kModes, 0);
    for (BYTE b = 0; b < kButtons; ++b) {
        // Runs whether the button is up or down, because it measures the time since the last press
        // and not how long the button is held.
        m_PressTimes[b] += dt;
        const bool was = IsDown(m_PrevButtons[b]);
        const bool is = IsDown(m_Buttons[b]);
        if (!was && !is) {
            Append(kIdle, b);
        } else if (!was) {
            Append(kPressed, b);
            Append(kDown, b);
            m_HoldTimes[b] = 0.0f;
            // A press soon after an unpaired press completes a double click;
            // the press after a double click starts a new pair.
            if (m_PressedOnce[b] && m_PressTimes[b] < m_DbClickTime) {
                Append(kDoubleClick, b);
                // With a limit of 0.3, presses 0.2 apart give: first press sets the flag, second
                // is a double click and clears it, third sets it again. A press that comes too
                // late leaves the flag set and so serves as the first of a new pair.
                m_PressedOnce[b] = 0;
            } else if (!m_PressedOnce[b]) {
                m_PressedOnce[b] = 1;
            }
            // Reset after the comparison above, which needs the time since the previous press.
            m_PressTimes[b] = 0.0f;
        } else if (!is) {
            Append(kReleased, b);
        } else {
            m_HoldTimes[b] += dt;
            if (m_HoldTimes[b] > m_RepeatTime) Append(kRepeat, b);
            Append(kDown, b);
        }
    }
    // The end mark cannot be 0 as on the keyboard, because 0 is a valid button.
    for (int mode = 0; mode < kModes; ++mode)
        m_ButtonLists[mode][m_ButtonCounts[mode]] = kEndOfList;
}

bool CInputMouse::IsButton(BYTE button, int mode)
{
    // The state arrays have eight entries, so a larger number would read past them.
    if (button > 7) {
        ZEL_ERROR("isButton. Invalid number mouse button\n");
        return false;
    }
    const bool was = IsDown(m_PrevButtons[button]);
    const bool is = IsDown(m_Buttons[button]);
    switch (mode) {
    case kIdle:
        return !is && !was;
    case kPressed:
        return is && !was;
    case kDown:
        return is && was;
    case kRepeat:
        return is && was && m_HoldTimes[button] >= m_RepeatTime;
    case kReleased:
        return !is && was;
    case kDoubleClick: {
        // The two state bytes cannot tell a double click from a plain press, so the list from the
        // last classification is searched.
        const BYTE* list = m_ButtonLists[kDoubleClick];
        return std::find(list, list + m_ButtonCounts[kDoubleClick], button) != list + m_ButtonCounts[kDoubleClick];
    }
    default:
        return false;
    }
}

bool CInputMouse::GetButton(BYTE* out, int size, int mode)
{
    if (out == nullptr) {
        ZEL_ERROR("GetButton. Invalid parameter Keys\n");
        return false;
    }
    const int n = std::clamp(size, 0, kMaxCopy);
    if (mode < 0 || mode >= kModes || m_ButtonCounts[mode] == 0) return false;
    std::memcpy(out, m_ButtonLists[mode], static_cast<size_t>(n));
    return true;
}

bool CInputMouse::IsAnyButton()
{
    // Gives false before the first classification and after Release, when the counts are zero.
    return m_ButtonCounts[kIdle] == kButtons;
}

bool CInputMouse::IsMove()
{
    // Tests the scaled sum, so opposite movements that cancel out within one update, or an axis
    // with factor 0, count as no movement.
    return m_Delta.x != 0.0f || m_Delta.y != 0.0f || m_Delta.z != 0.0f;
}

void CInputMouse::SetSpeedAxis(int axis, float factor)
{
    // Applies to records read from now on; what is already summed into the position is not
    // rescaled.
    if (axis >= 0 && axis < 3) m_AxisFactors[axis] = factor;
}

void CInputMouse::SetTimePressed(float seconds)
{
    m_RepeatTime = seconds;
}

void CInputMouse::SetTimeDbClick(float seconds)
{
    // Compared with the time between two presses, not between a release and a press. Init and
    // Release put it back to 0.3.
    m_DbClickTime = seconds;
}

void CInputMouse::SetPositionRange(int minX, int minY, int minZ, int maxX, int maxY, int maxZ)
{
    m_RangeMax[0] = maxX;
    m_RangeMax[1] = maxY;
    m_RangeMax[2] = maxZ;
    m_RangeMin[0] = minX;
    m_RangeMin[1] = minY;
    m_RangeMin[2] = minZ;
}

void CInputMouse::SetPosition(const zelmath::Vec3<float>& position)
{
    // Later updates add their movement to this value; the current delta is not changed.
    m_Position = position;
}

void CInputMouse::GetPosition(zelmath::Vec3<float>& position)
{
    position = m_Position;
}

void CInputMouse::GetDelta(zelmath::Vec3<float>& delta)
{
    delta = m_Delta;
}

} // namespace zelcore
