#pragma once
// A working folder with a sound driver current and a one-second tone loaded from it.
#include "fixtures/WavWriter.h"
#include "sound/Sound.h"
#include "sound/Source.h"
#include "sound/openal/OpenALSoundDriver.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"
#include "support/TestSupport.h"

// A 441 Hz tone in 16-bit mono samples at 44100 Hz.
inline std::string ToneFile(double seconds, double amplitude = 0.5)
{
    TestWav wav;
    wav.frequency = 44100;
    wav.samples = SineSamples16(wav.frequency, seconds, 441, amplitude);
    return WriteWav(wav);
}

// driver: the sound driver made current for the test (on the null device when not given).
class SoundTest : public WorkingFolderTest
{
protected:
    explicit SoundTest(OpenALSoundDriver* given = new OpenALSoundDriver) : driver(given), current(given)
    {
        driver->Release();  // current holds it now
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkingFolderTest::SetUp());
        folder.Write("tone.wav", ToneFile(1.0));
        folder.Write("blip.wav", ToneFile(0.05));
        tone = Sound::Load("tone.wav");
        blip = Sound::Load("blip.wav");
        ASSERT_NE(nullptr, tone);
        ASSERT_NE(nullptr, blip);
    }
    void TearDown() override
    {
        for (Source* source : made) source->Release();
        made.clear();
        if (tone != nullptr) tone->Release();
        if (blip != nullptr) blip->Release();
        WorkingFolderTest::TearDown();
    }

    // A new source of the current driver with sound, released at the end of the test.
    Source* MakeSource(Sound* sound, bool loop = false, float range = 0, const Vec3& position = Vec3())
    {
        Source* source = Source::Create();
        source->SetSound(sound);
        source->SetLoopMode(loop);
        source->SetRange(range);
        source->SetPosition(position);
        made.push_back(source);
        return source;
    }

    ScopedCurrent<CpuGraphicsDriver> graphics;  // for the entities some tests make
    OpenALSoundDriver* driver;
    ScopedCurrent<SoundDriver> current;
    Sound* tone = nullptr;  // 1 s
    Sound* blip = nullptr;  // 50 ms
    std::vector<Source*> made;
};
