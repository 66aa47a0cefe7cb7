// Monotonic counter with a substitute for tests.
#include "Platform/Clock/Clock.h"

#include <time.h>

namespace zelplat {

namespace {

// The switch and the value are separate, so turning the test clock off and on resumes where it
// stood.
bool g_testClock = false;
int64_t g_testValue = 0;

int64_t MonotonicNanoseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened before multiplying to keep the product in 64 bits: 2 s and 5 ns give 2000000005.
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

void SetTestClock(bool enabled)
{
    g_testClock = enabled;
}

bool TestClockEnabled()
{
    return g_testClock;
}

void AdvanceTestClock(int64_t ticks)
{
    g_testValue += ticks;
}

void SetTestClockValue(int64_t ticks)
{
    g_testValue = ticks;
}

} // namespace zelplat

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter)
{
    if (counter == nullptr) return FALSE;
    counter->QuadPart = zelplat::g_testClock ? zelplat::g_testValue : zelplat::MonotonicNanoseconds();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (frequency == nullptr) return FALSE;
    // Holds for the test clock too: advancing it by 500000000 ticks is half a second.
    frequency->QuadPart = 1000000000;
    return TRUE;
}
