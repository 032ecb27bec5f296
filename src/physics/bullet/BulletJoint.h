#pragma once
#include <memory>

#include "scene/Joint.h"

class BulletSimulation;
class btRigidBody;
class btTypedConstraint;
class btGeneric6DofSpring2Constraint;

// A joint on Bullet. A hinge is a 6-degree-of-freedom constraint free to turn
// about the pin (the frame's X axis), a slider one free to move along it, each
// with a servo motor (force bound 1000) that drives towards the target at the
// motor speed. A ball is a point-to-point constraint, swapped for a
// cone-twist one while its limits are on. A fixed joint holds the child where
// it was, relative to the parent, when it was built.
//
// A hinge's angle is the child's turn about the pin, right-handed (with the
// pin towards the viewer, a positive angle turns the child anticlockwise); a
// slider's position is the child's move along the pin. Limits and targets
// bound and drive that same angle or position in the library.
class BulletJoint : public Joint
{
public:
    // Motors push with at most this force (or torque).
    static constexpr float MotorForce = 1000;
    // Nearer to its target than this a motor's joint counts as there: degrees
    // for a hinge, units for a slider.
    static constexpr float HingeTargetTolerance = 0.1f;
    static constexpr float SliderTargetTolerance = 0.001f;
    // The slider's motor starts at the speed every joint reports.
    static constexpr float InitialMotorSpeed = 10;

    BulletJoint();
    // Takes the constraint out of the library.
    ~BulletJoint() override;

    void SetLimits(float lower, float upper) override;
    void SetAngle(float angle) override;
    float GetAngle() override;
    void SetMotorSpeed(float speed) override;
    float GetMotorSpeed() override { return motorspeed; }
    void EnableLimits() override;
    void EnableMotor() override;
    void DisableLimits() override;
    void DisableMotor() override;
    bool LimitsEnabled() override { return limitsenabled; }
    bool MotorEnabled() override { return motorenabled; }
    // Reports "Joint error" when the child has no library body.
    void Build() override;
    // The constraint leaves the library before its entity's body or its
    // simulation goes.
    void Unlink(Entity* gone) override;
    // Wakes the joint's bodies that have mass.
    virtual void WakeBodies();
    // Before each step: while the motor drives the joint towards a target it
    // has not reached, its bodies are kept awake (the library would put a
    // slowly driven body to sleep, and its motor with it).
    void WakeWhileDriving();

    // The constraint in the library, or null.
    btTypedConstraint* GetConstraint() const { return constraint.get(); }

    float targetangle = 0;  // degrees (hinge) or units (slider)
    float motorspeed = InitialMotorSpeed;  // degrees or units per second
    bool limitsenabled = false;

private:
    // The library bodies: the child's, and the parent's or the fixed world.
    btRigidBody* ChildBody() const;
    btRigidBody* ParentBody() const;
    // The joint frame in global space: X along direction, origin at the pivot.
    static Mat4 Frame(const Vec3& direction, const Vec3& origin);
    void BuildAxis(bool angular);
    void BuildBall();
    void BuildFixed();
    // Swaps in the constraint that matches the ball's limits switch.
    void MakeBall();
    // Puts constraint into the simulation's library world.
    void Install(btTypedConstraint* made);
    void Uninstall();
    // Sets the axis's library limits on or off as the switches say.
    void ApplyAxisLimits(bool on);
    void ApplyMotor();
    int Axis() const;

    BulletSimulation* home = nullptr;  // whose library world holds the constraint
    std::unique_ptr<btTypedConstraint> constraint;
    btGeneric6DofSpring2Constraint* axis = nullptr;  // the hinge's or slider's constraint
    bool motorenabled = false;
    Mat4 ballframe;  // the ball's frame, global, at build time
};
