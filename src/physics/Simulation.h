#pragma once
#include "core/Object.h"
#include "core/Ref.h"
#include "physics/PhysicsDriver.h"

class World;

// The physics of one world, advanced in whole steps of 1/60 s by the world's
// update. The driver's implementation runs the library; the world reads
// nothing back but the moved entities.
class Simulation : public Object
{
public:
    virtual void SetPhysicsDetail(int detail) = 0;
    // Runs the due steps ("UpdatePhysics", collisions) and the interpolation.
    virtual void Update() = 0;

    // The driver that made it, held while the world steps: a script may
    // release the driver it made while its world goes on.
    Ref<PhysicsDriver> driver;
    World* world = nullptr;           // not owned; set by the world right after creation
    int stepcounter = -1;             // steps run so far minus one
};
