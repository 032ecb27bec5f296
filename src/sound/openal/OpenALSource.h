#pragma once
#include "sound/Source.h"

class OpenALChannel;
class OpenALSoundDriver;

// A source of the OpenAL driver: plays through the OpenAL source of the
// channel it holds, and keeps its settings while it holds none.
class OpenALSource : public Source
{
public:
    explicit OpenALSource(OpenALSoundDriver* driver);
    // Stops and releases its sound.
    ~OpenALSource() override;

    void SetTime(float seconds) override;
    float GetTime() override;
    void Play() override;
    void Cue() override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    void SetDirection(const Vec3&) override {}
    void SetConeAngles(float inner, float outer) override;
    void SetSound(Sound* sound) override;
    int GetState() override { return state; }
    void SetVolume(float volume) override;
    void SetPitch(float pitch) override;
    void SetVelocity(float) override {}
    void SetRange(float range) override;
    void SetLoopMode(bool loop) override;
    void SetPosition(const Vec3& position) override;
    float GetPitch() override;
    float GetVolume() override;

private:
    OpenALChannel* Held() const;
    OpenALSoundDriver* Owner() const;
    // Beyond its range from the listener (looping or not).
    bool OutOfReach() const;
    // Takes a free channel unless it holds one, binds it and starts it from the
    // beginning; false when no channel is free.
    bool Start();
};
