#pragma once
#include "math/Vec3.h"
#include "scene/Entity.h"

// A terrain as the world and its physics see it. The terrain is an entity of
// a subsystem above the scene: it becomes its world's one terrain when it is
// made and stops being it when it goes, and the characters stand on it
// through these calls.
class SceneTerrain : public Entity
{
public:
    // The height, in world units, of the surface at world x and z.
    virtual float GetElevation(float x, float z) = 0;
    // The surface normal at world x and z.
    virtual Vec3 GetNormal(float x, float z) = 0;
    // Degrees by which any slope measured on the terrain can be off.
    virtual float GetSlopeRounding() = 0;
};
