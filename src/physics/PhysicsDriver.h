#pragma once
#include <vector>

#include "core/Ref.h"
#include "files/Driver.h"
#include "physics/Collision.h"

class Body;
class CharacterController;
class Entity;
class Joint;
class Shape;
class Simulation;
class Surface;

// The physics driver family: the factory of simulations, bodies, shapes,
// joints and character controllers, the table of collision responses, the
// per-thread lists of the contacts of a step, and the pick sphere that
// sphere-picked entities are tested against. One driver is current, held as
// every driver family holds it (files/DriverRegistry.h).
class PhysicsDriver : public Driver
{
public:
    // Collision types range over 0 to 99.
    static constexpr int CollisionTypeCount = 100;
    // One contact list per worker thread of the physics library.
    static constexpr int CollisionListCount = 32;

    // The current driver; with none current, a new driver of the registered
    // default becomes current. Null when none is registered.
    static PhysicsDriver* GetCurrent();
    // A plain store (null allowed): the previous driver is neither released
    // nor told, and is returned. The new one gains no reference.
    static PhysicsDriver* SetCurrent(PhysicsDriver* driver);

    // The default response table; the implementing driver makes the pick sphere.
    PhysicsDriver();
    // Releases the pick sphere.
    ~PhysicsDriver() override;

    // Records a contact of a step under a thread index; pairs with a body
    // without entity, and indices outside 0 to 31, are dropped.
    virtual void AddCollision(Body* body0, Body* body1, const Vec3& position, const Vec3& normal, float speed,
                              int thread);
    virtual void ClearCollisionResponses();
    // The pair is unordered; types outside 0 to 99 are ignored.
    virtual void SetCollisionResponse(int typea, int typeb, int response);
    // Collision::None for types outside 0 to 99.
    virtual int GetCollisionResponse(int typea, int typeb);
    virtual Simulation* CreateSimulation() = 0;
    virtual Shape* CreateShape() = 0;
    virtual Body* CreateBody() = 0;
    virtual Joint* CreateJoint() = 0;
    // A primitive of a kind (Shape::BoxShape, CylinderShape, ConeShape or
    // SphereShape) at a position with a rotation (pitch, yaw, roll in degrees)
    // and a size (width, height, depth), in the shape's own space.
    virtual Shape* CreatePrimitiveShape(int kind, const Vec3& position, const Vec3& rotation, const Vec3& size) = 0;
    // With an existing shape, adds a part to it and returns it (no new reference).
    virtual Shape* CreateConvexHullShape(Surface* surface, Shape* shape) = 0;
    virtual Shape* CreatePolyMeshShape(Surface* surface, Shape* shape) = 0;
    virtual Shape* CreateConvexDecompositionShape(Surface* surface) = 0;
    // A heightfield of resolution x resolution samples (a copy of heights, or
    // flat without them) whose samples the shape's GetElevations gives.
    virtual Shape* CreateHeightfieldShape(int resolution, unsigned short* heights, float horizontalscale,
                                          float verticalscale) = 0;
    virtual CharacterController* CreateCharacterController(Entity* entity, float radius, float height,
                                                           float stepheight, float maxslope,
                                                           float crouchheight) = 0;

    // Sphere of size 1 at the origin (radius 0.5); made by the implementing driver.
    Ref<Shape> picksphere;
    std::vector<Collision> collisionlists[CollisionListCount];
    int collisioncounts[CollisionListCount]{};

private:
    int collisionresponses[CollisionTypeCount][CollisionTypeCount];  // [smaller type][larger type]
};
