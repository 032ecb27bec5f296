#pragma once
#include <vector>

#include "files/Driver.h"

class Channel;
class Listener;
class Sound;
class Source;

// The sound driver family: owns the audio device, every sound source of the
// program, a fixed pool of hardware channels and the listener position, and
// once per frame decides which playing sources hold a channel. One driver is
// current.
class SoundDriver : public Driver
{
public:
    // The current driver; the first call with none current makes the library's
    // driver, or gives null while this build has none.
    static SoundDriver* GetCurrent();
    // Nothing when driver is current already; otherwise the old driver gives up
    // its channels and driver (null allowed) becomes current and is activated.
    static void SetCurrent(SoundDriver* driver);

    ~SoundDriver() override;

    // Every source holding a channel loses it; states stay.
    virtual void ReleaseChannels() = 0;
    // Called when the driver becomes current.
    virtual void Activate() = 0;
    // A new listener entity in the current world.
    virtual Listener* CreateListener() = 0;
    virtual int CountChannels() = 0;
    virtual Channel* CreateChannel() = 0;
    // The first free channel (the pool is filled on first use), or null.
    virtual Channel* AcquireChannel();
    virtual Sound* CreateSound() = 0;
    virtual Source* CreateSource() = 0;
    // Assigns the channels among the playing sources.
    virtual void Update() = 0;
    virtual int CountChannelsInUse() { return channelsinuse; }

    std::vector<Channel*> channels;  // the pool, owned; filled once
    int channelsinuse = 0;

private:
    static SoundDriver* current;
};

// One hardware voice of a sound driver's pool.
class Channel : public Object
{
public:
    // Gives the channel back to its driver.
    virtual void Free();

    bool available = true;
    SoundDriver* driver = nullptr;
};
