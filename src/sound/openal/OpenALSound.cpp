#include "sound/openal/OpenALSound.h"

#include "core/Debug.h"
#include "core/String.h"
#include "sound/openal/OpenALConvert.h"
#include "sound/openal/OpenALError.h"
#include "sound/openal/OpenALSoundDriver.h"

OpenALSound::OpenALSound(OpenALSoundDriver* driver) : Sound(driver)
{
    driver->MakeContextCurrent();
    alGenBuffers(1, &buffer);
}

OpenALSound::~OpenALSound()
{
    if (Owner() == nullptr) return;
    Owner()->MakeContextCurrent();
    CheckALError();
    DeleteBuffer();
    CheckALError();
}

OpenALSoundDriver* OpenALSound::Owner() const
{
    return dynamic_cast<OpenALSoundDriver*>(driver);
}

void OpenALSound::DeleteBuffer()
{
    if (buffer == 0 || Owner() == nullptr) return;
    // A channel that played the buffer last may still hold it, and OpenAL
    // refuses to delete a buffer in use.
    Owner()->DetachBuffer(buffer);
    alDeleteBuffers(1, &buffer);
    buffer = 0;
}

void OpenALSound::Reset()
{
    if (buffer != 0 && Owner() != nullptr)
    {
        DeleteBuffer();
        alGenBuffers(1, &buffer);
    }
    Sound::Reset();
}

bool OpenALSound::Reload(int flags)
{
    if (!Sound::Reload(flags)) return false;
    if (Owner() == nullptr || buffer == 0) return true;
    Owner()->MakeContextCurrent();
    CheckALError();
    ALenum alformat = ToALFormat(bits, channels);
    if (alformat == 0)
    {
        Reset();
        return false;
    }
    // OpenAL refuses rates below 1, which the file's unsigned rate may hold.
    if (frequency < 1)
    {
        Reset();
        return Debug::Failure("Unsupported sample rate " + String::FromInt(frequency) + ".");
    }
    CheckALError();
    // OpenAL takes whole sample frames only: a trailing partial frame is not played.
    int framesize = channels * bits / 8;
    int size = samples->GetSize() - samples->GetSize() % framesize;
    alBufferData(buffer, alformat, samples->GetBuffer(), size, frequency);
    CheckALError();
    return true;
}
