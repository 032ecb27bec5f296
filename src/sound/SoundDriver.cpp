/*
 * Switches the current sound driver and lends out channels from its pool. AcquireChannel fills the
 * pool on first use and marks a channel taken; Channel::Free reverses that. Both keep
 * channelsinuse in step with the available flags, because HasFreeChannel looks at the count alone.
 */
#include "sound/SoundDriver.h"

#include "files/DriverRegistry.h"

namespace {
using Registry = DriverRegistry<SoundDriver>;
}

SoundDriver* SoundDriver::GetCurrent()
{
    return Registry::CurrentOrDefault();
}

SoundDriver* SoundDriver::SetCurrent(SoundDriver* driver)
{
    SoundDriver* previous = Registry::Current();
    if (driver == previous) return previous;
    if (previous != nullptr) previous->ReleaseChannels();
    Registry::Exchange(driver);
    if (driver != nullptr) driver->Activate();
    return previous;
}

SoundDriver::SoundDriver() = default;

SoundDriver::~SoundDriver()
{
    Registry::Forget(this);
    // A source can outlive its driver: with both links null, its destructor touches neither this
    // list nor a deleted channel.
    while (Source* source = sources.Front())
    {
        sources.Erase(source);
        source->driver = nullptr;
        source->channel = nullptr;
    }
    channels.clear();
}

Channel* SoundDriver::AcquireChannel()
{
    if (channels.empty())
    {
        int count = CountChannels();
        for (int i = 0; i < count; ++i) channels.push_back(Ref<Channel>::Adopt(CreateChannel()));
    }
    if (!HasFreeChannel()) return nullptr;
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
    // A second Free would lower the count twice and make a full pool look free.
    if (available) return;
    available = true;
    if (driver != nullptr) --driver->channelsinuse;
}
