#pragma once
#include <memory>

#include "physics/PhysicsDriver.h"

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
    // LATER(physics): joints.
    Joint* CreateJoint() override { return nullptr; }
    Shape* CreatePrimitiveShape(int kind, const Vec3& position, const Vec3& rotation, const Vec3& size) override;
    // LATER(shapes): hulls, meshes, decompositions and heightfields.
    Shape* CreateConvexHullShape(Surface*, Shape*) override { return nullptr; }
    Shape* CreatePolyMeshShape(Surface*, Shape*) override { return nullptr; }
    Shape* CreateConvexDecompositionShape(Surface*) override { return nullptr; }
    Shape* CreateHeightfieldShape(int, unsigned short*, float, float) override { return nullptr; }
    // LATER(characters): the character controller.
    CharacterController* CreateCharacterController(Entity*, float, float, float, float, float) override
    {
        return nullptr;
    }

    // The driver's unit sphere stretched to these radii; valid until the next call.
    btConvexShape* CastSphere(const Vec3& radius);

private:
    std::unique_ptr<btMultiSphereShape> castsphere;  // made by the first sweep
};
