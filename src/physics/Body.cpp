/*
 * Takes a body off its world's list when it is detached or destroyed; repeating it does nothing.
 */
#include "physics/Body.h"

Body::~Body()
{
    LeaveWorld();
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
