// Joints on Bullet: the creators, the limits and motor switches and what the
// library is told, motors driving hinges and sliders to their targets,
// pendulums, fixed offsets, limits holding, and joints whose entities go.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cmath>
#include <string>

#include "core/GCSuspension.h"
#include "core/Watch.h"
#include "math/Math.h"
#include "physics/CharacterFixture.h"
#include "physics/bullet/BulletJoint.h"

namespace {
btGeneric6DofSpring2Constraint* AxisOf(Joint* joint)
{
    // The cast gives null when the constraint is of another Bullet class, and the callers below
    // use the result unchecked, so ask this for hinges and sliders alone.
    return dynamic_cast<btGeneric6DofSpring2Constraint*>(static_cast<BulletJoint*>(joint)->GetConstraint());
}

// Whether the library limits the joint's free axis.
bool LibraryLimits(Joint* joint)
{
    // Bullet treats an axis as free when its lower limit lies above its upper one. Equal limits
    // count as limited here, since they lock the axis, which is why the comparisons use <= and not
    // <.
    btGeneric6DofSpring2Constraint* axis = AxisOf(joint);
    if (joint->kind == Joint::HingeJoint)
        return axis->getRotationalLimitMotor(0)->m_loLimit <= axis->getRotationalLimitMotor(0)->m_hiLimit;
    return axis->getTranslationalLimitMotor()->m_lowerLimit.x() <= axis->getTranslationalLimitMotor()->m_upperLimit.x();
}

bool LibraryMotor(Joint* joint)
{
    btGeneric6DofSpring2Constraint* axis = AxisOf(joint);
    // The library keeps one motor object per turning axis but a single one for the three sliding
    // axes, with a switch for each. Index 0 is the x axis of the joint's frame, the free axis of
    // both kinds.
    if (joint->kind == Joint::HingeJoint) return axis->getRotationalLimitMotor(0)->m_enableMotor;
    return axis->getTranslationalLimitMotor()->m_enableMotor[0];
}
}

// The joints' creators' references stay with the tests: the world deletes
// its entities, joints among them, when it goes.
class JointTest : public CharacterWorldTest
{
protected:
    // A box of size 1 with the mass at the position.
    Pivot* Crate(const Vec3& position, float mass = 1) { return Place(Shape::Box(), position, mass); }
};

TEST_F(JointTest, NewJointsReportTheirKindsDefaults)
{
    Pivot* a = Crate(Vec3(0, 5, 0));
    Pivot* b = Crate(Vec3(2, 5, 0));
    struct Case
    {
        std::string name;
        Joint* joint;
        int kind;
        Vec2 limits;
    };
    // The order matters: the pin check after the loop reads the hinge as cases[0]. A ball's
    // default limits depend on whether it has a parent: 180 with one, 0 without.
    const Case cases[] = {
        {"hinge", Joint::Hinge(0, 5, 0, 0, 0, 5, a), Joint::HingeJoint, Vec2(-180, 180)},
        {"slider", Joint::Slider(0, 5, 0, 1, 0, 0, a, b), Joint::SliderJoint, Vec2(0, 0)},
        {"ball with a parent", Joint::Ball(1, 5, 0, a, b), Joint::BallJoint, Vec2(180, 0)},
        {"ball alone", Joint::Ball(1, 5, 0, a), Joint::BallJoint, Vec2(0, 0)},
        {"fixed", Joint::Fixed(1, 5, 0, a, b), Joint::FixedJoint, Vec2(0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, c.joint);
        EXPECT_EQ(c.kind, c.joint->kind);
        EXPECT_EQ("Joint", c.joint->GetClassName());
        EXPECT_EQ(Object::JointClass, c.joint->GetClass());
        EXPECT_FLOAT_EQ(c.limits.x, c.joint->GetLimits().x);
        EXPECT_FLOAT_EQ(c.limits.y, c.joint->GetLimits().y);
        // Limits and motor start switched off, though the limits already hold the values of the
        // table.
        EXPECT_FALSE(c.joint->LimitsEnabled());
        EXPECT_FALSE(c.joint->MotorEnabled());
        EXPECT_FLOAT_EQ(10, c.joint->GetMotorSpeed());
        EXPECT_NE(nullptr, static_cast<BulletJoint*>(c.joint)->GetConstraint());
        EXPECT_EQ(nullptr, c.joint->Copy());
        EXPECT_EQ(nullptr, c.joint->Instance());
    }
    // The hinge was given the pin (0, 0, 5). It is kept at unit length.
    ExpectVec3Near(Vec3(0, 0, 1), cases[0].joint->pin);
    // The five joints name a as their child, and three of them (slider, first ball, fixed) name b
    // as their parent. A joint is listed with both of its entities.
    EXPECT_EQ(5u, a->joints.size());
    EXPECT_EQ(3u, b->joints.size());
    // The creator's reference is the only one: the entities hold none.
    for (const Case& c : cases) EXPECT_EQ(1, c.joint->GetRefCount()) << c.name;
}

TEST_F(JointTest, LimitsAndMotorSwitchesAndWhatTheLibraryIsTold)
{
    for (int kind : {Joint::HingeJoint, Joint::SliderJoint})
    {
        SCOPED_TRACE(kind);
        Pivot* a = Crate(Vec3(0, 5, 0));
        // The slider keeps its default limits of 0 and 0, so enabling them locks it. LibraryLimits
        // still reports that as limited.
        Joint* joint = kind == Joint::HingeJoint ? Joint::Hinge(0, 5, 0, 0, 0, 1, a)
                                                      : Joint::Slider(0, 5, 0, 1, 0, 0, a);
        struct Step
        {
            std::string action;
            bool limits;         // LimitsEnabled afterwards
            bool motor;          // MotorEnabled afterwards
            bool librarylimits;  // the library's limits switch afterwards
        };
        // The rows build on each other, so they can't be reordered. LimitsEnabled remembers what
        // was asked for, while the library is given limits just when they are enabled and the
        // motor is off. In the third row the motor lifts them, and in the sixth DisableMotor
        // brings them back without another EnableLimits.
        const Step steps[] = {
            {"start", false, false, false},
            {"EnableLimits", true, false, true},
            {"EnableMotor", true, true, false},
            {"DisableLimits", false, true, false},
            {"EnableLimits", true, true, false},
            {"DisableMotor", true, false, true},
            {"DisableLimits", false, false, false},
            {"EnableMotor", false, true, false},
            {"DisableMotor", false, false, false},
        };
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.action);
            if (step.action == "EnableLimits") joint->EnableLimits();
            if (step.action == "DisableLimits") joint->DisableLimits();
            if (step.action == "EnableMotor") joint->EnableMotor();
            if (step.action == "DisableMotor") joint->DisableMotor();
            EXPECT_EQ(step.limits, joint->LimitsEnabled());
            EXPECT_EQ(step.motor, joint->MotorEnabled());
            EXPECT_EQ(step.motor, LibraryMotor(joint));
            EXPECT_EQ(step.librarylimits, LibraryLimits(joint));
        }
    }
}

TEST_F(JointTest, TargetsClampToTheLimitsAndConvertForTheLibrary)
{
    Pivot* a = Crate(Vec3(0, 5, 0));
    Joint* hinge = Joint::Hinge(0, 5, 0, 0, 0, 1, a);
    btRotationalLimitMotor2* turn = AxisOf(hinge)->getRotationalLimitMotor(0);
    hinge->SetLimits(-90, 90);
    hinge->EnableLimits();
    // The clamp is applied as the target is set: with limits of -90 to 90 in force, 200 is stored
    // as 90. With the limits disabled the same call stores 200.
    hinge->SetAngle(200);
    EXPECT_FLOAT_EQ(90, static_cast<BulletJoint*>(hinge)->targetangle);
    hinge->DisableLimits();
    hinge->SetAngle(200);
    EXPECT_FLOAT_EQ(200, static_cast<BulletJoint*>(hinge)->targetangle);
    // The library's hinge angle is the engine's, in radians; so are its limits.
    hinge->SetAngle(30);
    EXPECT_NEAR(0.5236f, turn->m_servoTarget, 1e-4f);
    // These limits are set while switched off and must reach the library once enabled, in radians:
    // about -0.349 and 1.047.
    hinge->SetLimits(-20, 60);
    hinge->EnableLimits();
    EXPECT_NEAR(Math::Radians(-20), turn->m_loLimit, 1e-5f);
    EXPECT_NEAR(Math::Radians(60), turn->m_hiLimit, 1e-5f);
    // Speeds are in degrees a second for a hinge, so 90 becomes half of pi. The motor is never
    // enabled in this test: target, speed and force reach the library regardless.
    hinge->SetMotorSpeed(90);
    EXPECT_NEAR(1.5708f, turn->m_targetVelocity, 1e-4f);
    EXPECT_FLOAT_EQ(BulletJoint::MotorForce, turn->m_maxMotorForce);

    Joint* slider = Joint::Slider(0, 5, 0, 1, 0, 0, a);
    btTranslationalLimitMotor2* slide = AxisOf(slider)->getTranslationalLimitMotor();
    EXPECT_FLOAT_EQ(BulletJoint::InitialMotorSpeed, slide->m_targetVelocity.x());
    // A slider's speed is a distance per second and passes through unconverted, unlike the
    // hinge's.
    slider->SetMotorSpeed(90);
    EXPECT_FLOAT_EQ(90, slide->m_targetVelocity.x());
    // The library measures the slide the other way round.
    slider->SetAngle(1.5f);
    EXPECT_FLOAT_EQ(-1.5f, slide->m_servoTarget.x());
    // Reversing the direction negates the limits and also swaps them: -1 to 3 becomes -3 to 1.
    // Negating without swapping would give 1 to -3, which Bullet reads as a free axis.
    slider->SetLimits(-1, 3);
    slider->EnableLimits();
    EXPECT_FLOAT_EQ(-3, slide->m_lowerLimit.x());
    EXPECT_FLOAT_EQ(1, slide->m_upperLimit.x());
    EXPECT_FLOAT_EQ(BulletJoint::MotorForce, slide->m_maxMotorForce.x());

    // Balls and fixed joints keep speeds and limits and ignore the rest.
    for (Joint* joint : {Joint::Ball(0, 6, 0, a), Joint::Fixed(0, 6, 0, a)})
    {
        joint->SetMotorSpeed(5);
        EXPECT_FLOAT_EQ(5, joint->GetMotorSpeed());
        joint->SetLimits(30, 40);
        EXPECT_FLOAT_EQ(40, joint->GetLimits().y);
        joint->EnableMotor();
        EXPECT_FALSE(joint->MotorEnabled());
        joint->SetAngle(20);
        EXPECT_EQ(0, joint->GetAngle());
    }
}

TEST_F(JointTest, MotorsDriveAHingeToFortyFiveAndASliderToTwo)
{
    // Without gravity the motors alone move the crates, so the end positions show nothing but
    // their work.
    world->SetGravity(0, 0, 0);
    // The hinge turns its child about +z: its x axis towards +y (the right-hand turn).
    Pivot* wheel = Crate(Vec3(0, 5, 0));
    Joint* hinge = Joint::Hinge(0, 5, 0, 0, 0, 1, wheel);
    hinge->SetMotorSpeed(90);
    hinge->SetAngle(45);
    hinge->EnableMotor();
    Pivot* carriage = Crate(Vec3(5, 5, 0));
    Joint* slider = Joint::Slider(5, 5, 0, 1, 0, 0, carriage);
    slider->SetMotorSpeed(2);
    slider->SetAngle(2);
    slider->EnableMotor();
    Steps(120);
    EXPECT_NEAR(45, hinge->GetAngle(), 1.5f);
    // The wheel's own x axis in world space. After 45 degrees both its x and y are about 0.707; a
    // turn the wrong way would give the same x but a negative y, so the second check is the one
    // that proves the direction.
    Vec3 x = wheel->GetMatrix(true).i.xyz();
    EXPECT_NEAR(std::cos(Math::Radians(45)), x.x, 0.03f);
    EXPECT_NEAR(std::sin(Math::Radians(45)), x.y, 0.03f);
    EXPECT_NEAR(2, slider->GetAngle(), 0.05f);
    // The carriage started at x = 5 and a target of 2 along the pin puts it at 7. This ties the
    // angle's sign to the real movement, although the library counts the slide the other way.
    ExpectVec3Near(Vec3(7, 5, 0), carriage->GetPosition(true), 0.05f);
}

TEST_F(JointTest, SlowMotorsKeepTheirBodiesAwakeUntilThereAndWakeThemToDriveAgain)
{
    // A hinge at the default 10 degrees a second and a slider at half a unit:
    // slow enough for the library to put their bodies to sleep on the way.
    Pivot* wheel = Crate(Vec3(0, 5, 0));
    Joint* hinge = Joint::Hinge(0, 5, 0, 0, 0, 1, wheel);
    hinge->SetAngle(90);
    hinge->EnableMotor();
    Pivot* carriage = Crate(Vec3(5, 5, 0));
    Joint* slider = Joint::Slider(5, 5, 0, 1, 0, 0, carriage);
    slider->SetMotorSpeed(0.5f);
    slider->SetAngle(3);
    slider->EnableMotor();
    // The hinge needs 90 / 10 = 9 seconds and the slider 3 / 0.5 = 6, so the steps must cover the
    // longer of the two.
    Steps(600);
    EXPECT_NEAR(90, hinge->GetAngle(), 1);
    EXPECT_NEAR(3, slider->GetAngle(), 0.02f);
    // At their targets they rest, and sleep.
    Steps(180);
    EXPECT_FALSE(BodyOf(wheel)->Awake());
    EXPECT_FALSE(BodyOf(carriage)->Awake());

    struct Case
    {
        std::string action;
        float target;  // where the hinge ends
    };
    // Each case starts where the one before left the hinge: it stays at 90, goes to 45, then to 0.
    // The first also raises the speed to 30, so the later turns of 45 degrees take 1.5 seconds
    // instead of 4.5.
    const Case cases[] = {{"SetMotorSpeed", 90}, {"SetAngle", 45}, {"EnableMotor", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.action);
        if (c.action == "EnableMotor")
        {
            // The motor goes off before the new target is set, so the hinge stays at 45 and its
            // body can fall asleep again. Enabling the motor is then what has to wake it.
            hinge->DisableMotor();
            hinge->SetAngle(0);
            Steps(180);
        }
        // The wake-up below proves something only if the body sleeps at this point.
        ASSERT_FALSE(BodyOf(wheel)->Awake());
        if (c.action == "SetMotorSpeed") hinge->SetMotorSpeed(30);
        if (c.action == "SetAngle") hinge->SetAngle(45);
        if (c.action == "EnableMotor") hinge->EnableMotor();
        EXPECT_TRUE(BodyOf(wheel)->Awake());
        Steps(120);
        EXPECT_NEAR(c.target, hinge->GetAngle(), 1);
        Steps(180);
    }
}

TEST_F(JointTest, ABallHoldsAPendulumAtItsLength)
{
    Pivot* bob = Place(Shape::Sphere(), Vec3(1, 5, 0), 1);
    Joint::Ball(0, 5, 0, bob);
    float lowest = 5;
    for (int n = 0; n < 60; ++n)
    {
        Steps(1);
        // Read from the body, not the entity, whose position is interpolated between steps and can
        // lag behind the simulated one.
        Vec3 p = BodyOf(bob)->matrix.GetTranslation();
        EXPECT_NEAR(1, p.DistanceToPoint(Vec3(0, 5, 0)), 0.02f) << n;
        lowest = std::fmin(lowest, p.y);
    }
    // The bob starts level with the pivot at y = 5, and the lowest point of its circle is 4.
    // Getting below 4.2 shows that it really swings and isn't merely held in place.
    EXPECT_LT(lowest, 4.2f);
}

TEST_F(JointTest, AFixedJointKeepsTheOffsetAndAloneHoldsToTheWorld)
{
    Floor();
    Pivot* base = Crate(Vec3(0, 3, 0));
    Pivot* top = Crate(Vec3(0.5f, 4, 0));
    // The first entity is the child and the second the parent. With no parent, as for the crate
    // below, the joint holds the child to the world.
    Joint::Fixed(0, 4, 0, top, base);
    Pivot* hung = Crate(Vec3(5, 3, 0));
    Joint::Fixed(5, 3, 0, hung);
    Steps(120);
    Vec3 lower = base->GetPosition(true);
    // The pair falls until the lower crate, of size 1, rests on the floor with its centre at half
    // its height.
    EXPECT_NEAR(0.5f, lower.y, 0.05f);
    ExpectVec3Near(lower + Vec3(0.5f, 1, 0), top->GetPosition(true), 0.05f);
    ExpectVec3Near(Vec3(5, 3, 0), hung->GetPosition(true), 0.02f);
}

TEST_F(JointTest, LimitsOfThirtyHoldAFallingBar)
{
    for (bool limited : {true, false})
    {
        SCOPED_TRACE(limited);
        // A bar reaching along +x from the hinge, which gravity turns downwards.
        Pivot* bar = Place(Shape::Box(0, 0, 0, 0, 0, 0, 2, 0.2f, 0.2f), Vec3(1, 5, 0), 1);
        Joint* hinge = Joint::Hinge(0, 5, 0, 0, 0, 1, bar);
        // Both runs set the limits and one enables them, so the second run shows that limits
        // merely set hold nothing. The bar falls from +x towards -y, a negative turn about +z,
        // hence -30 and not 30.
        hinge->SetLimits(-30, 30);
        if (limited) hinge->EnableLimits();
        Steps(90);
        if (limited)
            EXPECT_NEAR(-30, hinge->GetAngle(), 2);
        else
            EXPECT_LT(hinge->GetAngle(), -60);
        world->Clear();
    }
}

TEST_F(JointTest, AJointGoesWithItsReleaseOrWithEitherEntity)
{
    for (std::string gone : {"joint", "parent", "child"})
    {
        SCOPED_TRACE(gone);
        Pivot* door = Crate(Vec3(1, 5, 0));
        // A mass of 0 makes the body static in Bullet, so the frame stays put and carries the
        // door.
        Pivot* frame = Crate(Vec3(0, 5, 0), 0);
        Pivot* other = Crate(Vec3(3, 5, 0), 0);
        Joint* hinge = Joint::Hinge(0.5f, 5, 0, 0, 1, 0, door, frame);
        // A joint that has nothing to do with the door. It must be the one constraint left after
        // the hinge goes, whichever way that happens.
        Joint* stay = Joint::Ball(3, 5, 0, other);
        Watch<Joint> watched(hinge);
        Steps(10);
        EXPECT_NEAR(5, door->GetPosition(true).y, 0.02f);
        if (gone == "joint")
        {
            EXPECT_EQ(0, hinge->Release());
        }
        if (gone == "parent") frame->Release();
        if (gone == "child") door->Release();
        // Deleted, not merely released: a script's handle of it raises from now on.
        EXPECT_EQ(nullptr, watched.Get());
        ASSERT_EQ(1, simulation->GetLibraryWorld()->getNumConstraints());
        EXPECT_EQ(static_cast<BulletJoint*>(stay)->GetConstraint(), simulation->GetLibraryWorld()->getConstraint(0));
        // When the child is what went, door points to a deleted entity and must not be read. The
        // same holds for frame below in the parent's case.
        if (gone != "child")
        {
            EXPECT_TRUE(door->joints.empty());
            // Nothing holds the door any more.
            Steps(30);
            EXPECT_LT(door->GetPosition(true).y, 4.5f);
        }
        if (gone != "parent")
        {
            EXPECT_TRUE(frame->joints.empty());
        }
        world->Clear();
    }
}

TEST_F(JointTest, AJointWaitingForDeletionLosesItsConstraintWithItsEntity)
{
    Pivot* door = Crate(Vec3(1, 5, 0));
    Pivot* frame = Crate(Vec3(0, 5, 0), 0);
    Joint* hinge = Joint::Hinge(0.5f, 5, 0, 0, 1, 0, door, frame);
    Watch<Joint> watched(hinge);
    {
        // While this object lives, the released joint is kept waiting instead of being deleted, so
        // the watch still finds it. The end of the block lets the deletion happen.
        GCSuspension suspension;
        hinge->Release();
        // Deleted whatever its count: the joint it leaves is released already, and deleted only once.
        frame->Free();
        EXPECT_EQ(hinge, watched.Get());
        // The joint still exists here but is already cut off: its parent is cleared and its
        // constraint is out of the library's world, so no constraint is left referring to the body
        // of an entity that is gone.
        EXPECT_EQ(nullptr, hinge->parent);
        EXPECT_EQ(nullptr, static_cast<BulletJoint*>(hinge)->GetConstraint());
        EXPECT_EQ(0, simulation->GetLibraryWorld()->getNumConstraints());
    }
    EXPECT_EQ(nullptr, watched.Get());
    EXPECT_TRUE(door->joints.empty());
}

namespace {
// The hook receives nothing but the object, so the test passes it the joint to release and the
// entity through these, and reads the outcome from the last.
Joint* releasedbyhook = nullptr;
Entity* goingentity = nullptr;
bool tiedwhilegoing = false;
// Releases another joint, and tries to tie the entity that is going.
void ReleaseAnotherJoint(Object*)
{
    if (releasedbyhook != nullptr) releasedbyhook->Release();
    // Cleared so that a further call of the hook can't release the same joint twice.
    releasedbyhook = nullptr;
    tiedwhilegoing = Joint::Ball(0, 0, 0, goingentity) != nullptr;
}
}

TEST_F(JointTest, AJointThatGoesWithItsEntityMayTakeTheEntitysOtherJointsAlong)
{
    Pivot* a = Crate(Vec3(0, 5, 0));
    Joint* first = Joint::Ball(0, 6, 0, a);
    Joint* second = Joint::Ball(0, 4, 0, a);
    Joint* third = Joint::Fixed(0, 5, 0, a);
    Watch<Joint> watched[] = {first, second, third};
    // The last joint listed goes first and releases the one before it.
    third->AddHook(Object::DeleteHook, reinterpret_cast<HookFunction>(ReleaseAnotherJoint));
    releasedbyhook = second;
    goingentity = a;
    // Deleting the third joint releases the second while the entity is still working through its
    // joints. The list shrinks under that loop, so the loop can't rely on a position or pointer
    // taken before a deletion.
    a->Release();
    for (const Watch<Joint>& joint : watched) EXPECT_EQ(nullptr, joint.Get());
    EXPECT_EQ(0, simulation->GetLibraryWorld()->getNumConstraints());
    // An entity that is going gets no new joint.
    EXPECT_FALSE(tiedwhilegoing);
}

TEST_F(JointTest, AJointWithoutAChildOrItsBodyIsRefused)
{
    EXPECT_EQ(nullptr, Joint::Ball(0, 0, 0, nullptr));
    Pivot* alone = Crate(Vec3(0, 5, 0));
    // An entity can't be tied to itself. The refusal must also leave no entry in its list of
    // joints.
    EXPECT_EQ(nullptr, Joint::Hinge(0, 5, 0, 0, 1, 0, alone, alone));
    EXPECT_TRUE(alone->joints.empty());
    // A pivot created with no current world is the child without a body. The world is set again
    // before the joint is made, so the error comes from the pivot and not from a missing world.
    World::SetCurrent(nullptr);
    Pivot* loose = Pivot::Create();
    World::SetCurrent(world);
    EXPECT_ENGINE_ERROR(Joint::Ball(0, 0, 0, loose), "Joint error");
    loose->Release();
}

TEST_F(JointTest, AHingeToAWalkingCharacterFollowsIt)
{
    Floor();
    Pivot* character = Character(Vec3(0, 0, 0));
    Steps(2);
    // A lantern hanging beside the character, turning about its vertical axis.
    Pivot* lantern = Place(Shape::Box(0, 0, 0, 0, 0, 0, 0.2f, 0.2f, 0.2f), Vec3(0.6f, 1, 0), 0.1f);
    // The pivot lies on the character's vertical axis, 0.6 from the lantern, and the character
    // takes the parent's place.
    Joint::Hinge(0, 1, 0, 0, 1, 0, lantern, character);
    Walk(character, 2, 90);
    Vec3 feet = Feet(character);
    EXPECT_GT(feet.z, 2);
    Vec3 held = lantern->GetPosition(true);
    // Using the lantern's own height on both sides leaves the horizontal distance. The lantern may
    // swing round the axis, so its distance is checked and not its direction.
    EXPECT_NEAR(0.6f, (held - Vec3(feet.x, held.y, feet.z)).Length(), 0.1f);
    EXPECT_NEAR(1, held.y, 0.1f);
}

TEST_F(JointTest, DegenerateAxesGiveJointsThatStayFinite)
{
    // A pin of no length, and a ball whose pivot is the child's origin.
    Pivot* a = Crate(Vec3(0, 5, 0));
    Pivot* b = Crate(Vec3(3, 5, 0));
    // A pin of zero length has no direction, and dividing by its length would spread NaN into the
    // constraint and from there into the body's position.
    Joint* hinge = Joint::Hinge(0, 5, 0, 0, 0, 0, a);
    Joint* ball = Joint::Ball(3, 5, 0, b);
    // The child's centre lies on the pivot, so there is no direction from one to the other to
    // measure a limit against.
    ball->EnableLimits();
    Steps(30);
    for (Entity* e : {static_cast<Entity*>(a), static_cast<Entity*>(b)})
    {
        Vec3 p = e->GetPosition(true);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    EXPECT_TRUE(std::isfinite(hinge->GetAngle()));
    // Being finite isn't enough: the ball must also still hold its crate in place against gravity.
    ExpectVec3Near(Vec3(3, 5, 0), b->GetPosition(true), 0.02f);
}
