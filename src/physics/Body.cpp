#include "physics/Body.h"

#include "physics/Shape.h"

Body::~Body()
{
    LeaveWorld();
    shape = nullptr;
}

void Body::Detach()
{
    entity = nullptr;
    LeaveWorld();
}

void Body::LeaveWorld()
{
    if (worldlist != nullptr) worldlist->Erase(this);
    worldlist = nullptr;
    world = nullptr;
}
