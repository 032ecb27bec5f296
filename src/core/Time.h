#pragma once
#include <cstdint>

// The game clock: milliseconds of game time without pauses, and a speed
// factor comparing the last frame with the target frame length.
class Time
{
public:
    using ClockFunction = uint32_t (*)();
    using SleepFunction = void (*)(uint32_t milliseconds);
    using BeforeSleepFunction = void (*)();

    static uint32_t Millisecs();
    // The same clock with the fraction of a millisecond, for timing short work
    // (a replacement clock of the tests counts whole milliseconds).
    static double PreciseMillisecs();
    static void Delay(int milliseconds);
    static int GetCurrent() { return currenttime; }
    static float GetSpeed() { return speed; }
    static float UPS(float rate = 60.0f);
    // Variable-length frame: game time follows the wall clock.
    static void Update(float rate = 60.0f);
    // Fixed-length frame: game time advances one target frame; sleeps away the rest.
    static void Step(float rate = 60.0f);
    static void Pause();
    static void Resume();
    static bool IsPaused() { return paused; }
    static void Initialize();
    static void Reset();

    // Replaces the system clock and sleep (tests); null restores them.
    static void SetClock(ClockFunction clock, SleepFunction sleep);
    // Called before Delay sleeps: the graphics driver shows a finished frame
    // that waits for the next use of the GL. Null calls nothing.
    static void SetBeforeSleep(BeforeSleepFunction function);

private:
    static bool started;
    static bool paused;
    static uint32_t starttime;
    static uint32_t lasttime;
    static int currenttime;
    static uint32_t pausedtotal;
    static uint32_t pausestart;
    static float speed;
};
