#pragma once
#include "math/Vec3.h"

class Body;

// One contact recorded during a physics step, and the collision-type and
// response constants of the whole engine. Collide and Prop share 1; Trigger
// is 4 as a type and as a response.
class Collision
{
public:
    static constexpr int None = 0;
    static constexpr int Collide = 1;
    static constexpr int Prop = 1;
    static constexpr int Scene = 2;
    static constexpr int Character = 3;
    static constexpr int Trigger = 4;
    static constexpr int Debris = 5;
    static constexpr int Projectile = 6;
    static constexpr int LineOfSight = 7;
    static constexpr int Fluid = 8;

    Body* body0 = nullptr;  // not owned
    Body* body1 = nullptr;  // not owned
    Vec3 position;          // contact point, global
    Vec3 normal;            // contact normal, global
    float speed = 0;        // speed of approach along the normal
};
