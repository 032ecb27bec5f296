// Characters walking over a built navigation mesh: to a point around a
// wall, past each other, and after an entity that moves.
#include <cmath>

#include "navigation/Agent.h"
#include "physics/CharacterFixture.h"

namespace {
int followclock = 0;
int FollowClock()
{
    return followclock;
}

float Across(const Vec3& a, const Vec3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}
}

// A floor of 24 x 24 in one tile of the mesh (x and z from 4 to 28), built.
class CharacterNavigationTest : public CharacterWorldTest
{
protected:
    void SetUp() override
    {
        CharacterWorldTest::SetUp();
        Navigable(Block(Vec3(16, -0.5f, 16), Vec3(24, 1, 24)));
    }

    Pivot* Navigable(Pivot* pivot)
    {
        pivot->SetNavigationMode(true);
        return pivot;
    }

    void Build() { ASSERT_TRUE(world->BuildNavMesh()); }
};

TEST_F(CharacterNavigationTest, ACharacterWalksAroundAWallToItsPoint)
{
    Navigable(Block(Vec3(16, 1, 16), Vec3(12, 2, 0.5f)));
    Build();
    Pivot* character = Character(Vec3(16, 0, 10));
    Steps(2);
    ASSERT_TRUE(character->GoToPoint(16, 0, 22, 3, 8));
    BulletCharacterController* controller = ControllerOf(character);
    EXPECT_TRUE(controller->navigating);
    // The same point again plans nothing.
    EXPECT_TRUE(character->GoToPoint(16.05f, 0, 22, 3, 8));
    ExpectVec3Near(Vec3(16, 0, 22), controller->destination);
    for (int n = 0; n < 900 && Across(Feet(character), Vec3(16, 0, 22)) > 0.3f; ++n) Steps(1);
    EXPECT_LT(Across(Feet(character), Vec3(16, 0, 22)), 0.3f);
    EXPECT_NEAR(0, Feet(character).y, 0.05f);
}

TEST_F(CharacterNavigationTest, TwoCharactersCrossingKeepApart)
{
    Build();
    Pivot* a = Character(Vec3(10, 0, 16));
    Pivot* b = Character(Vec3(22, 0, 16.2f));
    Steps(2);
    ASSERT_TRUE(a->GoToPoint(22, 0, 16, 2, 8));
    ASSERT_TRUE(b->GoToPoint(10, 0, 16, 2, 8));
    float closest = 100;
    for (int n = 0; n < 600; ++n)
    {
        Steps(1);
        closest = std::fmin(closest, Across(Feet(a), Feet(b)));
    }
    EXPECT_GT(closest, 0.7f);
    EXPECT_LT(Across(Feet(a), Vec3(22, 0, 16)), 0.5f);
    EXPECT_LT(Across(Feet(b), Vec3(10, 0, 16)), 0.5f);
}

TEST_F(CharacterNavigationTest, AFollowerLooksAgainEverySecondOrSoAndOnlyForAMove)
{
    Build();
    Pivot* target = Pivot::Create();
    target->SetPosition(20, 0, 20);
    Pivot* character = Character(Vec3(10, 0, 10));
    BulletCharacterController* controller = ControllerOf(character);
    controller->clock = FollowClock;
    followclock = 0;
    Steps(1);
    ASSERT_TRUE(character->Follow(target, 1, 1));
    EXPECT_FALSE(character->Follow(target, 1, 1));
    EXPECT_EQ(controller, target->followers.Front());
    ExpectVec3Near(Vec3(20, 0, 20), controller->destination);

    struct Step
    {
        float move;   // of the target along x
        int clock;    // milliseconds
        float destination;  // x of the destination afterwards
    };
    const Step steps[] = {
        {2, 700, 20},     // not yet a second since the last look
        {0, 1001, 22},    // looked: moved 2, re-targeted
        {1, 2301, 22},    // looked: moved 1 since, kept
        {1, 2301 + 749, 22},  // moved 2 since, but the next look is 750 to 1250 ms after the last
        {0, 2301 + 1252, 24},
    };
    float x = 20;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.clock);
        x += step.move;
        target->SetPosition(x, 0, 20);
        followclock = step.clock;
        Steps(1);
        EXPECT_FLOAT_EQ(step.destination, controller->destination.x);
        EXPECT_TRUE(controller->navigating);
    }
    // Walking to a point ends the following.
    EXPECT_TRUE(character->GoToPoint(12, 0, 12));
    EXPECT_EQ(nullptr, controller->followtarget);
    EXPECT_TRUE(target->followers.Empty());
    target->Release();
    EXPECT_TRUE(controller->navigating);
}

TEST_F(CharacterNavigationTest, APointOffTheMeshPutsTheCharacterToSleep)
{
    Build();
    Pivot* character = Character(Vec3(10, 0, 10));
    BulletCharacterController* controller = ControllerOf(character);
    ASSERT_NE(nullptr, controller->agent);
    EXPECT_FALSE(character->GoToPoint(200, 0, 200));
    EXPECT_FALSE(controller->navigating);
    EXPECT_TRUE(controller->asleep);
    EXPECT_EQ(nullptr, controller->agent);
    controller->Wake();
    EXPECT_NE(nullptr, controller->agent);
}
