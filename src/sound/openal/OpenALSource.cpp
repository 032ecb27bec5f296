/*
 * Plays a sound through a channel borrowed from the driver, and keeps state, time, volume, pitch
 * and the other settings in its own fields so that they outlast the channel. Start takes and binds
 * a channel; Pause and Stop give it back. A source can therefore be Playing while it holds no
 * channel, either out of range or because none was free, so the code tests channel before it
 * touches an OpenAL voice.
 */
#include "sound/openal/OpenALSource.h"

#include "sound/openal/OpenALChannel.h"
#include "sound/openal/OpenALConvert.h"
#include "sound/openal/OpenALError.h"
#include "sound/openal/OpenALSoundDriver.h"

OpenALSource::OpenALSource(OpenALSoundDriver* driver) : Source(driver)
{
}

OpenALSource::~OpenALSource()
{
    // Stopping first takes the buffer off the voice, so the sound released next is no longer in
    // use by this source.
    Stop();
    sound = nullptr;
    if (Owner() == nullptr) return;
    Owner()->MakeContextCurrent();
    CheckALError();
}

OpenALChannel* OpenALSource::Held() const
{
    return static_cast<OpenALChannel*>(channel);
}

OpenALSoundDriver* OpenALSource::Owner() const
{
    return static_cast<OpenALSoundDriver*>(driver);
}

bool OpenALSource::OutOfReach() const
{
    return Owner() != nullptr && Owner()->BeyondRange(this);
}

bool OpenALSource::Start()
{
    if (channel == nullptr && driver != nullptr) channel = driver->AcquireChannel();
    if (channel == nullptr) return false;
    Held()->Bind(this);
    alSourcePlay(Held()->Voice());
    return true;
}

void OpenALSource::SetTime(float seconds)
{
    if (channel == nullptr) return;
    alSourcef(Held()->Voice(), AL_SEC_OFFSET, seconds);
}

float OpenALSource::GetTime()
{
    if (state == Paused) return time;
    if (state != Playing || channel == nullptr) return 0;
    ALfloat seconds = 0;
    alGetSourcef(Held()->Voice(), AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenALSource::Play()
{
    if (sound == nullptr) return;
    state = Playing;
    // With the state already Playing, this reads the voice or gives 0, not the paused time: Play
    // after Pause begins at 0, while Resume continues.
    time = GetTime();
    // Out of reach, the driver's update starts it once it comes within reach.
    if (OutOfReach()) return;
    Start();
}

void OpenALSource::Cue()
{
    if (sound == nullptr) return;
    state = Playing;
    time = GetTime();
}

void OpenALSource::Pause()
{
    // Read before the state changes, since GetTime answers the stored time once Paused. Paused at
    // 2.5 seconds, the source keeps 2.5, and Resume seeks there on whatever channel it gets.
    time = GetTime();
    state = Paused;
    if (channel == nullptr) return;
    channel->Free();
    channel = nullptr;
    CheckALError();
}

void OpenALSource::Resume()
{
    if (sound == nullptr || state != Paused) return;
    state = Playing;
    if (OutOfReach()) return;
    if (Start()) alSourcef(Held()->Voice(), AL_SEC_OFFSET, time);
}

void OpenALSource::Stop()
{
    state = Stopped;
    if (channel != nullptr)
    {
        ALuint voice = Held()->Voice();
        alSourceStop(voice);
        // OpenAL refuses a buffer change on a playing source, so the stop comes first.
        alSourcei(voice, AL_BUFFER, 0);
        channel->Free();
        channel = nullptr;
    }
    time = 0;
}

void OpenALSource::SetConeAngles(float inner, float outer)
{
    coneangles = Vec2(inner, outer);
}

void OpenALSource::SetSound(Sound* newsound)
{
    if (newsound == sound) return;
    sound.Reset(newsound);
}

void OpenALSource::SetVolume(float newvolume)
{
    volume = newvolume;
    if (channel != nullptr) alSourcef(Held()->Voice(), AL_GAIN, volume);
}

void OpenALSource::SetPitch(float newpitch)
{
    pitch = newpitch;
    if (channel != nullptr) alSourcef(Held()->Voice(), AL_PITCH, pitch);
}

void OpenALSource::SetRange(float newrange)
{
    range = newrange;
    if (channel != nullptr) Held()->ApplyRange(this);
}

void OpenALSource::SetLoopMode(bool newloop)
{
    loop = newloop;
    if (channel != nullptr) alSourcei(Held()->Voice(), AL_LOOPING, ToAL(loop));
}

void OpenALSource::SetPosition(const Vec3& newposition)
{
    position = newposition;
    // With a range of 0 or less the position is only stored, and the voice keeps what it had.
    if (channel != nullptr && range > 0) SetALSource(Held()->Voice(), AL_POSITION, position);
}

float OpenALSource::GetPitch()
{
    if (channel != nullptr) alGetSourcef(Held()->Voice(), AL_PITCH, &pitch);
    return pitch;
}

float OpenALSource::GetVolume()
{
    if (channel != nullptr) alGetSourcef(Held()->Voice(), AL_GAIN, &volume);
    return volume;
}
