#include "physics/Body.h"

#include "core/Debug.h"
#include "physics/Shape.h"
#include "scene/World.h"

Body::Body()
{
    world = World::GetCurrent();
    if (world == nullptr) Debug::Error("No current world.");
    world->bodies.PushFront(this);
    simulation = world->simulation.get();
}

Body::~Body()
{
    if (world != nullptr) world->bodies.Erase(this);
    world = nullptr;
    if (shape != nullptr) shape->Release();
    shape = nullptr;
}

void Body::Detach()
{
    entity = nullptr;
    if (world != nullptr) world->bodies.Erase(this);
    world = nullptr;
}
