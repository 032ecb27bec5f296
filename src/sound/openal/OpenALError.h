#pragma once
// The OpenAL error check of the sound driver's implementation files.
#include <AL/alc.h>

// Reads the pending error (alcGetError on device, alGetError without one) and
// reports any through Debug::Error as "OpenAL: " and the error's name. Without
// a device it needs a current context: OpenAL Soft answers
// AL_INVALID_OPERATION when there is none.
void CheckALError(ALCdevice* device = nullptr);
