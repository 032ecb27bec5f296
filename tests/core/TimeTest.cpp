/*
 * Drives Time with a fake clock and a fake sleep, so frame timing can be checked to the
 * millisecond without waiting. Tests move the clock by adding to now, then call Update or Step and
 * compare the reported time, speed and rate. The clock functions and the pause state are global to
 * Time, so the fixture sets them up before each test and restores them afterwards.
 */
#include "core/Time.h"

#include "support/TestSupport.h"

namespace {
uint32_t now = 0;
uint32_t slept = 0;
uint32_t FakeClock() { return now; }
void FakeSleep(uint32_t milliseconds)
{
    slept += milliseconds;
    // Sleeping also moves the clock forward, as a real sleep would, so Time sees the slept period
    // pass.
    now += milliseconds;
}

// Every test starts from a stopped clock that it drives itself.
class TimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        now = 100000;
        slept = 0;
        // The fake clock goes in first so that Resume and Reset work with its time and not the
        // real one.
        Time::SetClock(FakeClock, FakeSleep);
        if (Time::IsPaused()) Time::Resume();
        Time::Reset();
    }
    void TearDown() override
    {
        if (Time::IsPaused()) Time::Resume();
        Time::Reset();
        Time::SetClock(nullptr, nullptr);
    }
};
}

TEST_F(TimeTest, FirstUpdateOnlyStartsTheClock)
{
    EXPECT_EQ(0, Time::GetCurrent());
    Time::Update();
    EXPECT_EQ(0, Time::GetCurrent());
    now += 50;
    Time::Update();
    EXPECT_EQ(50, Time::GetCurrent());
}

TEST_F(TimeTest, SpeedAveragesTheNewestFrameAtHalfWeight)
{
    Time::Update();
    now += 33;
    Time::Update();
    // A frame at 60 per second lasts 16.67 ms, so 33 ms is a speed of 1.98. Averaged with the
    // starting speed of 1, that gives about 1.49.
    EXPECT_NEAR(0.5 + 0.5 * 33 / 16.666666, Time::GetSpeed(), 1e-4);
    float speed = Time::GetSpeed();
    Time::Update();  // same millisecond: counts as 1 ms
    EXPECT_NEAR(speed * 0.5 + 0.5 * 1 / 16.666666, Time::GetSpeed(), 1e-4);
}

TEST_F(TimeTest, PausesAreExcludedAndDoNotNest)
{
    Time::Update();
    now += 10;
    Time::Update();
    Time::Pause();
    Time::Pause();
    now += 5000;
    Time::Update();
    EXPECT_EQ(10, Time::GetCurrent()) << "updates change nothing while paused";
    // One Resume ends both pauses, and the 5000 ms in between are left out: 10 + 20 gives the 30
    // below.
    Time::Resume();
    EXPECT_FALSE(Time::IsPaused());
    now += 20;
    Time::Update();
    EXPECT_EQ(30, Time::GetCurrent());
}

TEST_F(TimeTest, StepAdvancesOneFrameAndSleepsTheRest)
{
    Time::Step();
    EXPECT_EQ(16u, slept) << "a step right after the last sleeps about a frame";
    EXPECT_EQ(16, Time::GetCurrent());
    now += 40;
    slept = 0;
    Time::Step();
    EXPECT_EQ(0u, slept) << "a late step does not sleep";
    // The 40 ms that went by do not matter, since a step adds one frame however late it comes: 16
    // becomes 32.
    EXPECT_EQ(32, Time::GetCurrent()) << "frames sum in single precision, truncated";
    EXPECT_EQ(1.0f, Time::GetSpeed());
}

TEST_F(TimeTest, StepWithoutAPositiveRateNeitherSleepsNorAdvances)
{
    // A rate of zero or less leaves the timing untouched, so the Step(60) below still sleeps a
    // full 16 ms like a first step.
    Time::Step(0);
    Time::Step(-30);
    EXPECT_EQ(0u, slept);
    EXPECT_EQ(0, Time::GetCurrent());
    EXPECT_EQ(1.0f, Time::GetSpeed());
    Time::Step(60);
    EXPECT_EQ(16u, slept) << "the clock is still in step";
    EXPECT_EQ(16, Time::GetCurrent());
}

TEST_F(TimeTest, UpsDividesTheRateBySpeed)
{
    Time::Update();
    EXPECT_FLOAT_EQ(60.0f, Time::UPS());
    now += 50;
    Time::Update();  // speed 0.5 + 0.5 * 3 = 2
    // At speed 2 each update has to cover twice the time, so 60 updates per second become 30.
    EXPECT_NEAR(30.0f, Time::UPS(60), 1e-3);
}

TEST_F(TimeTest, ClockWrapsLikeA32BitCounter)
{
    now = 0xFFFFFFF0u;
    Time::Update();
    // 0xFFFFFFF0 + 0x20 wraps to 0x10, but the unsigned 32-bit difference is still 0x20, which is
    // the 32 expected.
    now += 0x20;  // wraps past zero
    Time::Update();
    EXPECT_EQ(32, Time::GetCurrent());
}
