// The high-resolution counter: CLOCK_MONOTONIC in nanoseconds. Tests switch to
// a hand-driven clock so that key repeat, double clicks and animation are
// tested without sleeping.
#pragma once

#include <cstdint>

#include "Platform/PlatformTypes.h"

// Counter now, in ticks. Returns FALSE (and leaves counter alone) for null.
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
// Ticks per second: 1e9. Returns FALSE for null.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

namespace zelplat {

// While enabled, the counter reads the test clock's value instead of the
// system clock. The test clock starts at 0 and keeps its value across switches.
void SetTestClock(bool enabled);
bool TestClockEnabled();
// Moves the test clock by ticks (negative steps backwards).
void AdvanceTestClock(int64_t ticks);
void SetTestClockValue(int64_t ticks);

} // namespace zelplat
