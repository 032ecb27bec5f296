#include "sound/openal/OpenALSoundDriver.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/Debug.h"
#include "scene/Entity.h"
#include "sound/openal/OpenALChannel.h"
#include "sound/openal/OpenALError.h"
#include "sound/openal/OpenALSound.h"
#include "sound/openal/OpenALSource.h"

namespace {
// The pool's size: the number of sources heard at once.
constexpr int ChannelCount = 16;

// The engine's start-up texts (two blanks after the first full stop).
const char* const DeviceFailure = "Failed to initialize sound device.  Is OpenAL installed?";
const char* const ContextFailure = "Failed to initialize sound context.";

// The driver whose context this process made OpenAL's current one last; null for none.
OpenALSoundDriver* contextdriver = nullptr;

// Every OpenAL driver alive. Never freed: the exit hook below reads it late.
std::vector<OpenALSoundDriver*>& LiveDrivers()
{
    static auto* drivers = new std::vector<OpenALSoundDriver*>;
    return *drivers;
}

// The current driver lives for the whole run and is never destroyed, and
// OpenAL Soft reports devices left open at exit: their devices close here.
void CloseDevicesAtExit()
{
    for (OpenALSoundDriver* driver : LiveDrivers()) driver->Close();
}

void Register(OpenALSoundDriver* driver)
{
    static const bool hooked = std::atexit(CloseDevicesAtExit) == 0;
    (void)hooked;
    LiveDrivers().push_back(driver);
}
}

OpenALSoundDriver* OpenALSoundDriver::Create()
{
    return new OpenALSoundDriver;
}

OpenALSoundDriver::OpenALSoundDriver()
{
    device = alcOpenDevice(nullptr);
    if (device == nullptr) Debug::Error(DeviceFailure);
    Start(nullptr);
    Register(this);
}

OpenALSoundDriver::OpenALSoundDriver(ALCdevice* opened, const int* contextattributes)
{
    device = opened;
    if (device == nullptr) Debug::Error(DeviceFailure);
    Start(contextattributes);
    Register(this);
}

void OpenALSoundDriver::Start(const int* contextattributes)
{
    CheckALError(device);
    context = alcCreateContext(device, contextattributes);
    if (context == nullptr)
    {
        alcCloseDevice(device);
        device = nullptr;
        Debug::Error(ContextFailure);
    }
    // No context is current yet: the device holds what creating one went wrong with.
    CheckALError(device);
    MakeContextCurrent();
    CheckALError();
    alDistanceModel(AL_LINEAR_DISTANCE);
    CheckALError();
}

OpenALSoundDriver::~OpenALSoundDriver()
{
    if (context != nullptr)
    {
        MakeContextCurrent();
        ReleaseEverything();
    }
    Close();
    std::vector<OpenALSoundDriver*>& live = LiveDrivers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void OpenALSoundDriver::Close()
{
    if (context != nullptr)
    {
        alcMakeContextCurrent(nullptr);
        contextdriver = nullptr;
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device != nullptr) alcCloseDevice(device);
    device = nullptr;
}

void OpenALSoundDriver::ReleaseEverything()
{
    // Sound::Play's sources go with the driver; the others stay with whoever
    // holds them, stopped, without a sound and without a driver.
    SourceList::Walk walk(sources);
    while (Source* source = walk.Step())
    {
        source->Stop();
        if (source->releasewhenstopped && source->GetRefCount() > 0)
        {
            source->Release();
            continue;
        }
        source->SetSound(nullptr);
        sources.Erase(source);
        source->driver = nullptr;
    }
    listeners.ForEach([this](OpenALListener* listener) {
        listeners.Erase(listener);
        listener->sounddriver = nullptr;
    });
    channels.clear();
    for (Asset* asset : Asset::GetAssets())
    {
        auto sound = dynamic_cast<OpenALSound*>(asset);
        if (sound != nullptr && sound->driver == this) sound->DeleteBuffer();
    }
}

void OpenALSoundDriver::MakeContextCurrent()
{
    if (contextdriver == this) return;
    alcMakeContextCurrent(context);
    contextdriver = this;
}

void OpenALSoundDriver::DetachBuffer(unsigned int buffer)
{
    for (Channel* channel : channels) static_cast<OpenALChannel*>(channel)->Detach(buffer);
}

bool OpenALSoundDriver::BeyondRange(const Source* source) const
{
    return source->range > 0 && source->position.DistanceToPoint(listenerposition) > source->range;
}

void OpenALSoundDriver::ReleaseChannels()
{
    sources.ForEach([](Source* source) {
        if (source->channel == nullptr) return;
        source->channel->Free();
        source->channel = nullptr;
    });
}

void OpenALSoundDriver::Activate()
{
    MakeContextCurrent();
    Update();
}

Listener* OpenALSoundDriver::CreateListener()
{
    return new OpenALListener(this);
}

int OpenALSoundDriver::CountChannels()
{
    return ChannelCount;
}

Channel* OpenALSoundDriver::CreateChannel()
{
    return new OpenALChannel(this);
}

Sound* OpenALSoundDriver::CreateSound()
{
    return new OpenALSound(this);
}

Source* OpenALSoundDriver::CreateSource()
{
    return new OpenALSource(this);
}

void OpenALSoundDriver::Update()
{
    MakeContextCurrent();
    SourceList::Walk walk(sources);
    while (Source* source = walk.Step())
    {
        // Released while collection was suspended: it waits for deletion.
        if (source->GetRefCount() == 0) continue;
        auto channel = static_cast<OpenALChannel*>(source->channel);
        if (channel != nullptr)
        {
            ALint playing = AL_STOPPED;
            alGetSourcei(channel->Voice(), AL_SOURCE_STATE, &playing);
            if (playing != AL_PLAYING)
            {
                // The sound has ended.
                channel->Free();
                source->channel = nullptr;
                source->state = Source::Stopped;
                if (source->emitter != nullptr)
                    source->emitter->ReleaseEmittedSound(source);
                else if (source->releasewhenstopped)
                    source->Release();
                continue;
            }
            // Still playing out of reach: it starts again from the beginning
            // once back within reach. Looping sources are never out of reach here.
            if (!source->loop && BeyondRange(source))
            {
                channel->Free();
                source->channel = nullptr;
            }
            continue;
        }
        // A waiting source takes a free channel when it is playing a sound
        // within reach; the range is measured last, as most waiting sources
        // wait for a full pool.
        if (source->sound == nullptr || source->state != Source::Playing || !HasFreeChannel()) continue;
        if (!source->loop && BeyondRange(source)) continue;
        channel = static_cast<OpenALChannel*>(AcquireChannel());
        if (channel == nullptr) continue;
        source->channel = channel;
        channel->Bind(source);
        alSourcePlay(channel->Voice());
    }
}
