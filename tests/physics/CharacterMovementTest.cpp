// The movement update and the ground picking of the Bullet character
// controller on answers the test chooses: speeds per update, air control,
// jumps, massless characters, sleeping, and which ground hit counts.
#include <cmath>
#include <string>

#include "math/Math.h"
#include "math/PickInfo.h"
#include "navigation/Agent.h"
#include "physics/CharacterFixture.h"
#include "physics/CharacterQueriesFake.h"

namespace {
float Across(const Vec3& v)
{
    return std::hypot(v.x, v.z);
}
}

// A character at the origin standing on a fake floor at y = 0.
class CharacterMovementTest : public CharacterWorldTest
{
protected:
    void SetUp() override
    {
        CharacterWorldTest::SetUp();
        floor = Floor();
        character = Character(Vec3(0, 0, 0));
        controller = ControllerOf(character);
        fake = new FakeQueries;
        controller->queries.reset(fake);
        fake->floor = BodyOf(floor);
    }

    Pivot* floor = nullptr;
    Pivot* character = nullptr;
    BulletCharacterController* controller = nullptr;
    FakeQueries* fake = nullptr;
};

TEST_F(CharacterMovementTest, HorizontalSpeedPerUpdate)
{
    struct Case
    {
        std::string name;
        Vec3 velocity;  // at the start
        float move;
        bool airborne;  // at the start, with no floor under the feet
        std::vector<float> speeds;  // after each update
    };
    const Case cases[] = {
        // Up to twice the acceleration in a step while the direction holds.
        {"speeds up", Vec3(), 3, false, {2, 3, 3}},
        // By the deceleration along the old direction.
        {"slows down", Vec3(0, 0, 2), 0, false, {1.5f, 1, 0.5f, 0}},
        // 0.05 of the input blended in, within a quarter of the acceleration.
        {"air control", Vec3(), 3, true, {0.15f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        controller->SetPosition(0, c.airborne ? 5.0f : 0.0f, 0);
        controller->velocity = c.velocity;
        controller->airborne = c.airborne;
        controller->asleep = false;
        fake->floor = c.airborne ? nullptr : BodyOf(floor);
        for (float speed : c.speeds)
        {
            controller->SetInput(0, c.move, 0, 0, false, 1, 0.5f, false);
            controller->Update();
            EXPECT_NEAR(speed, Across(controller->velocity), 1e-4f);
            EXPECT_NEAR(0, controller->velocity.x, 1e-4f);
            if (!c.airborne)
            {
                EXPECT_NEAR(0, controller->matrix.t.y, 1e-5f);
            }
        }
    }
}

TEST_F(CharacterMovementTest, AngleTurnsTheInput)
{
    // At 90 degrees a move heads along +x; a strafe at 0 along +x too.
    controller->SetInput(90, 3, 0, 0, false, 10, 0.5f, false);
    controller->Update();
    ExpectVec3Near(Vec3(3, 0, 0), controller->velocity, 1e-4f);
    controller->SetInput(0, 0, 2, 0, false, 10, 10, false);
    controller->Update();
    ExpectVec3Near(Vec3(2, 0, 0), controller->velocity, 1e-4f);
}

TEST_F(CharacterMovementTest, AJumpActsInOneUpdateAndTheProbeWaitsWhileRising)
{
    controller->SetInput(0, 0, 0, 6, false, 1, 0.5f, false);
    int sweeps = fake->sweeps;
    controller->Update();
    float rising = 6 - 10.0f / 60;
    EXPECT_NEAR(rising, controller->velocity.y, 1e-4f);
    EXPECT_NEAR(rising / 60, controller->matrix.t.y, 1e-5f);
    EXPECT_EQ(sweeps, fake->sweeps);
    EXPECT_TRUE(controller->airborne);
    EXPECT_EQ(0, controller->input.y);
    controller->Update();
    EXPECT_NEAR(rising - 10.0f / 60, controller->velocity.y, 1e-4f);
    // It comes down onto the floor and stands there.
    for (int n = 0; n < 200 && (controller->airborne || controller->velocity.y != 0); ++n) controller->Update();
    EXPECT_FALSE(controller->airborne);
    EXPECT_NEAR(0, controller->matrix.t.y, 1e-5f);
    EXPECT_EQ(0, controller->velocity.y);
}

TEST_F(CharacterMovementTest, LandingInTheFirstHalfStopsTheFall)
{
    controller->SetPosition(0, 0.05f, 0);
    controller->velocity = Vec3(0, -6, 0);
    controller->Update();
    EXPECT_NEAR(0, controller->matrix.t.y, 1e-5f);
    EXPECT_EQ(0, controller->velocity.y);
    EXPECT_FALSE(controller->airborne);
}

TEST_F(CharacterMovementTest, AMasslessCharacterNeverMovesNorPilesUpItsJump)
{
    character->SetMass(0);
    controller->SetInput(0, 3, 0, 6, false, 1, 0.5f, false);
    Vec3 start = controller->matrix.GetTranslation();
    controller->Update();
    controller->Update();
    controller->Update();
    ExpectVec3Near(start, controller->matrix.GetTranslation());
    ExpectVec3Near(start, controller->prevmatrix.GetTranslation());
    EXPECT_EQ(0, controller->input.y);
    EXPECT_NEAR(6, controller->velocity.y, 1e-5f);
    EXPECT_FALSE(controller->stale);
    // Forces do nothing to it either.
    character->AddForce(10, 0, 0);
    EXPECT_TRUE(std::isfinite(controller->velocity.x));
    EXPECT_EQ(0, controller->velocity.x);
}

TEST_F(CharacterMovementTest, AddForceDividesByTheMass)
{
    character->SetMass(2);
    character->AddForce(10, 0, 0);
    EXPECT_NEAR(5, controller->velocity.x, 1e-6f);
    controller->groundvelocity = controller->velocity;
    ExpectVec3Near(Vec3(), character->GetVelocity(), 1e-6f);
}

TEST_F(CharacterMovementTest, AtRestItSleepsButNotInsideATrigger)
{
    controller->Update();
    EXPECT_TRUE(controller->asleep);
    int laststep = controller->laststep;
    controller->SetPosition(1, 0, 0);
    controller->Update();
    EXPECT_EQ(laststep, controller->laststep);
    ExpectVec3Near(Vec3(1, 0, 0), controller->matrix.GetTranslation());

    Pivot* trigger = Place(Shape::Box(), Vec3(1, 0.5f, 0), 0);
    trigger->SetCollisionType(Collision::Trigger);
    fake->near.push_back(BodyOf(trigger));
    fake->overlapping.insert(BodyOf(trigger));
    controller->Wake();
    for (int n = 0; n < 5; ++n) controller->Update();
    EXPECT_FALSE(controller->asleep);
    EXPECT_TRUE(controller->touchingtrigger);
}

TEST_F(CharacterMovementTest, TheGroundIsTheHighestWalkableHitBelowTheStart)
{
    struct Hit
    {
        float y;      // relative to the start
        float slope;  // degrees; above 90 faces down
        bool body;
        float parameter;
    };
    struct Case
    {
        std::string name;
        float maxslope;
        std::vector<Hit> hits;
        int winner;  // index of the hit picked, -1 for none
        float y;     // of the pick, relative to the start
    };
    const Case cases[] = {
        {"the higher of two", 45.1f, {{-0.2f, 10, true, 0}, {-0.05f, 30, true, 0}}, 1, -0.05f},
        {"too steep", 45.1f, {{-0.1f, 50, true, 0}}, -1, 0},
        {"steep but allowed", 60, {{-0.1f, 50, true, 0}}, 0, -0.1f},
        {"exactly the steepest allowed", 45, {{-0.1f, 45, true, 0}}, 0, -0.1f},
        {"a wall", 89, {{-0.1f, 90, true, 0}}, -1, 0},
        {"a ceiling", 89, {{-0.1f, 120, true, 0}}, -1, 0},
        {"above the start", 45.1f, {{0.1f, 0, true, 0}, {-0.3f, 0, true, 0}}, 1, -0.3f},
        {"no engine body", 45.1f, {{-0.1f, 0, false, 0}}, -1, 0},
        // Moved by (end - start) * parameter: half of the way down 0.6.
        {"moved by its parameter", 45.1f, {{0, 0, true, 0.5f}}, 0, -0.3f},
    };
    Vec3 start(0, 0.5f, 0);
    Vec3 end(0, -0.1f, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        controller->maxslope = c.maxslope;
        controller->hitcount = 0;
        for (const Hit& hit : c.hits)
        {
            float a = Math::Radians(hit.slope);
            controller->hits[controller->hitcount++] = CharacterQueries::GroundHit{
                start + Vec3(0, hit.y, 0), Vec3(std::sin(a), std::cos(a), 0), hit.body ? BodyOf(floor) : nullptr,
                hit.parameter};
        }
        PickInfo pick;
        ASSERT_EQ(c.winner >= 0, controller->PickGroundHit(start, end, pick));
        if (c.winner < 0) continue;
        EXPECT_NEAR(start.y + c.y, pick.position.y, 1e-5f);
        EXPECT_EQ(floor, pick.entity);
        ExpectVec3Near(-controller->hits[c.winner].normal, pick.normal, 1e-5f);
    }
}

TEST_F(CharacterMovementTest, TheGroundProbeLiftsOntoStepsAndRecordsTheGround)
{
    // Ground 0.3 above the feet: within the step height, the feet go up onto it.
    fake->floory = 0.3f;
    int records = physics.driver->collisioncounts[0];
    EXPECT_TRUE(controller->FindGround());
    EXPECT_NEAR(0.3f, controller->matrix.t.y, 1e-6f);
    EXPECT_FALSE(controller->airborne);
    ASSERT_EQ(records + 1, physics.driver->collisioncounts[0]);
    const Collision& record = physics.driver->collisionlists[0][records];
    EXPECT_EQ(BodyOf(floor), record.body0);
    EXPECT_EQ(BodyOf(character), record.body1);
    // Ground within the probe below the feet: grounded, not moved.
    controller->airborne = true;
    fake->floory = 0.25f;
    EXPECT_FALSE(controller->FindGround());
    EXPECT_FALSE(controller->airborne);
    EXPECT_NEAR(0.3f, controller->matrix.t.y, 1e-6f);
    // Beyond the probe: nothing.
    controller->airborne = true;
    fake->floory = 0.1f;
    EXPECT_FALSE(controller->FindGround());
    EXPECT_TRUE(controller->airborne);
}

TEST_F(CharacterMovementTest, ADynamicGroundIsPressedByTheCharacter)
{
    Pivot* crate = Place(Shape::Box(), Vec3(0, -0.5f, 0), 3);
    crate->SetCollisionType(Collision::Scene);
    fake->floor = BodyOf(crate);
    controller->velocity = Vec3(0, -3, 0);
    EXPECT_TRUE(controller->FindGround());
    // -(pick normal) x (mass x vertical speed) x 20: down by 60.
    ExpectVec3Near(Vec3(0, -60, 0), BodyOf(crate)->force, 1e-4f);
    EXPECT_EQ(0, controller->velocity.y);
}

TEST_F(CharacterMovementTest, NavigatingHeadsForTheAgentAndTurnsFiveDegreesAStep)
{
    ASSERT_NE(nullptr, controller->agent);
    controller->navigating = true;
    controller->agent->position = Vec3(0.5f, 0, 0);
    controller->agent->target = Vec3(0.5f, 0, 0);
    controller->maxacceleration = 100;
    float before = controller->angle;
    controller->Update();
    // D.x = 30, reached within the acceleration.
    EXPECT_NEAR(30, controller->velocity.x, 1e-3f);
    EXPECT_NEAR(before + 5, controller->angle, 1e-4f);
}
