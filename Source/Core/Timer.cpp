// The counter's results are ignored: it cannot fail on this platform.
#include "Core/Timer.h"

#include "Platform/Clock/Clock.h"

namespace zelcore {

namespace {

int64_t CounterNow()
{
    LARGE_INTEGER now;
    // Zeroed first so that the returned tick count is defined even if the call writes nothing.
    now.QuadPart = 0;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

} // namespace

CTimer::CTimer()
{
    LARGE_INTEGER frequency;
    frequency.QuadPart = 1;
    QueryPerformanceFrequency(&frequency);
    // A frequency of 10,000,000 gives 1e-7 here, so a step of 160,000 ticks reads as 0.016
    // seconds.
    m_SecondsPerTick = 1.0 / static_cast<double>(frequency.QuadPart);
    m_Start = CounterNow();
    m_Last = m_Start;
}

double CTimer::GetElapsedTime()
{
    const int64_t now = CounterNow();
    const double elapsed = static_cast<double>(now - m_Last) * m_SecondsPerTick;
    // The same reading ends this step and starts the next, so no ticks fall between two calls.
    m_Last = now;
    return elapsed < 0.0 ? 0.0 : elapsed;
}

double CTimer::GetAbsoluteTime() const
{
    return static_cast<double>(CounterNow() - m_Start) * m_SecondsPerTick;
}

void CTimer::ZeroTimer()
{
    m_Start = CounterNow();
    m_Last = m_Start;
}

} // namespace zelcore
