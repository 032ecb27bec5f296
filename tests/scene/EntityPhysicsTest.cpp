// An entity's physics as the body receives it: forces and velocities turned
// global, point forces, steering towards a place or a rotation, the physics
// mode, and the placement between two steps. The test driver's bodies keep
// what they are given.
#include "scene/EntitySpace.h"
#include "scene/SceneFixture.h"

namespace {
// The cast is unchecked: it relies on the test driver having made the body. For an entity without
// a body it gives null, which must not be dereferenced.
TestPhysicsBody* BodyOf(Entity* entity)
{
    return static_cast<TestPhysicsBody*>(entity->body.get());
}
}

// One force is applied twice, once given in the entity's space and once converted to global
// beforehand. Position, rotation, scale and an off-centre mass are all set, so that a step missing
// from one route makes the results differ.
TEST_F(SceneTest, AForceAtAPointGivesTheTorqueAboutTheCentreOfMassInEitherSpace)
{
    Pivot* local = Pivot::Create();
    Pivot* global = Pivot::Create();
    for (Pivot* pivot : {local, global})
    {
        pivot->SetPosition(1, 2, 3);
        pivot->SetRotation(0, 90, 0);
        pivot->SetScale(2);
        BodyOf(pivot)->centerofmass = Vec3(0.5f, 0, 0);
    }
    Vec3 force(0, 0, 4);
    Vec3 point(1, 0, 0);
    local->AddPointForce(force, point, false);
    global->AddPointForce(EntitySpace::Vector(force, global, nullptr), EntitySpace::Point(point, global, nullptr));
    ExpectVec3Near(BodyOf(global)->force, BodyOf(local)->force, SceneTolerance);
    ExpectVec3Near(BodyOf(global)->torque, BodyOf(local)->torque, SceneTolerance);

    // Globally: the lever from the centre of mass (carried by the body's matrix) to the point, in degrees.
    Pivot* plain = Pivot::Create();
    BodyOf(plain)->centerofmass = Vec3(0, 1, 0);
    // The lever is (1, 1, 0) - (0, 1, 0) = (1, 0, 0). Its cross product with the force (0, 0, 1)
    // is (0, -1, 0), and times 180/pi that gives -57.29578 about y.
    plain->AddPointForce(Vec3(0, 0, 1), Vec3(1, 1, 0));
    ExpectVec3Near(Vec3(0, 0, 1), BodyOf(plain)->force);
    ExpectVec3Near(Vec3(0, -57.29578f, 0), BodyOf(plain)->torque, 1e-3f);
}

TEST_F(SceneTest, VectorsGivenOrAskedForInTheEntitysSpaceAreTurned)
{
    Pivot* pivot = Pivot::Create();
    pivot->SetRotation(0, 90, 0);
    // The expected axis is computed and not written out, so the test does not depend on which way
    // a positive turn goes.
    Vec3 xaxis = EntitySpace::Vector(Vec3(1, 0, 0), pivot, nullptr);
    pivot->AddForce(1, 0, 0, false);
    pivot->SetVelocity(Vec3(1, 0, 0), false);
    pivot->SetOmega(Vec3(1, 0, 0), false);
    pivot->AddTorque(Vec3(1, 0, 0), false);
    ExpectVec3Near(xaxis, BodyOf(pivot)->force);
    ExpectVec3Near(xaxis, BodyOf(pivot)->velocity);
    ExpectVec3Near(xaxis, BodyOf(pivot)->omega);
    ExpectVec3Near(xaxis, BodyOf(pivot)->torque);
    // Asking in the entity's space undoes the turn made when the value was set; without the
    // argument the global vector comes back.
    ExpectVec3Near(Vec3(1, 0, 0), pivot->GetVelocity(false), SceneTolerance);
    ExpectVec3Near(Vec3(1, 0, 0), pivot->GetOmega(false), SceneTolerance);
    ExpectVec3Near(xaxis, pivot->GetVelocity(), SceneTolerance);

    // A point's velocity: the body's plus the turn about its origin.
    BodyOf(pivot)->velocity = Vec3(1, 0, 0);
    BodyOf(pivot)->omega = Vec3(0, 2, 0);
    // With the origin at zero the lever is the point itself: (0, 2, 0) x (1, 0, 0) = (0, 0, -2),
    // added to the velocity (1, 0, 0). The turn is used as it stands, without a conversion from
    // degrees.
    BodyOf(pivot)->matrix.t = Vec4(0, 0, 0, 1);
    ExpectVec3Near(Vec3(1, 0, -2), pivot->GetPointVelocity(1, 0, 0));
}

TEST_F(SceneTest, SteeringSetsTheVelocityAndTorqueForOneStep)
{
    Pivot* pivot = Pivot::Create();
    pivot->SetMass(2);
    // A distance of 1 times 60 gives 60, and the mass of 2 has no part in it. Without the last
    // argument the result is half of that, 30.
    pivot->PhysicsSetPosition(1, 0, 0, 1);
    ExpectVec3Near(Vec3(60, 0, 0), BodyOf(pivot)->velocity);
    pivot->PhysicsSetPosition(1, 0, 0);
    ExpectVec3Near(Vec3(30, 0, 0), BodyOf(pivot)->velocity);

    // A quarter turn about y in half a step's time is 180 degrees per unit of time, times mass and 60.
    BodyOf(pivot)->omega = Vec3(1, 1, 1);
    // 90 degrees / 0.5 = 180, times mass 2 and 60 is 21600, hence the wide tolerance. The old
    // omega is cleared so that it does not add to the torque.
    pivot->PhysicsSetRotation(Quat(90, Vec3(0, 1, 0)), 0.5f);
    ExpectVec3Near(Vec3(0, 180 * 2 * 60, 0), BodyOf(pivot)->torque, 0.5f);
    ExpectVec3Near(Vec3(), BodyOf(pivot)->omega);
}

TEST_F(SceneTest, AverageOmegaOfTwoOrientations)
{
    struct Case
    {
        const char* name;
        Quat q0;
        Quat q1;
        double time;
        Vec3 omega;
    };
    // Negating a quaternion keeps its orientation, so the sign must not matter. Taken literally,
    // the way from (0, 0, 0, -1) to this turn is 270 degrees, or 540 per unit of time, where the
    // shorter way gives 180.
    Quat turned(90, Vec3(0, 1, 0));
    const Case cases[] = {
        {"equal", turned, turned, 1, Vec3()},
        {"q and -q are one orientation", turned, Quat(-turned.x, -turned.y, -turned.z, -turned.w), 1, Vec3()},
        {"a quarter turn in half the time", Quat(), turned, 0.5, Vec3(0, 180, 0)},
        {"the shorter way from -q", Quat(0, 0, 0, -1), turned, 0.5, Vec3(0, 180, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectVec3Near(c.omega, Entity::CalcAverageOmega(c.q0, c.q1, c.time), 1e-3f);
    }
}

TEST_F(SceneTest, PhysicsModesMoveTheMassAndRefuseOtherValues)
{
    Pivot* pivot = Pivot::Create();
    pivot->SetMass(3);
    // The body's mass drops to 0 while the entity keeps the 3, and going back to rigid-body mode
    // restores the body's mass from there.
    pivot->SetPhysicsMode(Entity::CharacterPhysics);
    EXPECT_EQ(0, BodyOf(pivot)->mass);
    EXPECT_EQ(3, pivot->GetMass());
    pivot->SetPhysicsMode(Entity::RigidBodyPhysics);
    EXPECT_EQ(3, BodyOf(pivot)->mass);
    EXPECT_ENGINE_ERROR(pivot->SetPhysicsMode(7), "Invalid physics mode.");
    EXPECT_EQ(7, pivot->GetPhysicsMode());

    // Outside rigid-body mode forces do not reach the body, nor does its velocity come back.
    BodyOf(pivot)->velocity = Vec3(1, 2, 3);
    pivot->SetPhysicsMode(0);
    pivot->AddForce(1, 1, 1);
    ExpectVec3Near(Vec3(), BodyOf(pivot)->force);
    ExpectVec3Near(Vec3(), pivot->GetVelocity());
}

TEST_F(SceneTest, AnEntityWithoutABodyKeepsItsMassAndReadsZeros)
{
    // Whether an entity gets a body is decided at its creation by the current world. The world is
    // put back right after, so just this pivot goes without.
    World::SetCurrent(nullptr);
    Pivot* loose = Pivot::Create();
    World::SetCurrent(world);
    ASSERT_EQ(nullptr, loose->body);
    // The mass is stored in the entity and survives without a body; the force and velocity below
    // have nowhere to go and are dropped.
    loose->SetMass(4);
    loose->AddForce(1, 2, 3);
    loose->SetVelocity(Vec3(1, 2, 3));
    EXPECT_EQ(4, loose->GetMass());
    ExpectVec3Near(Vec3(), loose->GetVelocity());
    ExpectVec3Near(Vec3(), loose->GetOmega());
    ExpectVec3Near(Vec3(), loose->GetPointVelocity(1, 1, 1));
    EXPECT_FALSE(loose->GetGravityMode());
    EXPECT_FALSE(loose->GetSweptCollisionMode());
    EXPECT_FALSE(loose->Active());
    loose->Release();
}

TEST_F(SceneTest, InterpolationPlacesTheEntityBetweenItsBodysStatesWithoutTellingTheBody)
{
    Pivot* pivot = Pivot::Create();
    pivot->SetScale(2);
    TestPhysicsBody* body = BodyOf(pivot);
    // The previous state is the origin unturned, the current one (10, 0, 0) turned by 90 degrees.
    // At 0.25 that makes x = 2.5 and a quarter of the way along the slerp.
    body->prevmatrix.SetTranslation(0, 0, 0);
    body->matrix.SetRotation(Quat(90, Vec3(0, 1, 0)));
    body->matrix.t = Vec4(10, 0, 0, 1);
    body->prevrotation = Quat();
    body->rotation = Quat(90, Vec3(0, 1, 0));
    // Setting up the pivot may already have updated the body, so the checks compare with this
    // count and not with 0.
    int updates = body->matrixupdates;

    pivot->Interpolate(0.25);
    ExpectVec3Near(Vec3(2.5f, 0, 0), pivot->GetPosition(true), SceneTolerance);
    ExpectSameRotation(Quat().Slerp(Quat(90, Vec3(0, 1, 0)), 0.25f), pivot->GetQuaternion(true), 1e-4f);
    // The scale has to come from the entity, as neither body matrix was given one.
    ExpectVec3Near(Vec3(2, 2, 2), pivot->GetScale(true), SceneTolerance);
    // Passing the in-between placement on to the body would overwrite the state that the
    // interpolation reads from.
    EXPECT_EQ(updates, body->matrixupdates);
    // Moving the entity itself still moves the body.
    pivot->SetPosition(1, 1, 1);
    EXPECT_EQ(updates + 1, body->matrixupdates);
}
