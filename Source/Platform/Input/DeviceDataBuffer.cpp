// The ring is sized when the capacity is set, so collecting never allocates.
#include "Platform/Input/DeviceDataBuffer.h"

#include <algorithm>
#include <cstring>

namespace zelplat::input {

void CDeviceDataBuffer::SetCapacity(DWORD capacity)
{
    // Unread records are lost here; capacity 0 leaves the ring empty, and Push then ignores
    // records without flagging overflow.
    m_Ring.assign(std::min(capacity, kMaxCapacity), DIDEVICEOBJECTDATA{});
    Clear();
}

void CDeviceDataBuffer::Push(const DIDEVICEOBJECTDATA& record)
{
    if (m_Ring.empty()) return;
    // A full ring keeps its older records and drops the new one.
    if (m_Count == m_Ring.size()) {
        m_Overflowed = true;
        return;
    }
    // With 4 slots, m_First 3 and m_Count 2, the record lands in slot 1.
    m_Ring[(m_First + m_Count) % m_Ring.size()] = record;
    ++m_Count;
}

DWORD CDeviceDataBuffer::Take(BYTE* out, DWORD recordSize, DWORD count, bool peek)
{
    DWORD taken = std::min(count, m_Count);
    // With a null out, records are still consumed unless peek is set.
    if (out != nullptr) {
        DWORD size = std::min<DWORD>(recordSize, sizeof(DIDEVICEOBJECTDATA));
        for (DWORD i = 0; i < taken; ++i)
            std::memcpy(out + static_cast<size_t>(i) * recordSize, &m_Ring[(m_First + i) % m_Ring.size()], size);
    }
    // An empty ring gives taken 0, which avoids a modulo by zero.
    if (!peek && taken > 0) {
        m_First = (m_First + taken) % static_cast<DWORD>(m_Ring.size());
        m_Count -= taken;
    }
    return taken;
}

void CDeviceDataBuffer::Clear()
{
    m_First = 0;
    m_Count = 0;
    m_Overflowed = false;
}

} // namespace zelplat::input
