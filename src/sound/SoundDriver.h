#pragma once
#include <vector>

#include "core/LinkedList.h"
#include "core/Ref.h"
#include "files/Driver.h"
#include "sound/Source.h"

class Channel;
class Listener;
class Sound;

// The sound driver family: owns the audio device, every sound source of the
// program, a fixed pool of hardware channels and the listener position, and
// once per frame decides which playing sources hold a channel. One driver is
// current, held as every driver family holds it (files/DriverRegistry.h).
class SoundDriver : public Driver
{
public:
    // The current driver; with none current, a new driver of the registered
    // default becomes current. Null when none is registered.
    static SoundDriver* GetCurrent();
    // Nothing when driver is current already; otherwise the old driver gives up
    // its channels and driver (null allowed) becomes current and is activated.
    // Returns the driver that was current.
    static SoundDriver* SetCurrent(SoundDriver* driver);

    SoundDriver();
    // Sources still listed lose their link to the driver and any channel.
    ~SoundDriver() override;

    // Every source holding a channel loses it; states stay.
    virtual void ReleaseChannels() = 0;
    // Called when the driver becomes current.
    virtual void Activate() = 0;
    // A new listener entity in the current world (one reference), or null.
    virtual Listener* CreateListener() = 0;
    virtual int CountChannels() = 0;
    // A new channel whose driver is this one (so that its Free gives it back).
    virtual Channel* CreateChannel() = 0;
    // The first free channel (the pool is filled on first use), or null.
    virtual Channel* AcquireChannel();
    // False only when every channel of the filled pool is taken, so that
    // AcquireChannel would give null; the update asks this before anything
    // else about a waiting source, most of which wait for a full pool.
    bool HasFreeChannel() const { return channels.empty() || channelsinuse < static_cast<int>(channels.size()); }
    // A new, empty sound of this driver (one reference), or null.
    virtual Sound* CreateSound() = 0;
    // A new source in this driver's list (one reference), or null.
    virtual Source* CreateSource() = 0;
    // Assigns the channels among the playing sources.
    virtual void Update() = 0;
    virtual int CountChannelsInUse() { return channelsinuse; }

    using SourceList = LinkedList<Source, &Source::driverlink>;
    SourceList sources;                  // every source made by the driver, newest first; not counted
    std::vector<Ref<Channel>> channels;  // the pool; filled once
    int channelsinuse = 0;               // the pool's channels taken (not available)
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
