// The timer over the hand-driven test clock (one tick is one nanosecond).
#include <gtest/gtest.h>

#include "Core/Timer.h"
#include "Platform/Clock/Clock.h"

using namespace zelcore;

namespace {

// Each fixture test starts a CTimer at a fixed clock value, moves the clock by hand and checks the
// two measures. Elapsed time counts from the last GetElapsedTime call and absolute time from
// construction or ZeroTimer. The test clock is global, so TearDown switches it off for the test
// that uses the system clock.
class TimerTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        zelplat::SetTestClock(true);
        zelplat::SetTestClockValue(1000000000);
    }
    void TearDown() override { zelplat::SetTestClock(false); }
};

constexpr int64_t kMs = 1000000;

} // namespace

TEST_F(TimerTest, ElapsedIsTheStepSinceTheLastCall)
{
    CTimer timer;
    EXPECT_DOUBLE_EQ(timer.m_SecondsPerTick, 1e-9);
    zelplat::AdvanceTestClock(250 * kMs);
    EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), 0.25);
    // The call above moved the starting point, so with the clock standing still nothing has
    // elapsed.
    EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), 0.0);
    zelplat::AdvanceTestClock(10 * kMs);
    EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), 0.01);
    EXPECT_DOUBLE_EQ(timer.GetAbsoluteTime(), 0.26);
}

TEST_F(TimerTest, AbsoluteTimeDoesNotDisturbElapsed)
{
    CTimer timer;
    zelplat::AdvanceTestClock(100 * kMs);
    EXPECT_DOUBLE_EQ(timer.GetAbsoluteTime(), 0.1);
    zelplat::AdvanceTestClock(100 * kMs);
    EXPECT_DOUBLE_EQ(timer.GetAbsoluteTime(), 0.2);
    // Reading the absolute time moved no starting point: both steps of 100 ms are still counted.
    EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), 0.2);
}

TEST_F(TimerTest, ZeroTimerRestartsBothMeasures)
{
    CTimer timer;
    zelplat::AdvanceTestClock(500 * kMs);
    timer.ZeroTimer();
    zelplat::AdvanceTestClock(30 * kMs);
    EXPECT_DOUBLE_EQ(timer.GetAbsoluteTime(), 0.03);
    EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), 0.03);
}

TEST_F(TimerTest, BackwardStepGivesZeroThenCountsFromTheNewValue)
{
    CTimer timer;
    zelplat::AdvanceTestClock(-400 * kMs);
    EXPECT_EQ(timer.GetElapsedTime(), 0.0);
    // The backward call returned 0 but still took the lower value as its start, so only these 20
    // ms count.
    zelplat::AdvanceTestClock(20 * kMs);
    EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), 0.02);
    // Absolute time is not held at zero: -400 + 20 = -380 ms.
    EXPECT_DOUBLE_EQ(timer.GetAbsoluteTime(), -0.38);
}

TEST(TimerSystemClock, QuickSuccessionIsSmallAndNonNegative)
{
    CTimer timer;
    timer.GetElapsedTime();
    const double step = timer.GetElapsedTime();
    EXPECT_GE(step, 0.0);
    EXPECT_LT(step, 1.0);
}
