#include "sound/SoundDriver.h"

SoundDriver* SoundDriver::current = nullptr;

SoundDriver* SoundDriver::GetCurrent()
{
    // The library's driver comes with the sound implementation; until then
    // there is no driver unless one was made current.
    return current;
}

void SoundDriver::SetCurrent(SoundDriver* driver)
{
    if (driver == current) return;
    if (current != nullptr) current->ReleaseChannels();
    current = driver;
    if (current != nullptr) current->Activate();
}

SoundDriver::~SoundDriver()
{
    if (current == this) current = nullptr;
    for (Channel* channel : channels) channel->Release();
    channels.clear();
}

Channel* SoundDriver::AcquireChannel()
{
    if (channels.empty())
    {
        int count = CountChannels();
        for (int i = 0; i < count; ++i) channels.push_back(CreateChannel());
    }
    for (Channel* channel : channels)
    {
        if (channel == nullptr || !channel->available) continue;
        channel->available = false;
        ++channelsinuse;
        return channel;
    }
    return nullptr;
}

void Channel::Free()
{
    if (available) return;
    available = true;
    if (driver != nullptr) --driver->channelsinuse;
}
