// The sound driver's per-frame update with 256 positional sources that move
// every frame and contend for the 16 channels, on OpenAL Soft's null device,
// against a bare OpenAL loop in the same context that does what any engine
// must for the same scene: take the 256 new positions, move the 16 OpenAL
// sources heard and poll their states.
#include <benchmark/benchmark.h>

#include <AL/al.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/System.h"
#include "fixtures/WavWriter.h"
#include "sound/Sound.h"
#include "sound/Source.h"
#include "sound/openal/OpenALSoundDriver.h"
#include "support/TestSupport.h"

namespace {
constexpr int SourceCount = 256;
constexpr int ChannelCount = 16;
constexpr float Range = 20;
// Sources circle the listener at radii from 0 to twice the range, so about
// half of them are within reach at any time: far more than there are channels.
constexpr float Spread = 2 * Range;
constexpr float TurnPerFrame = 0.01f;  // radians
// Long enough that no sound ends while the benchmark runs.
constexpr double SoundSeconds = 120;
constexpr int SoundRate = 8000;

std::string LongSoundFile()
{
    TestWav wav;
    wav.bits = 8;
    wav.frequency = SoundRate;
    wav.samples.assign(static_cast<size_t>(SoundRate * SoundSeconds), '\x80');
    return WriteWav(wav);
}

// An OpenAL driver made current for the benchmark, with a long sound loaded.
struct SoundScene
{
    SoundScene() : driver(new OpenALSoundDriver), previous(SoundDriver::SetCurrent(driver))
    {
        System::SetPrintEnabled(false);
        folder.Write("long.wav", LongSoundFile());
        sound = Sound::Load(folder / "long.wav");
    }
    ~SoundScene()
    {
        if (sound != nullptr) sound->Release();
        SoundDriver::SetCurrent(previous);
        driver->Release();
        System::SetPrintEnabled(true);
    }

    TempDir folder;
    OpenALSoundDriver* driver;
    SoundDriver* previous;
    Sound* sound = nullptr;
};

Vec3 Around(int index, int frame)
{
    float angle = index * 0.7f + frame * TurnPerFrame;
    float radius = Spread * (index % 32) / 32.0f;
    return Vec3(std::cos(angle) * radius, 0, std::sin(angle) * radius);
}

void EngineUpdate(benchmark::State& state)
{
    SoundScene scene;
    if (scene.sound == nullptr) state.SkipWithError("no sound");
    std::vector<Source*> sources;
    for (int i = 0; i < SourceCount; ++i)
    {
        Source* source = Source::Create();
        source->SetSound(scene.sound);
        source->SetRange(Range);
        source->SetPosition(Around(i, 0));
        source->Play();
        sources.push_back(source);
    }
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int i = 0; i < SourceCount; ++i) sources[i]->SetPosition(Around(i, frame));
        scene.driver->Update();
    }
    state.counters["channels in use"] = scene.driver->CountChannelsInUse();
    for (Source* source : sources) source->Release();
}
BENCHMARK(EngineUpdate);

void BareOpenAL(benchmark::State& state)
{
    SoundScene scene;
    scene.driver->MakeContextCurrent();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    std::vector<unsigned char> samples(static_cast<size_t>(SoundRate * SoundSeconds), 0x80);
    alBufferData(buffer, AL_FORMAT_MONO8, samples.data(), static_cast<ALsizei>(samples.size()), SoundRate);
    ALuint voices[ChannelCount];
    alGenSources(ChannelCount, voices);
    for (ALuint voice : voices)
    {
        alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcef(voice, AL_MAX_DISTANCE, Range);
        alSourcePlay(voice);
    }
    // Where each of the 256 sources is. The game computes every source's new
    // position each frame in both loops (the engine's gets them through
    // Source::SetPosition), so the bare loop computes and keeps them too;
    // without that, the trigonometry of the 240 sources nobody hears would be
    // counted against the engine alone.
    std::vector<std::array<ALfloat, 3>> positions(SourceCount);
    int frame = 0;
    int playing = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int i = 0; i < SourceCount; ++i)
        {
            Vec3 position = Around(i, frame);
            positions[i] = {position.x, position.y, position.z};
        }
        playing = 0;
        // The engine hands its channels to the first sources played within
        // reach: sources 0 to 15, which the voices stand for.
        for (int i = 0; i < ChannelCount; ++i)
        {
            alSource3f(voices[i], AL_POSITION, positions[i][0], positions[i][1], positions[i][2]);
            ALint sourcestate = 0;
            alGetSourcei(voices[i], AL_SOURCE_STATE, &sourcestate);
            playing += sourcestate == AL_PLAYING;
        }
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["channels in use"] = playing;
    alDeleteSources(ChannelCount, voices);
    alDeleteBuffers(1, &buffer);
}
BENCHMARK(BareOpenAL);
}
