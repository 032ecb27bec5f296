#pragma once
#include "physics/Body.h"
#include "physics/PhysicsDriver.h"
#include "physics/Shape.h"
#include "physics/Simulation.h"

// A physics driver for tests: bodies keep the state they are given, shapes
// are boxes and spheres in closed form, convex hulls keep their points, the simulation counts its updates.
// No physics library runs.
class TestPhysicsDriver : public PhysicsDriver
{
public:
    // Makes the pick sphere, as every driver does.
    TestPhysicsDriver();

    Simulation* CreateSimulation() override;
    Shape* CreateShape() override;
    Body* CreateBody() override;
    Joint* CreateJoint() override { return nullptr; }
    Shape* CreatePrimitiveShape(int kind, const Vec3& position, const Vec3& rotation, const Vec3& size) override;
    // A TestConvexHullShape of the surface's vertex positions.
    Shape* CreateConvexHullShape(Surface* surface, Shape* shape) override;
    // A TestPolyMeshShape of the surface's triangles.
    Shape* CreatePolyMeshShape(Surface* surface, Shape* shape) override;
    Shape* CreateConvexDecompositionShape(Surface*) override { return nullptr; }
    Shape* CreateHeightfieldShape(int, unsigned short*, float, float) override { return nullptr; }
    CharacterController* CreateCharacterController(Entity*, float, float, float, float, float) override
    {
        return nullptr;
    }

    int bodiesmade = 0;
    int shapepicks = 0;  // calls of a shape's Pick
};

// A primitive whose box is its size around its position; Pick treats it as
// the sphere inside that box. Parts of shape files are not kept.
class TestPhysicsShape : public Shape
{
public:
    Asset* Copy() override { return nullptr; }
    void AddConvexHullPart(const std::vector<Vec3>&) override {}
    void AddPolyMeshPart(const std::vector<Vec3>&, const std::vector<int>&) override {}
    void FinishParts() override {}
    bool Pick(const Vec3& p0, const Vec3& p1, PickInfo& result, const Vec3& radius, bool closest) override;

    TestPhysicsDriver* owner = nullptr;
};

class TestPhysicsBody : public Body
{
public:
    void AddBuoyancyForce(float, float, float, float, float, float) override {}
    void SetForce(const Vec3& value) override { force = value; }
    void SetTorque(const Vec3& value) override { torque = value; }
    void Refresh() override {}
    void SetFriction(float s, float k) override { friction = Vec2(s, k); }
    Vec2 GetFriction() override { return friction; }
    Vec3 GetOmega() override { return omega; }
    void SetGravityMode(bool mode) override { gravitymode = mode; }
    void SetSweptCollisionMode(bool mode) override { sweptcollisionmode = mode; }
    bool GetSweptCollisionMode() override { return sweptcollisionmode; }
    void SetCollisionType(int type) override { collisiontype = type; }
    void AddForce(const Vec3& value) override { force += value; }
    void AddTorque(const Vec3& value) override { torque += value; }
    bool Awake() override { return mass > 0; }
    bool Active() override { return mass > 0; }
    void SetShape(Shape* newshape, const Mat4&) override;
    Vec3 GetVelocity() override { return velocity; }
    void SetMass(float value) override { mass = value; }
    void SetScale(const Vec3& value) override { scale = Vec3(value.x, value.y, value.z); }
    void SetMatrix(const Mat4& m, const Quat& q) override;
    void SetVelocity(float x, float y, float z) override { velocity = Vec3(x, y, z); }
    void SetOmega(float x, float y, float z) override { omega = Vec3(x, y, z); }

    Vec2 friction{0.9f, 0.5f};
    Vec3 velocity;
    Vec3 omega;
    int matrixupdates = 0;  // calls of SetMatrix
};

class TestPhysicsSimulation : public Simulation
{
public:
    void SetPhysicsDetail(int level) override { detail = level; }
    void Update() override { ++updates; }

    int detail = 0;
    int updates = 0;
};
