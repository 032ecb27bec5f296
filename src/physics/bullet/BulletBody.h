#pragma once
#include <memory>

#include "core/LinkedList.h"
#include "physics/Body.h"

class BulletCollision;
class BulletSimulation;
class btRigidBody;

// A body on Bullet: at most one library rigid body, living in the library
// world of the body's simulation while the body needs one (mass, a shape),
// with a collision of its own built from the shape at the body's scale.
//
// The library's frame of the body is its centre of mass: the library's
// transform is the engine's matrix followed by a move to centerofmass, and
// the collision is placed around that point. A body with mass 0, or whose
// shape holds a triangle mesh or a heightfield, is static in the library.
class BulletBody : public Body
{
public:
    BulletBody();
    // Leaves the simulation's lists and the library world.
    ~BulletBody() override;

    // Buoyancy and drag of the fluid below the plane nx x + ny y + nz z + d = 0.
    void AddBuoyancyForce(float nx, float ny, float nz, float d, float density, float viscosity) override;
    void SetForce(const Vec3& force) override;
    void SetTorque(const Vec3& torque) override;
    // Creates or drops the library body as the body's needs say; asserts that one exists.
    void Refresh() override;
    void SetFriction(float staticfriction, float kineticfriction) override;
    Vec2 GetFriction() override { return Vec2(staticfriction, kineticfriction); }
    Vec3 GetOmega() override;
    void SetGravityMode(bool mode) override { gravitymode = mode; }
    // Continuous collision in the library, also for a library body made later.
    void SetSweptCollisionMode(bool mode) override;
    bool GetSweptCollisionMode() override { return sweptcollisionmode; }
    // The library is not told: types act in the simulation's pair decision.
    void SetCollisionType(int type) override { collisiontype = type; }
    void AddForce(const Vec3& force) override;
    void AddTorque(const Vec3& torque) override;
    bool Awake() override;
    bool Active() override { return Awake(); }
    // The matrix plays no part: the shape's parts are placed by the shape.
    void SetShape(Shape* shape, const Mat4& matrix) override;
    Vec3 GetVelocity() override;
    void SetMass(float mass) override;
    void SetScale(const Vec3& scale) override;
    // A dynamic body is woken where it lands; a static one lets the library know it moved.
    void SetMatrix(const Mat4& matrix, const Quat& rotation) override;
    // No library body, and none needed: the placement is only stored. A
    // character's controller places the body, so it is never idle.
    bool Idle() override { return rigidbody == nullptr && !NeedsBody() && !Kinematic(); }
    // Both wake the body: the library leaves a sleeping body's velocities alone.
    void SetVelocity(float x, float y, float z) override;
    void SetOmega(float x, float y, float z) override;

    // A sleeping library body with mass moves again.
    virtual void Wake();
    // Mass or a shape needs a library body.
    virtual bool NeedsBody();
    // Told by the collision dispatch when the body touched a trigger in the step.
    virtual void OnTriggerContact() {}

    // The step's part, as the simulation calls it. Before the library step: the
    // accumulated force with gravity times mass, and the torque in radians, go to
    // the library (non-zero ones only); the sums start again from zero.
    void ApplyForces(const Vec3& gravity);
    // After the step: the library's transform becomes matrix and rotation, the old ones the previous.
    void CopyBack();
    // The library body, or null.
    btRigidBody* GetRigidBody() const { return rigidbody.get(); }
    // The body's collision, or null while it has no library body.
    const BulletCollision* GetCollision() const { return collision.get(); }
    // Drops the library body (the simulation's lists with it).
    void DestroyRigidBody();
    // A kinematic body's next placement, which the library takes at its next step.
    void PlaceKinematic(const Mat4& matrix, const Quat& rotation);
    // Builds the library body again when the entity's physics mode changed (kinematic or not).
    void MatchMode();
    // Wakes the dynamic bodies of the entity's joints.
    void WakeJointed();

    int laststep = -1;  // the simulation's step at the last copy-back
    float staticfriction = 0.9f;
    float kineticfriction = 0.5f;
    float elasticity = 0.4f;
    bool triggered = false;  // touched a trigger in the step; cleared by the dispatch
    bool inmovedlist = false;
    ListLink<BulletBody> movedlink;        // in the simulation's bodies moved in the last step
    bool intransformedlist = false;
    ListLink<BulletBody> transformedlink;  // in the simulation's bodies the library moved in this step

private:
    class MotionState;
    friend class MotionState;

    // SetShape with the shape held, to build the collision anew.
    void Rebuild();
    // Rebuilds when a library body is missing but needed, or there but not needed.
    void MatchNeed();
    void CreateRigidBody();
    // Puts collision, mass, inertia, centre of mass and swept mode into the library body.
    void ApplyToLibrary();
    void ApplySweptMode();
    bool Dynamic() const;
    // The entity is a character: its controller places the body.
    bool Kinematic() const;
    // The entity has joints, whose constraints need a library body.
    bool Jointed() const;

    std::unique_ptr<BulletCollision> collision;
    std::unique_ptr<MotionState> motionstate;
    std::unique_ptr<btRigidBody> rigidbody;
    BulletSimulation* home = nullptr;  // whose library world holds rigidbody
    bool rebuilding = false;           // SetShape builds again although the shape is the same
};
