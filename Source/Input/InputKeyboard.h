// The keyboard, read once per frame in two views: DirectInput key codes from
// the keyboard device and virtual-key codes from the system's keyboard state.
// Each update sorts every code into one of the classes idle, pressed, down,
// repeating and released, and keeps a list of the codes of each class.
#pragma once

#include "Core/CoreTypes.h"
#include "Input/InputDevice.h"

namespace zelcore {

// Modes of the queries: 0 idle (up now and before), 1 pressed (down now, up
// before), 2 down (down now and before; its list also holds the keys pressed
// in this update), 3 repeating (held for at least the repeat time; its list
// holds the keys held longer than that), 4 released, 5 never, 6 down now (the
// lists: the state array itself). Any other mode gives false.
class CInputKeyboard : public CInputDevice {
  public:
    // A null system is reported.
    explicit CInputKeyboard(CInputSystem* system);
    ~CInputKeyboard();

    // Makes the keyboard device for the input system's window, not acquired.
    ZELRESULT Init();
    // Frees the device; the repeat time goes back to 1 second and every state,
    // list and time to zero. Always ZEL_OK.
    ZELRESULT Release();
    // Reads both states and rebuilds the lists. While not acquired it changes
    // nothing and returns ZEL_OK; a lost acquisition fails until Acquire.
    ZELRESULT Update();

    bool IsKey(BYTE code, int mode);
    bool IsVKey(BYTE code, int mode);
    // The current state byte (bit 7 down; for virtual keys bit 0 toggled).
    BYTE IsKeyState(BYTE code);
    BYTE IsVKeyState(BYTE code);
    // Copies up to size (at most 256) bytes of the mode's list: its codes, the
    // terminating 0 and what follows. False for a null out, an empty list or a
    // mode without a list.
    bool GetKeys(BYTE* out, int size, int mode);
    bool GetVKeys(BYTE* out, int size, int mode);
    // True when every examined code (0 to 254) was up in this update and the last.
    bool IsAnyKeys();
    bool IsAnyVKeys();
    // The character the virtual key types with the current Shift, Caps Lock
    // and Num Lock (not Control or Alt), or 0.
    unsigned short GetChar(BYTE virtualKey);
    // The character under the caller's 256-byte keyboard state, or 0.
    unsigned short GetCharEx(BYTE virtualKey, BYTE* keyState);
    void SetTimePressed(float seconds);

  private:
    static constexpr int kModes = 5;
    // One side of the keyboard: the two states, the class lists, counts and
    // hold times.
    struct SKeyLists {
        BYTE* previous;
        BYTE* current;
        BYTE (*lists)[256];
        int* counts;
        float* holdTimes;
    };

    void ClearStates();
    void Classify(const SKeyLists& side, float dt);
    bool IsCode(const SKeyLists& side, BYTE code, int mode) const;
    bool CopyList(const SKeyLists& side, BYTE* out, int size, int mode);
    SKeyLists Keys();
    SKeyLists VKeys();
    unsigned short Translate(BYTE virtualKey, const BYTE* keyState);

    BYTE m_PrevKeys[256];
    BYTE m_Keys[256];
    BYTE m_PrevVKeys[256];
    BYTE m_VKeys[256];
    BYTE m_KeyLists[kModes][256];
    BYTE m_VKeyLists[kModes][256];
    int32_t m_KeyCounts[kModes];
    int32_t m_VKeyCounts[kModes];
    float m_KeyTimes[256];
    float m_VKeyTimes[256];
    float m_RepeatTime;
};

} // namespace zelcore
