#include "sound/openal/OpenALListener.h"

#include <AL/al.h>

#include "sound/openal/OpenALSoundDriver.h"

OpenALListener::OpenALListener(OpenALSoundDriver* driver)
{
    sounddriver = driver;
    driver->listeners.PushFront(this);
}

OpenALListener::~OpenALListener()
{
    if (sounddriver != nullptr) static_cast<OpenALSoundDriver*>(sounddriver)->listeners.Erase(this);
}

void OpenALListener::UpdateMatrix()
{
    Entity::UpdateMatrix();
    auto driver = static_cast<OpenALSoundDriver*>(sounddriver);
    if (driver == nullptr) return;
    driver->MakeContextCurrent();
    alListener3f(AL_POSITION, mat.t.x, mat.t.y, mat.t.z);
    // "At" is the entity's +Y and "up" its +Z, so OpenAL's right is +X: at x up = j x k = i.
    const ALfloat orientation[6] = {mat.j.x, mat.j.y, mat.j.z, mat.k.x, mat.k.y, mat.k.z};
    alListenerfv(AL_ORIENTATION, orientation);
    driver->listenerposition = Vec3(mat.t.x, mat.t.y, mat.t.z);
}
