/*
 * Gets a listener from the current sound driver, then attaches it to the parent, if any.
 */
#include "scene/Listener.h"

#include "sound/SoundDriver.h"

Listener* Listener::Create(Entity* parent)
{
    SoundDriver* driver = SoundDriver::GetCurrent();
    Listener* listener = driver != nullptr ? driver->CreateListener() : nullptr;
    // Covers both a missing driver and one that makes no listener.
    if (listener == nullptr) return nullptr;
    if (parent != nullptr) listener->SetParent(parent, false);
    return listener;
}

Listener::Listener()
{
    SetClass(ListenerClass);
}
