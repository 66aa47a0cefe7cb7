// The performance counter and the hand-driven test clock.
#include <gtest/gtest.h>

#include "Platform/Clock/Clock.h"

using namespace zelplat;

namespace {

int64_t Now()
{
    LARGE_INTEGER c;
    EXPECT_TRUE(QueryPerformanceCounter(&c));
    return c.QuadPart;
}

} // namespace

TEST(Clock, SystemCounterIsMonotonicNanoseconds)
{
    LARGE_INTEGER f;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f.QuadPart, 1000000000);
    const int64_t a = Now();
    const int64_t b = Now();
    // Two reads may fall on the same nanosecond, so equal values pass.
    EXPECT_GE(b, a);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

TEST(Clock, TestClockMovesOnlyByHand)
{
    SetTestClock(true);
    SetTestClockValue(500);
    // Read twice to show that reading does not move the clock.
    EXPECT_EQ(Now(), 500);
    EXPECT_EQ(Now(), 500);
    AdvanceTestClock(250);
    EXPECT_EQ(Now(), 750);
    // A negative step is allowed and may take the counter below zero: 750 - 1000 = -250.
    AdvanceTestClock(-1000);
    EXPECT_EQ(Now(), -250);
    SetTestClock(false);
    EXPECT_FALSE(TestClockEnabled());
    EXPECT_GT(Now(), 0);
}
