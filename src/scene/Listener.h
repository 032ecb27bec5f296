#pragma once
#include "scene/Entity.h"

class SoundDriver;

// The entity the world is heard from. Made by the sound driver
// (SoundDriver::CreateListener), whose kind of listener passes the entity's
// placement on to the audio device whenever its matrices change.
class Listener : public Entity
{
public:
    // A listener of the current sound driver in the current world, under
    // parent keeping its local transform; null without a sound driver.
    static Listener* Create(Entity* parent = nullptr);

    Listener();

    std::string GetClassName() const override { return "Listener"; }
    // Listeners are never copied.
    Entity* Copy(bool) override { return nullptr; }
    Entity* Instance(bool) override { return nullptr; }

    SoundDriver* sounddriver = nullptr;  // the driver that made it; set by that driver
};
