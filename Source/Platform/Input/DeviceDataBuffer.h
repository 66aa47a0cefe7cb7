// The buffered records of one input device: a ring of a fixed capacity that
// keeps the oldest records when it is full and remembers that it overflowed.
#pragma once

#include <vector>

#include "Platform/Input/DirectInput8.h"

namespace zelplat::input {

class CDeviceDataBuffer {
  public:
    // The largest capacity kept; larger requests get this one.
    static constexpr DWORD kMaxCapacity = 1024;

    // Drops every record; 0 makes the device unbuffered.
    void SetCapacity(DWORD capacity);
    DWORD Capacity() const { return static_cast<DWORD>(m_Ring.size()); }
    DWORD Count() const { return m_Count; }

    // Appends a record, or notes the overflow when the ring is full.
    void Push(const DIDEVICEOBJECTDATA& record);
    // Copies up to count records, oldest first, into out (when not null) with
    // a stride of recordSize bytes, of which the first recordSize bytes of each
    // record are written; removes them unless peek. Returns how many.
    DWORD Take(BYTE* out, DWORD recordSize, DWORD count, bool peek);
    // Whether records were lost since the last call that did not peek.
    bool Overflowed() const { return m_Overflowed; }
    void ClearOverflow() { m_Overflowed = false; }
    void Clear();

  private:
    std::vector<DIDEVICEOBJECTDATA> m_Ring;
    DWORD m_First = 0;
    DWORD m_Count = 0;
    bool m_Overflowed = false;
};

} // namespace zelplat::input
