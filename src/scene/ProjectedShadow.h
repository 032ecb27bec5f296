#pragma once
#include <memory>

#include "math/AABB.h"
#include "math/Vec3.h"

class Entity;
class Surface;

// The projected shadow of a root entity, on graphics drivers that draw them
// (GraphicsDriver::projectedshadows): an orthographic camera that renders the
// entity from the world's shadow direction into a small buffer, and a model
// that lays that picture over the geometry under it. The objects are entities
// of the subsystem above the scene, which registers the factory
// (EntityClasses::Register); without one no entity gets a projected shadow.
class ProjectedShadow
{
public:
    // A new shadow of owner; null when none can be made.
    using Factory = ProjectedShadow* (*)(Entity* owner);

    // Null registers none.
    static void SetFactory(Factory factory);
    static std::unique_ptr<ProjectedShadow> Create(Entity* owner);

    virtual ~ProjectedShadow() = default;
    // Makes what is missing of the objects (the buffers after Drop) and shows the camera and the model.
    virtual void Restore() = 0;
    // Hides the camera and the model and releases the buffers.
    virtual void Drop() = 0;
    // Places the camera over the owner's recursive box, looking along the world's shadow direction.
    virtual void UpdateCamera() = 0;
    // Renders the owner into the buffers and gathers the geometry that receives the shadow.
    virtual void Update() = 0;
    // Whether the camera is there and shown.
    virtual bool Active() = 0;
    // One of the shadow's objects is being destroyed: the shadow lets go of it.
    virtual void Forget(Entity* object) = 0;
};

// What an entity under a projected-shadow camera adds to the shadow's surface
// (Entity::AddShadowReceiverGeometry), all in global space.
struct ShadowReceiver
{
    Surface* surface;  // the shadow model's surface
    AABB box;          // the shadow camera's box
    Vec3 direction;    // the shadow camera's viewing direction (its z axis)
};
