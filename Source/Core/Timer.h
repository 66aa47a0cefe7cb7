// Time in seconds from the high-resolution counter: the step since the last
// call, for a game loop's frame time, and the time since start or zeroing.
#pragma once

#include <cstdint>

namespace zelcore {

class CTimer {
  public:
    // Starts counting now.
    CTimer();

    // Seconds since the previous call (or since start / ZeroTimer for the
    // first); 0.0 when the counter went backwards, counting on from its new value.
    double GetElapsedTime();
    // Seconds since start or ZeroTimer; changes nothing.
    double GetAbsoluteTime() const;
    // Restarts both measures from now.
    void ZeroTimer();

    // Fields in the order of the record.
    int64_t m_Last;
    int64_t m_Start;
    double m_SecondsPerTick;
};

} // namespace zelcore
