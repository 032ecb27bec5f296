#pragma once
#include <memory>

#include "physics/PhysicsDriver.h"

class BulletShape;
class btMultiSphereShape;
class btConvexShape;

// The physics driver on Bullet: simulations, bodies and shapes of the
// library, and the sphere that shape sweeps cast. Scripts know it by the
// name "NewtonDynamicsPhysicsDriver".
class BulletPhysicsDriver : public PhysicsDriver
{
public:
    // A new driver with one reference for the caller; it is not made current.
    static BulletPhysicsDriver* Create() { return new BulletPhysicsDriver; }

    // Makes the pick sphere.
    BulletPhysicsDriver();
    ~BulletPhysicsDriver() override;

    Simulation* CreateSimulation() override;
    Shape* CreateShape() override;
    Body* CreateBody() override;
    // An empty joint of the current world; the creators fill it in.
    Joint* CreateJoint() override;
    Shape* CreatePrimitiveShape(int kind, const Vec3& position, const Vec3& rotation, const Vec3& size) override;
    // The surface's parts are added to shape when it is one of this driver's
    // shapes (no new reference), else to a new shape; null without a surface.
    // A hull of every vertex position.
    Shape* CreateConvexHullShape(Surface* surface, Shape* shape) override;
    // A mesh of the whole vertex array and the triangles (none for surfaces of other primitive types).
    Shape* CreatePolyMeshShape(Surface* surface, Shape* shape) override;
    // Kind 7: one part of convex hulls from the surface's triangles.
    Shape* CreateConvexDecompositionShape(Surface* surface) override;
    // Kind 9: one part of resolution x resolution samples, a copy of heights
    // (the caller's grid is left as it was) or a flat grid without them. Its
    // bounds are not computed: the terrain that makes it keeps its own.
    Shape* CreateHeightfieldShape(int resolution, unsigned short* heights, float horizontalscale,
                                  float verticalscale) override;
    // Four cylinders standing on the feet (standing, crouched, and both at 0.9
    // of the radius); in a world also an agent on its navigation mesh, the
    // entity's shape (the standing one) and a place at the front of the
    // world's controller list. maxslope is kept as given.
    CharacterController* CreateCharacterController(Entity* entity, float radius, float height, float stepheight,
                                                   float maxslope, float crouchheight) override;

    // The driver's unit sphere stretched to these radii; valid until the next call.
    btConvexShape* CastSphere(const Vec3& radius);

private:
    // The given shape when it is one of this driver's (else null), or a new one.
    BulletShape* ShapeToExtend(Shape* shape);

    std::unique_ptr<btMultiSphereShape> castsphere;  // made by the first sweep
};
