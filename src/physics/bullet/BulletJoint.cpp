/*
 * Ties a child body to a parent body, or to the fixed world, through one library constraint chosen
 * by the joint's kind. Build finds the simulation, makes the constraint and installs it in that
 * simulation's world; the setters store their values and pass them on to the constraint when there
 * is one. For hinges and sliders, axis is a second pointer to the owned constraint, and the motor
 * and the limits take turns: limits are lifted while the motor runs and return when it stops.
 * Uninstall has to run while the world still exists.
 */
#include "physics/bullet/BulletJoint.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "core/Debug.h"
#include "math/Math.h"
#include "physics/bullet/BulletBody.h"
#include "physics/bullet/BulletConvert.h"
#include "physics/bullet/BulletSimulation.h"

namespace {
// The library's indices of the free axis: linear X and angular X.
const int LinearX = 0;
const int AngularX = 3;
// Limits as the library reads "no limit": a lower bound above the upper one.
const btScalar FreeLower = 1;
const btScalar FreeUpper = -1;
// A cone-twist swing must stay below half a turn.
const float LargestSwing = 0.99f * static_cast<float>(SIMD_PI);
// What a new hinge reports as its range, degrees.
const float HingeRange = 180;

// Null for no entity, for an entity without a body and for a body of another type, so callers need
// a single test.
BulletBody* BodyOf(Entity* entity)
{
    return entity != nullptr ? dynamic_cast<BulletBody*>(entity->body.get()) : nullptr;
}

btRigidBody* LibraryBody(Entity* entity)
{
    BulletBody* body = BodyOf(entity);
    return body != nullptr ? body->GetRigidBody() : nullptr;
}

// Rows of a unit frame whose X axis is along direction (any unit X for a zero one).
Vec3 Across(const Vec3& x)
{
    // The helper axis must not be nearly parallel to x, or the cross product would be too short to
    // normalise. Below 0.9 the product with Y is at least about 0.43 long; a pin straight up, (0,
    // 1, 0), is crossed with X instead.
    Vec3 up = std::fabs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    return x.Cross(up).Normalize();
}
}

BulletJoint::BulletJoint()
{
    limits = Vec2(0, 0);
}

BulletJoint::~BulletJoint()
{
    // After Unlink there is neither a constraint nor a home left, so this does nothing.
    Uninstall();
}

btRigidBody* BulletJoint::ChildBody() const
{
    return LibraryBody(child);
}

btRigidBody* BulletJoint::ParentBody() const
{
    btRigidBody* body = LibraryBody(parent);
    return body != nullptr ? body : &btTypedConstraint::getFixedBody();
}

Mat4 BulletJoint::Frame(const Vec3& direction, const Vec3& origin)
{
    Vec3 x = direction.Normalize();
    // A child placed exactly on a ball's pivot gives such a zero direction.
    if (x.Length() == 0) x = Vec3(1, 0, 0);
    Vec3 z = Across(x);
    // This order keeps the frame right-handed: x = (1, 0, 0) gives z = (0, 0, 1) and y = (0, 1,
    // 0).
    Vec3 y = z.Cross(x);
    return Mat4(x, y, z, origin);
}

int BulletJoint::Axis() const
{
    return kind == HingeJoint ? AngularX : LinearX;
}

void BulletJoint::Build()
{
    BulletBody* body = BodyOf(child);
    if (body == nullptr || body->GetRigidBody() == nullptr)
    {
        Debug::Error("Joint error");
        return;
    }
    // Has to be set before any of the builders run, because Install reaches the world through it.
    home = dynamic_cast<BulletSimulation*>(body->simulation);
    if (home == nullptr) return;
    switch (kind)
    {
    case HingeJoint:
        BuildAxis(true);
        SetLimits(-HingeRange, HingeRange);
        break;
    case SliderJoint:
        BuildAxis(false);
        break;
    case BallJoint:
        BuildBall();
        break;
    case FixedJoint:
        BuildFixed();
        break;
    default:
        return;
    }
    // A newly built joint starts unlimited; the stored limits stay for a later EnableLimits.
    DisableLimits();
}

void BulletJoint::BuildAxis(bool angular)
{
    btRigidBody* a = ChildBody();
    btRigidBody* b = ParentBody();
    btTransform frame = ToBt(Frame(pin, position));
    // The same global frame is expressed in each body's own space, so the two coincide now and the
    // pose at build time reads as angle or position 0.
    auto made = std::make_unique<btGeneric6DofSpring2Constraint>(
        *a, *b, a->getWorldTransform().inverse() * frame, b->getWorldTransform().inverse() * frame);
    // Equal bounds of 0 lock an axis, and the reversed pair 1 and -1 frees it. A hinge frees only
    // angular X, a slider only linear X.
    made->setLinearLowerLimit(btVector3(angular ? 0 : FreeLower, 0, 0));
    made->setLinearUpperLimit(btVector3(angular ? 0 : FreeUpper, 0, 0));
    made->setAngularLowerLimit(btVector3(angular ? FreeLower : 0, 0, 0));
    made->setAngularUpperLimit(btVector3(angular ? FreeUpper : 0, 0, 0));
    int index = angular ? AngularX : LinearX;
    made->setServo(index, true);
    made->setMaxMotorForce(index, MotorForce);
    made->setTargetVelocity(index, angular ? Math::Radians(motorspeed) : motorspeed);
    made->setServoTarget(index, 0);
    made->enableMotor(index, false);
    axis = made.get();
    Install(made.release());
}

void BulletJoint::BuildBall()
{
    // The cone's axis runs from the pivot to the child's centre.
    Vec3 direction = child->GetPosition(true) - position;
    ballframe = Frame(direction, position);
    if (parent != nullptr) SetLimits(180, 0);
    MakeBall();
}

void BulletJoint::MakeBall()
{
    Uninstall();
    btRigidBody* a = ChildBody();
    btRigidBody* b = ParentBody();
    if (a == nullptr) return;
    btTransform frame = ToBt(ballframe);
    btTransform ina = a->getWorldTransform().inverse() * frame;
    btTransform inb = b->getWorldTransform().inverse() * frame;
    // The switch decides the constraint's type, and SetLimits relies on that when it casts to the
    // cone-twist type. Code that changes the switch of a built ball must therefore call MakeBall
    // at once.
    if (limitsenabled)
    {
        auto cone = std::make_unique<btConeTwistConstraint>(*a, *b, ina, inb);
        // A swing of 180 degrees is cut to 0.99 of that, 178.2 degrees.
        float swing = Math::Min(Math::Radians(limits.x), LargestSwing);
        cone->setLimit(swing, swing, Math::Radians(limits.y));
        Install(cone.release());
    }
    else
        Install(new btPoint2PointConstraint(*a, *b, ina.getOrigin(), inb.getOrigin()));
}

void BulletJoint::BuildFixed()
{
    btRigidBody* a = ChildBody();
    btRigidBody* b = ParentBody();
    btTransform frame = a->getWorldTransform();
    // The child's pose as seen from the parent: unrotated, with the child at x = 5 and the parent
    // at x = 2, the parent's frame sits at x = 3.
    Install(new btFixedConstraint(*a, *b, btTransform::getIdentity(), b->getWorldTransform().inverse() * frame));
}

void BulletJoint::Install(btTypedConstraint* made)
{
    // Takes ownership. A constraint already in the world has to go through Uninstall first, as in
    // MakeBall, because reset deletes the old one without telling the world.
    constraint.reset(made);
    constraint->setUserConstraintPtr(this);
    // Tied bodies pass through each other, as a door passes its frame.
    home->GetLibraryWorld()->addConstraint(constraint.get(), true);
}

void BulletJoint::Uninstall()
{
    // The world keeps a plain pointer, so removal comes before deletion. A second call finds
    // nothing to remove.
    if (constraint != nullptr && home != nullptr) home->GetLibraryWorld()->removeConstraint(constraint.get());
    constraint.reset();
    axis = nullptr;
}

void BulletJoint::Unlink(Entity* gone)
{
    // Needs home to reach the world, so home is cleared only afterwards.
    Uninstall();
    home = nullptr;
    Joint::Unlink(gone);
}

void BulletJoint::ApplyAxisLimits(bool on)
{
    if (axis == nullptr) return;
    // A hinge's angle is the library's; a slider's position is the library's
    // negated (it measures the parent from the child): its range turns round.
    btScalar lower = kind == HingeJoint ? Math::Radians(limits.x) : -limits.y;
    // Negating swaps the ends: a slider range of -2 to 5 becomes -5 to 2 in the library. Limits of
    // 0 and 0 hold the joint in place.
    btScalar upper = kind == HingeJoint ? Math::Radians(limits.y) : -limits.x;
    if (!on)
    {
        lower = FreeLower;
        upper = FreeUpper;
    }
    if (kind == HingeJoint)
    {
        axis->setAngularLowerLimit(btVector3(lower, 0, 0));
        axis->setAngularUpperLimit(btVector3(upper, 0, 0));
    }
    else
    {
        axis->setLinearLowerLimit(btVector3(lower, 0, 0));
        axis->setLinearUpperLimit(btVector3(upper, 0, 0));
    }
}

void BulletJoint::ApplyMotor()
{
    if (axis != nullptr) axis->enableMotor(Axis(), motorenabled);
}

void BulletJoint::SetLimits(float lower, float upper)
{
    limits = Vec2(lower, upper);
    // While the motor runs the new range is only stored; DisableMotor applies it.
    if (kind == HingeJoint || kind == SliderJoint)
        ApplyAxisLimits(limitsenabled && !motorenabled);
    else if (kind == BallJoint && limitsenabled && constraint != nullptr)
    {
        float swing = Math::Min(Math::Radians(lower), LargestSwing);
        static_cast<btConeTwistConstraint*>(constraint.get())->setLimit(swing, swing, Math::Radians(upper));
    }
}

void BulletJoint::EnableLimits()
{
    // Set before MakeBall, which reads it to choose the constraint.
    limitsenabled = true;
    if (kind == BallJoint && constraint != nullptr) MakeBall();
    if (!motorenabled) ApplyAxisLimits(true);
}

void BulletJoint::DisableLimits()
{
    limitsenabled = false;
    if (kind == BallJoint && constraint != nullptr) MakeBall();
    if (!motorenabled) ApplyAxisLimits(false);
}

void BulletJoint::EnableMotor()
{
    if (kind != HingeJoint && kind != SliderJoint) return;
    // With the limits lifted, it is the clamp in SetAngle that keeps targets in range.
    ApplyAxisLimits(false);
    motorenabled = true;
    ApplyMotor();
    WakeBodies();
}

void BulletJoint::DisableMotor()
{
    if (kind != HingeJoint && kind != SliderJoint) return;
    // Brings back limits that were set or switched on while the motor was running.
    ApplyAxisLimits(limitsenabled);
    motorenabled = false;
    ApplyMotor();
    WakeBodies();
}

void BulletJoint::SetAngle(float angle)
{
    if (kind != HingeJoint && kind != SliderJoint) return;
    // With limits of -45 and 45, a request for 60 becomes 45. Asking for 70 next gives the same
    // target and returns without waking the bodies.
    float target = limitsenabled ? Math::Clamp(angle, limits.x, limits.y) : angle;
    if (target == targetangle) return;
    targetangle = target;
    if (motorenabled) WakeBodies();
    if (axis != nullptr) axis->setServoTarget(Axis(), kind == HingeJoint ? Math::Radians(target) : -target);
}

float BulletJoint::GetAngle()
{
    if (axis == nullptr) return 0;
    // Recomputes the angle and offset from the bodies' present poses; otherwise the reading could
    // date from an earlier step.
    axis->calculateTransforms();
    // Adding 0 turns a reading of -0 into 0.
    if (kind == HingeJoint) return Math::Degrees(axis->getAngle(0)) + 0.0f;
    return -axis->getRelativePivotPosition(0) + 0.0f;
}

void BulletJoint::SetMotorSpeed(float speed)
{
    if (speed == motorspeed) return;
    // Stored with its sign, which GetMotorSpeed returns: -90 stays -90 here, while a hinge's servo
    // gets about 1.57 radians per second.
    motorspeed = speed;
    // The servo takes the sign from the way to its target: the rate is a size.
    if (axis != nullptr)
        axis->setTargetVelocity(Axis(), std::fabs(kind == HingeJoint ? Math::Radians(speed) : speed));
    if (motorenabled) WakeBodies();
}

void BulletJoint::WakeWhileDriving()
{
    if (!motorenabled || axis == nullptr) return;
    float tolerance = kind == HingeJoint ? HingeTargetTolerance : SliderTargetTolerance;
    // With a hinge target of 90, a reading of 89 keeps the bodies awake, while 89.95 is within
    // tolerance and lets them sleep.
    if (std::fabs(GetAngle() - targetangle) > tolerance) WakeBodies();
}

void BulletJoint::WakeBodies()
{
    for (Entity* entity : {child, parent})
    {
        BulletBody* body = BodyOf(entity);
        // Skips a missing parent and bodies without mass, which a joint cannot move.
        if (body != nullptr && body->mass > 0 && body->GetRigidBody() != nullptr) body->Wake();
    }
}
