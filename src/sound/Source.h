#pragma once
#include <string>

#include "core/LinkedList.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "sound/Sound.h"

class Channel;
class Entity;
class SoundDriver;

// One playable voice of a sound: its own volume, pitch, range, position,
// looping, state and time. A source holds one of its driver's channels only
// while it is playing and within reach of the listener, and keeps its settings
// and state while it has none, so any number of sources exist while a few are
// heard. The driver's update hands the channels out (SoundDriver::Update).
class Source : public Object
{
public:
    // Playback states; the script API's Source.Stopped, Playing and Paused.
    static constexpr int Stopped = 0;
    static constexpr int Playing = 1;
    static constexpr int Paused = 2;

    // A new source of the current driver (one reference), made when none is
    // current; null without a driver.
    static Source* Create();

    // Joins the front of driver's list of sources (a null driver: none).
    explicit Source(SoundDriver* driver);
    // Leaves the driver's list, gives back a channel it still holds and releases its sound.
    ~Source() override;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    std::string GetClassName() const override { return "Source"; }

    // Seeks the sounding channel; without a channel nothing changes.
    virtual void SetTime(float seconds) = 0;
    // Playing: the channel's position (0 while waiting for one); paused: the
    // time it was paused at; stopped: 0.
    virtual float GetTime() = 0;
    // From the beginning; without a sound nothing happens.
    virtual void Play() = 0;
    // Playing, but started by the driver's next update.
    virtual void Cue() = 0;
    virtual void Pause() = 0;
    // Only a paused source with a sound: continues from the paused time.
    virtual void Resume() = 0;
    virtual void Stop() = 0;
    // Kept for the interface; sources are not directional.
    virtual void SetDirection(const Vec3& direction) = 0;
    // Stored only.
    virtual void SetConeAngles(float inner, float outer) = 0;
    // Null drops the sound. A sounding channel keeps its old sound until it is bound again.
    virtual void SetSound(Sound* sound) = 0;
    virtual int GetState() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void SetPitch(float pitch) = 0;
    // Sources have no velocity: no effect.
    virtual void SetVelocity(float velocity) = 0;
    // Above 0: positional, silent at this distance and beyond; 0 or less: heard at the listener.
    virtual void SetRange(float range) = 0;
    virtual void SetLoopMode(bool loop) = 0;
    // Global position.
    virtual void SetPosition(const Vec3& position) = 0;
    // Read back from the channel while the source holds one.
    virtual float GetPitch() = 0;
    virtual float GetVolume() = 0;

    SoundDriver* driver = nullptr;  // the driver whose list holds the source; null once that driver is gone
    float volume = 1;
    float pitch = 1;
    float range = 0;
    bool loop = false;
    Vec3 position;
    Ref<Sound> sound;
    int state = Stopped;
    Channel* channel = nullptr;  // the driver's channel held while audible
    float time = 0;              // seconds, saved by Pause, Play and Cue
    Vec2 coneangles{45, 90};     // degrees
    // The entity whose list of emitted sounds holds this source's reference
    // (Entity::EmitSound); the driver releases such a source when its sound ends.
    Entity* emitter = nullptr;
    // Held by nothing but its driver's list (Sound::Play): the driver releases
    // it when its sound ends.
    bool releasewhenstopped = false;
    ListLink<Source> driverlink;  // position in the driver's list
};
