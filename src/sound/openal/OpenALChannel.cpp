/*
 * Drives one OpenAL source as a channel of the pool. The driver's update calls Bind to load a
 * source's buffer and settings, then starts playback itself; Free stops the voice and returns it
 * to the pool. Calls reach OpenAL through Voice, which first makes the owning driver's context
 * current, since source names belong to a context.
 */
#include "sound/openal/OpenALChannel.h"

#include "sound/openal/OpenALConvert.h"
#include "sound/openal/OpenALError.h"
#include "sound/openal/OpenALSound.h"
#include "sound/openal/OpenALSoundDriver.h"

namespace {
// The buffer a channel of driver plays for source: none when the source's
// sound belongs to another device, whose buffer names mean nothing here.
ALint BufferFor(const Source* source, const OpenALSoundDriver* driver)
{
    auto sound = dynamic_cast<const OpenALSound*>(source->sound.Get());
    if (sound == nullptr || sound->driver != driver) return 0;
    return static_cast<ALint>(sound->buffer);
}
}

OpenALChannel::OpenALChannel(OpenALSoundDriver* driver)
{
    this->driver = driver;
    driver->MakeContextCurrent();
    alGenSources(1, &name);
    alSourcei(name, AL_REFERENCE_DISTANCE, 0);
    alSourcef(name, AL_ROLLOFF_FACTOR, 1.0f);
}

OpenALChannel::~OpenALChannel()
{
    if (name == 0) return;
    Owner()->MakeContextCurrent();
    alDeleteSources(1, &name);
    CheckALError();
}

OpenALSoundDriver* OpenALChannel::Owner() const
{
    return static_cast<OpenALSoundDriver*>(driver);
}

unsigned int OpenALChannel::Voice()
{
    Owner()->MakeContextCurrent();
    return name;
}

void OpenALChannel::Free()
{
    alSourceStop(Voice());
    CheckALError();
    Channel::Free();
}

void OpenALChannel::Detach(unsigned int buffer)
{
    ALuint voice = Voice();
    ALint attached = 0;
    alGetSourcei(voice, AL_BUFFER, &attached);
    // The channel may have been bound to another sound since, which must go on playing.
    if (static_cast<ALuint>(attached) != buffer) return;
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
}

void OpenALChannel::Bind(Source* source)
{
    ALuint voice = Voice();
    CheckALError();
    // OpenAL refuses to change the buffer of a playing source, so the stop comes first.
    alSourceStop(voice);
    // With buffer 0 the voice stops as soon as it is started, and the driver's next update frees
    // the channel.
    alSourcei(voice, AL_BUFFER, BufferFor(source, Owner()));
    CheckALError();
    alSourcei(voice, AL_LOOPING, ToAL(source->loop));
    ApplyRange(source);
    alSourcef(voice, AL_GAIN, source->volume);
    alSourcef(voice, AL_PITCH, source->pitch);
}

void OpenALChannel::ApplyRange(const Source* source)
{
    ALuint voice = Voice();
    if (source->range > 0)
    {
        // Gain falls linearly as 1 - distance / range: with range 20, a source 5 away plays at
        // 0.75 of its volume.
        alSourcef(voice, AL_ROLLOFF_FACTOR, 1.0f);
        alSourcef(voice, AL_MAX_DISTANCE, source->range);
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_FALSE);
        SetALSource(voice, AL_POSITION, source->position);
    }
    else
    {
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
        // At distance 0 the gain is full, whatever maximum distance an earlier Bind left on the
        // voice.
        alSource3f(voice, AL_POSITION, 0, 0, 0);
    }
}
