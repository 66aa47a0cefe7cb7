// The mouse, read once per frame: four buttons sorted like keyboard keys (idle,
// pressed, down, repeating, released) plus double clicks, and the relative
// movement of three axes, scaled per axis and summed into a free position.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Vec3.h"
#include "Input/InputDevice.h"

namespace zelcore {

// Buttons 0 to 3 (left, right, middle, the fourth); 4 to 7 are always idle.
// Modes of the queries: 0 idle, 1 pressed, 2 down (its list also holds the
// buttons pressed in this update), 3 repeating, 4 released, 5 double-clicked
// in this update. Any other mode gives false. Lists end with the byte 15.
class CInputMouse : public CInputDevice {
  public:
    // A null system is reported.
    explicit CInputMouse(CInputSystem* system);
    ~CInputMouse();

    // Makes the mouse device for the input system's window with a buffer of
    // 64 movement records, not acquired.
    ZELRESULT Init();
    // Frees the device; times and factors go back to their first values and
    // buttons, lists and times to zero. The position, delta and range stay.
    // Always ZEL_OK.
    ZELRESULT Release();
    // Reads the buttons and the buffered movement and rebuilds the lists. The
    // delta is zero after an update that is not acquired.
    ZELRESULT Update();

    // A button above 7 is reported and gives false.
    bool IsButton(BYTE button, int mode);
    // Copies up to size (at most 5) bytes of the mode's list. False for a null
    // out, an empty list or a mode above 5; out is untouched then.
    bool GetButton(BYTE* out, int size, int mode);
    // True when all four buttons were up in this update and the last.
    bool IsAnyButton();
    // True when the last update moved some axis.
    bool IsMove();
    // Axis 0, 1 or 2 scales x, y or z movement; other axes change nothing.
    void SetSpeedAxis(int axis, float factor);
    void SetTimePressed(float seconds);
    void SetTimeDbClick(float seconds);
    // Stored only: nothing bounds the position by it.
    void SetPositionRange(int minX, int minY, int minZ, int maxX, int maxY, int maxZ);
    void SetPosition(const zelmath::Vec3<float>& position);
    void GetPosition(zelmath::Vec3<float>& position);
    void GetDelta(zelmath::Vec3<float>& delta);

  private:
    static constexpr int kButtons = 4;
    static constexpr int kModes = 6;
    static constexpr BYTE kEndOfList = 15;

    void ClearButtons();
    ZELRESULT ReadMovement();
    void Classify(float dt);
    void Append(int mode, BYTE button);

    float m_RepeatTime;
    float m_DbClickTime;
    BYTE m_PrevButtons[8];
    BYTE m_Buttons[8];
    BYTE m_ButtonLists[kModes][8];
    int32_t m_ButtonCounts[kModes];
    float m_AxisFactors[3];
    float m_HoldTimes[8];
    float m_PressTimes[8];
    int32_t m_PressedOnce[8];
    zelmath::Vec3<float> m_Delta;
    zelmath::Vec3<float> m_Position;
    int32_t m_RangeMax[3];
    int32_t m_RangeMin[3];
    DIDEVICEOBJECTDATA m_EventData;
    DWORD m_EventCount;
};

} // namespace zelcore
