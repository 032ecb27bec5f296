/*
 * Keeps a millisecond clock and a speed factor in static fields. Update follows real time and
 * smooths the speed, while Step advances by a fixed frame length and sleeps off what is left of
 * it. Both subtract the total paused time from the clock source, which SetClock can replace.
 */
#include "core/Time.h"

#include <chrono>
#include <limits>
#include <thread>

bool Time::started = false;
bool Time::paused = false;
uint32_t Time::starttime = 0;
uint32_t Time::lasttime = 0;
int Time::currenttime = 0;
uint32_t Time::pausedtotal = 0;
uint32_t Time::pausestart = 0;
float Time::speed = 1.0f;

namespace {
uint32_t SystemMillisecs()
{
    using namespace std::chrono;
    // Truncated to 32 bits: all clock arithmetic wraps like the engine's millisecond counter.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemSleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

Time::ClockFunction clocksource = SystemMillisecs;
Time::SleepFunction sleeper = SystemSleep;
Time::BeforeSleepFunction beforesleep = nullptr;

// 1000 / rate in double precision from the rate as a float, kept as a float.
float FrameLength(float rate)
{
    // A rate of 60 gives about 16.67 milliseconds.
    return static_cast<float>(1000.0 / static_cast<double>(rate));
}
}

void Time::SetClock(ClockFunction newclock, SleepFunction newsleep)
{
    clocksource = newclock != nullptr ? newclock : SystemMillisecs;
    sleeper = newsleep != nullptr ? newsleep : SystemSleep;
}

void Time::SetBeforeSleep(BeforeSleepFunction function)
{
    beforesleep = function;
}

uint32_t Time::Millisecs()
{
    return clocksource();
}

double Time::PreciseMillisecs()
{
    // A replaced clock has whole milliseconds only; the fractions come from the built-in one.
    if (clocksource != SystemMillisecs) return static_cast<double>(clocksource());
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void Time::Delay(int milliseconds)
{
    if (milliseconds <= 0) return;
    if (beforesleep != nullptr) beforesleep();
    sleeper(static_cast<uint32_t>(milliseconds));
}

float Time::UPS(float rate)
{
    // The units per update that keep a movement at rate per nominal frame: at speed 0.5, a rate of
    // 2 gives 4.
    return rate / speed;
}

void Time::Initialize()
{
    if (started) return;
    started = true;
    starttime = lasttime = Millisecs();
    currenttime = 0;
}

void Time::Update(float rate)
{
    float framelength = FrameLength(rate);
    if (paused) return;
    uint32_t now = Millisecs();
    if (!started)
    {
        // The first call only sets the starting point, as there is no earlier frame to measure
        // from.
        Initialize();
        return;
    }
    now -= pausedtotal;
    // The unsigned difference stays right when the counter wraps: from 4294967290 to 5 is 11.
    int elapsed = static_cast<int>(now - lasttime);
    // Two calls within one millisecond count as 1, which keeps the speed above zero for a positive
    // rate.
    if (elapsed < 1) elapsed = 1;
    currenttime = static_cast<int>(now - starttime);
    // Half the old speed and half the new ratio: at rate 60, a frame of 33 ms moves the speed from
    // 1 to about 1.49.
    speed = speed * 0.5f + (1.0f - 0.5f) * (static_cast<float>(elapsed) / framelength);
    lasttime = now;
}

void Time::Step(float rate)
{
    Initialize();
    float framelength = FrameLength(rate);
    // A rate of zero or below has no frame to wait for or to add.
    if (!(framelength > 0.0f && framelength <= std::numeric_limits<float>::max())) framelength = 0.0f;
    if (paused) return;
    uint32_t now = Millisecs() - pausedtotal;
    int elapsed = static_cast<int>(now - lasttime);
    if (framelength > static_cast<float>(elapsed))
    {
        int sleep = static_cast<int>(framelength - static_cast<float>(elapsed));
        Delay(sleep);
        // Adds the requested sleep, not the measured one, so any oversleep counts as elapsed time
        // in the next Step and shortens its wait.
        now += static_cast<uint32_t>(sleep);
    }
    currenttime = static_cast<int>(static_cast<float>(currenttime) + framelength);
    speed = 1.0f;
    lasttime = now;
}

void Time::Pause()
{
    Initialize();
    // A repeated call must not move pausestart, or the time paused so far would be lost.
    if (paused) return;
    paused = true;
    pausestart = Millisecs();
}

void Time::Resume()
{
    if (!paused) return;
    paused = false;
    // A pause from 1000 to 1500 adds 500, so the next Update or Step sees no jump.
    pausedtotal += Millisecs() - pausestart;
}

void Time::Reset()
{
    // Makes the next Update, Step or Pause take a new start time through Initialize.
    started = false;
    lasttime = 0;
    currenttime = 0;
    pausedtotal = 0;
    pausestart = 0;
    speed = 1.0f;
}
