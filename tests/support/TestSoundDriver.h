#pragma once
#include "sound/SoundDriver.h"

// A sound driver for tests: no audio device, a pool of two channels, and
// counts of what the engine asked of it.
class TestSoundDriver : public SoundDriver
{
public:
    void ReleaseChannels() override { ++releases; }
    void Activate() override { ++activations; }
    Listener* CreateListener() override { return nullptr; }
    int CountChannels() override { return 2; }
    Channel* CreateChannel() override
    {
        Channel* channel = new Channel;
        channel->driver = this;
        return channel;
    }
    Sound* CreateSound() override { return nullptr; }
    Source* CreateSource() override { return nullptr; }
    void Update() override { ++updates; }

    int releases = 0;     // calls of ReleaseChannels
    int activations = 0;  // calls of Activate
    int updates = 0;      // calls of Update
};
