#pragma once
// What the sound tests share: a driver on OpenAL Soft's loopback device,
// whose output the test renders itself, and the measures taken of it.
#include <AL/al.h>
#include <AL/alc.h>
#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound/openal/OpenALSoundDriver.h"

// The loopback device's output: stereo floats, so that silence is exactly 0.
constexpr int LoopbackRate = 44100;

// A new driver (one reference) on a loopback device of its own.
inline OpenALSoundDriver* CreateLoopbackDriver()
{
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, LoopbackRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    return new OpenALSoundDriver(alcLoopbackOpenDeviceSOFT(nullptr), attributes);
}

// What the driver's device plays next: frames of left and right samples.
struct Rendered
{
    std::vector<float> samples;  // left, right, left, right...

    // Root mean square of one side (0 left, 1 right) from frame first on:
    // OpenAL Soft ramps a voice's gains in over its first few frames.
    double Rms(int side, int first = 1024) const
    {
        double sum = 0;
        int count = 0;
        for (size_t i = static_cast<size_t>(first) * 2 + side; i < samples.size(); i += 2, ++count)
            sum += samples[i] * samples[i];
        return count > 0 ? std::sqrt(sum / count) : 0;
    }
    bool Silent() const
    {
        for (float sample : samples)
            if (sample != 0.0f) return false;
        return true;
    }
};

inline Rendered Render(OpenALSoundDriver* driver, int frames)
{
    Rendered rendered;
    rendered.samples.resize(static_cast<size_t>(frames) * 2);
    alcRenderSamplesSOFT(driver->GetDevice(), rendered.samples.data(), frames);
    return rendered;
}
