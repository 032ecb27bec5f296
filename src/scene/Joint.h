#pragma once
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "scene/Entity.h"

// An entity that ties the physics body of its child to its parent's, or to
// the world without a parent: a hinge (rotation about the pin), a ball
// (rotation about the pivot), a slider (along the pin) or a fixed joint. The
// physics driver makes the implementation (PhysicsDriver::CreateJoint); the
// creators fill it in and build its constraint. Angles are degrees, slider
// positions world units.
//
// The joint carries the one reference its creator receives; neither entity
// holds one. It is destroyed when that reference is released or when either
// entity is destroyed: a joint is deleted with its entity, whoever holds it.
class Joint : public Entity
{
public:
    static constexpr int HingeJoint = 1;
    static constexpr int BallJoint = 2;
    static constexpr int SliderJoint = 3;
    static constexpr int FixedJoint = 4;

    // Each returns a new joint with one reference for the caller, or null
    // without a physics driver or a child, with the child as its own parent,
    // with an entity that is being destroyed, or with entities of two
    // different worlds (no constraint spans two simulations). The pin is
    // normalised.
    static Joint* Hinge(float x, float y, float z, float pinx, float piny, float pinz, Entity* child,
                        Entity* parent = nullptr);
    static Joint* Slider(float x, float y, float z, float pinx, float piny, float pinz, Entity* child,
                         Entity* parent = nullptr);
    static Joint* Ball(float x, float y, float z, Entity* child, Entity* parent = nullptr);
    static Joint* Fixed(float x, float y, float z, Entity* child, Entity* parent = nullptr);

    Joint();
    // Leaves the joint lists of the entities it still ties.
    ~Joint() override;

    std::string GetClassName() const override { return "Joint"; }
    // Joints are never copied or instanced.
    Entity* Copy(bool recursive = true) override;
    Entity* Instance(bool recursive = true) override;

    // Hinge: the angle range; slider: the position range; ball: the cone
    // angle and the twist either side of 0; fixed: stored only.
    virtual void SetLimits(float lower, float upper) = 0;
    virtual Vec2 GetLimits() { return limits; }
    // The motor's target (hinge, slider), clamped to the limits while they are on.
    virtual void SetAngle(float angle) = 0;
    virtual float GetAngle() = 0;
    virtual void SetMotorSpeed(float speed) = 0;
    virtual float GetMotorSpeed() = 0;
    virtual void EnableLimits() = 0;
    virtual void EnableMotor() = 0;
    virtual void DisableLimits() = 0;
    virtual void DisableMotor() = 0;
    virtual bool LimitsEnabled() = 0;
    virtual bool MotorEnabled() = 0;
    // Makes the library's constraint from the fields; once, by the creators.
    virtual void Build() = 0;
    // The entity goes (null: the simulation goes): its link is cleared and the
    // constraint leaves the library.
    virtual void Unlink(Entity* gone);

    Entity* child = nullptr;   // not owned
    Entity* parent = nullptr;  // not owned; null ties the child to the world
    Mat4 childmatrix;          // the child's global matrix at creation
    Mat4 parentmatrix;         // the parent's
    Vec3 pin{0, 0, 1};         // unit axis of a hinge or slider, global
    int kind = 0;
    Vec2 limits;
    Vec3 position;  // the pivot, global

private:
    // The steps all four creators share.
    static Joint* Create(int kind, const Vec3& position, const Vec3& pin, Entity* child, Entity* parent);
};
