#include "sound/openal/OpenALError.h"

#include <AL/al.h>

#include "core/Debug.h"

namespace {
// The five codes mean the same for AL and ALC errors; the texts are the AL names.
const char* ErrorText(int code)
{
    switch (code)
    {
    case AL_INVALID_NAME: return "OpenAL: AL_INVALID_NAME";
    case AL_INVALID_ENUM: return "OpenAL: AL_INVALID_ENUM";
    case AL_INVALID_VALUE: return "OpenAL: AL_INVALID_VALUE";
    case AL_INVALID_OPERATION: return "OpenAL: AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY: return "OpenAL: AL_OUT_OF_MEMORY";
    default: return "OpenAL: Unknown error";
    }
}
}

void CheckALError(ALCdevice* device)
{
    int code = device != nullptr ? alcGetError(device) : alGetError();
    if (code != AL_NO_ERROR) Debug::Error(ErrorText(code));
}
