#pragma once
#include "math/Mat4.h"
#include "math/Quat.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "core/LinkedList.h"

class Entity;
class PhysicsDriver;
class Shape;
class Simulation;
class World;

// The physics body of one entity: the state the entity drives and reads
// (mass, shape, scale, the matrices of the last two steps, accumulated force
// and torque), kept in step with the library by the driver's implementation.
// Not an Object: the entity deletes it directly.
class Body
{
public:
    // Joins the current world's list of bodies; "No current world." without one.
    Body();
    // Leaves the world's list and releases the shape.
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
    // Holds one reference of shape (null allowed).
    virtual void SetShape(Shape* shape, const Mat4& matrix) = 0;
    virtual Vec3 GetVelocity() = 0;
    virtual void SetMass(float mass) = 0;
    virtual void SetScale(const Vec3& scale) = 0;
    // The global matrix (scale is dropped) and rotation, as current and previous state.
    virtual void SetMatrix(const Mat4& matrix, const Quat& rotation) = 0;
    virtual void SetVelocity(float x, float y, float z) = 0;
    virtual void SetOmega(float x, float y, float z) = 0;

    PhysicsDriver* driver = nullptr;
    World* world = nullptr;
    float mass = 0;
    ListLink<Body> worldlink;  // position in the world's list of bodies
    Vec3 scale{1, 1, 1};
    Mat4 matrix;
    Mat4 prevmatrix;
    Quat prevrotation;
    Quat rotation;
    Simulation* simulation = nullptr;
    Entity* entity = nullptr;  // the owner
    Shape* shape = nullptr;    // one reference held
    Mat4 shapematrix;
    Vec3 force;   // global, for the next step
    Vec3 torque;  // global, degree units, for the next step
    bool gravitymode = true;
    int collisiontype = 0;
    bool sweptcollisionmode = false;
    Vec3 centerofmass;  // body space
};
