#pragma once
#include "core/LinkedList.h"
#include "core/Watch.h"
#include "math/Mat4.h"
#include "math/Quat.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

class Entity;
class PhysicsDriver;
class Shape;
class Simulation;
class World;

// The physics body of one entity: the state the entity drives and reads
// (mass, shape, scale, the matrices of the last two steps, accumulated force
// and torque), kept in step with the library by the driver's implementation.
// Not an Object: the entity deletes it directly. The world that lists the
// body enlists it (World::AddBody); physics never reaches into the scene.
class Body
{
public:
    Body() = default;
    // Leaves the world's list.
    virtual ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    virtual void AddBuoyancyForce(float nx, float ny, float nz, float d, float density, float viscosity) = 0;
    virtual void SetForce(const Vec3& force) = 0;
    // Degree units.
    virtual void SetTorque(const Vec3& torque) = 0;
    virtual void Refresh() = 0;
    virtual void SetFriction(float staticfriction, float kineticfriction) = 0;
    virtual Vec2 GetFriction() = 0;
    // Radians per second, global.
    virtual Vec3 GetOmega() = 0;
    virtual void SetGravityMode(bool mode) = 0;
    virtual bool GetGravityMode() { return gravitymode; }
    virtual void SetSweptCollisionMode(bool mode) = 0;
    virtual bool GetSweptCollisionMode() = 0;
    virtual void SetCollisionType(int type) = 0;
    virtual void AddForce(const Vec3& force) = 0;
    virtual void AddTorque(const Vec3& torque) = 0;
    virtual bool Awake() = 0;
    virtual bool Active() = 0;
    // Forgets the entity and leaves the world's list.
    virtual void Detach();
    // Leaves the world's list of bodies and forgets the world.
    void LeaveWorld();
    // The entity's shape (null allowed), which the entity holds: the body
    // takes no reference of it, and drops it should it go anyway.
    virtual void SetShape(Shape* shape, const Mat4& matrix) = 0;
    virtual Vec3 GetVelocity() = 0;
    virtual void SetMass(float mass) = 0;
    virtual void SetScale(const Vec3& scale) = 0;
    // The global matrix (scale is dropped) and rotation, as current and previous state.
    virtual void SetMatrix(const Mat4& matrix, const Quat& rotation) = 0;
    // Nothing the body does depends on its placement until its mass, shape or
    // joints or its entity's physics mode change: its entity may then tell it
    // the placement late, before any of those. An idle body has no shape.
    // False: every move is told.
    virtual bool Idle() { return false; }
    virtual void SetVelocity(float x, float y, float z) = 0;
    virtual void SetOmega(float x, float y, float z) = 0;

    // The driver that made the body, whose response table its pairs follow;
    // null once it is gone (a script may release a driver it made).
    Watch<PhysicsDriver> driver;
    World* world = nullptr;  // the world that enlisted the body; not owned
    float mass = 0;
    ListLink<Body> worldlink;                                 // position in the world's list of bodies
    LinkedList<Body, &Body::worldlink>* worldlist = nullptr;  // that list, which the body leaves when it goes
    Vec3 scale{1, 1, 1};
    Mat4 matrix;
    Mat4 prevmatrix;
    Quat prevrotation;
    Quat rotation;
    Simulation* simulation = nullptr;  // the world's; not owned
    Entity* entity = nullptr;          // the owner
    Watch<Shape> shape;  // the entity's; not owned
    Mat4 shapematrix;
    Vec3 force;   // global, for the next step
    Vec3 torque;  // global, degree units, for the next step
    bool gravitymode = true;
    int collisiontype = 0;
    bool sweptcollisionmode = false;
    Vec3 centerofmass;  // body space
};

// The list of bodies a world keeps.
using BodyList = LinkedList<Body, &Body::worldlink>;
