#pragma once
#include "math/Vec3.h"

// A walker on a world's navigation mesh as a character controller drives it:
// the mesh moves it towards its goal at every crowd step, and the controller
// steers its body after it. Made by WorldNavMesh::CreateAgent; its owner
// deletes it, before the mesh.
class WorldAgent
{
public:
    virtual ~WorldAgent() = default;

    // The speed limits it walks with (units per second, units per second
    // squared) and whether it steers around other agents.
    virtual void SetWalk(float maxspeed, float maxacceleration, bool avoidobstacles) = 0;
    // Asks to walk to the point; false when the point is off the mesh.
    virtual bool GoToPoint(float x, float y, float z) = 0;
    // Stands where it is, dropping its goal.
    virtual void Stop() = 0;
    // A jump, not a walk: it stands at the point from now on.
    virtual void SetPosition(float x, float y, float z) = 0;
    // Where the last crowd step (or SetPosition) put it.
    virtual Vec3 GetPosition() const = 0;
};
