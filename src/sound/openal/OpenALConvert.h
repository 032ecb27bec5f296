#pragma once
// Conversions between the engine's sound values and OpenAL's, for the OpenAL
// driver's implementation files only.
#include <AL/al.h>

#include "math/Vec3.h"
#include "sound/Sound.h"

// The buffer format of a sound's bits and channels; 0 for a pair OpenAL has no format for.
inline ALenum ToALFormat(int bits, int channels)
{
    if (bits == 8 && channels == 1) return AL_FORMAT_MONO8;
    if (bits == 8 && channels == 2) return AL_FORMAT_STEREO8;
    if (bits == 16 && channels == 1) return AL_FORMAT_MONO16;
    if (bits == 16 && channels == 2) return AL_FORMAT_STEREO16;
    return 0;
}

inline ALint ToAL(bool flag)
{
    return flag ? AL_TRUE : AL_FALSE;
}

// Sets a three-float source property to a vector.
inline void SetALSource(ALuint source, ALenum property, const Vec3& value)
{
    alSource3f(source, property, value.x, value.y, value.z);
}
