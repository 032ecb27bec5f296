/*
 * Creates attractors and keeps each in its world's attractor list from construction to
 * destruction.
 */
#include "scene/Attractor.h"

#include "scene/World.h"

Attractor* Attractor::Create(float range, float force, Entity* parent)
{
    Attractor* attractor = new Attractor;
    attractor->SetParent(parent, true);
    attractor->range = range;
    attractor->force = force;
    return attractor;
}

Attractor::Attractor()
{
    SetClass(AttractorClass);
    // Noted separately because scripts can write world, and the destructor must leave the list
    // joined here.
    attractorworld = world;
    if (attractorworld != nullptr) attractorworld->attractors.PushFront(this);
}

Attractor::~Attractor()
{
    if (attractorworld != nullptr) attractorworld->attractors.Erase(this);
    attractorworld = nullptr;
}
