// Characters on real Bullet, end to end: falling and landing, walking and
// stopping, steps, walls and ramps, and characters meeting each other.
#include <cmath>
#include <functional>
#include <string>

#include "math/Math.h"
#include "physics/CharacterFixture.h"

TEST_F(CharacterWorldTest, ADropOfTwoUnitsLandsWithinFortyFiveUpdates)
{
    Floor();
    Pivot* character = Character(Vec3(0, 2, 0));
    Steps(1);
    EXPECT_TRUE(character->GetAirborne());
    Steps(44);
    EXPECT_FALSE(character->GetAirborne());
    EXPECT_NEAR(0, Feet(character).y, 0.01f);
    EXPECT_NEAR(0, character->GetVelocity().y, 1e-4f);
    // Standing, the entity is placed where the feet are.
    Steps(1);
    EXPECT_NEAR(0, character->GetPosition(true).y, 0.01f);
}

TEST_F(CharacterWorldTest, WalkingReachesItsSpeedAndStopsAtRest)
{
    Floor();
    Pivot* character = Character(Vec3(0, 0, 0));
    Steps(5);
    Walk(character, 3, 60);
    EXPECT_NEAR(3, character->GetVelocity().z, 0.01f);
    EXPECT_NEAR(0, character->GetVelocity().x, 0.01f);
    float travelled = Feet(character).z;
    EXPECT_GT(travelled, 2.7f);
    EXPECT_NEAR(0, Feet(character).y, 0.01f);
    // No input: it slows by 0.5 a step, then falls asleep where it stands.
    Walk(character, 0, 30);
    EXPECT_NEAR(0, character->GetVelocity().Length(), 1e-4f);
    EXPECT_TRUE(ControllerOf(character)->asleep);
    Vec3 rest = Feet(character);
    Steps(10);
    ExpectVec3Near(rest, Feet(character));
}

TEST_F(CharacterWorldTest, AStepOfPointFourIsClimbedAndOneOfPointSevenStops)
{
    struct Case
    {
        float height;
        bool climbed;
    };
    for (Case c : {Case{0.4f, true}, Case{0.7f, false}})
    {
        SCOPED_TRACE(c.height);
        Floor();
        // The step's face at z = 2.
        Block(Vec3(0, c.height / 2, 4), Vec3(4, c.height, 4));
        Pivot* character = Character(Vec3(0, 0, 0));
        Walk(character, 3, 120);
        Vec3 feet = Feet(character);
        if (c.climbed)
        {
            EXPECT_NEAR(c.height, feet.y, 0.02f);
            EXPECT_GT(feet.z, 3.0f);
        }
        else
        {
            EXPECT_NEAR(0, feet.y, 0.02f);
            EXPECT_NEAR(2 - 0.4f, feet.z, 0.06f);
        }
        world->Clear();
    }
}

TEST_F(CharacterWorldTest, AWallStopsTheCharacter)
{
    Floor();
    Block(Vec3(0, 2, 3.5f), Vec3(6, 4, 1));
    Pivot* character = Character(Vec3(0, 0, 0));
    Walk(character, 3, 120);
    EXPECT_NEAR(3 - 0.4f, Feet(character).z, 0.06f);
    EXPECT_NEAR(0, Feet(character).x, 0.01f);
    EXPECT_NEAR(0, Feet(character).y, 0.01f);
}

TEST_F(CharacterWorldTest, ARampOfThirtyDegreesIsClimbedAndOneOfFiftyRefused)
{
    struct Case
    {
        float degrees;
        bool climbed;
    };
    for (Case c : {Case{30, true}, Case{50, false}})
    {
        SCOPED_TRACE(c.degrees);
        Floor();
        // A slab turned about x, its top rising along +z from z = 1 at the floor.
        float length = 8;
        float thick = 1;
        float a = Math::Radians(c.degrees);
        Vec3 up(0, std::cos(a), -std::sin(a));       // the top face's normal
        Vec3 along(0, std::sin(a), std::cos(a));    // up the slope
        Vec3 centre = Vec3(0, 0, 1) + along * (length / 2) - up * (thick / 2);
        Block(centre, Vec3(4, thick, length), Vec3(-c.degrees, 0, 0));
        Pivot* character = Character(Vec3(0, 0, -1));
        Walk(character, 3, 150);
        Vec3 feet = Feet(character);
        if (c.climbed)
        {
            EXPECT_GT(feet.y, 1.5f);
            EXPECT_NEAR(std::tan(a) * (feet.z - 1), feet.y, 0.3f);
        }
        else
            EXPECT_LT(feet.y, 0.5f);
        world->Clear();
    }
}

TEST_F(CharacterWorldTest, TurningScalingOrRebuildingAWalkingCharacterLeavesItsWalkAlone)
{
    // Between two steps the entity stands where the world's interpolation put
    // it, part of a step behind the feet: none of these may put the feet there.
    struct Case
    {
        std::string name;
        std::function<void(Entity*)> action;
    };
    // The first walks as the others must.
    const Case cases[] = {
        {"left alone", [](Entity*) {}},
        {"SetRotation", [](Entity* e) { e->SetRotation(0, 30, 0); }},
        {"SetRotation global", [](Entity* e) { e->SetRotation(0, 30, 0, true); }},
        {"SetScale", [](Entity* e) { e->SetScale(1.5f); }},
        {"Turn", [](Entity* e) { e->Turn(0, 1, 0); }},
        {"SetQuaternion", [](Entity* e) { e->SetQuaternion(Quat(Vec3(0, 30, 0))); }},
        {"SetQuaternion global", [](Entity* e) { e->SetQuaternion(Quat(Vec3(0, 30, 0)), true); }},
        {"AlignToVector", [](Entity* e) { e->AlignToVector(1, 0, 1); }},
        {"UpdateMatrix", [](Entity* e) { e->UpdateMatrix(); }},
        {"LockMatrix and UnlockMatrix", [](Entity* e) { e->LockMatrix(); e->UnlockMatrix(); }},
        {"an animation frame", [](Entity* e) { e->SetAnimationFrame(0); }},
    };
    Floor();
    float alone = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pivot* character = Character(Vec3(0, 0, 0));
        Steps(1);
        for (int n = 0; n < 60; ++n)
        {
            character->SetInput(0, 3);
            Steps(1);
            c.action(character);
        }
        Vec3 feet = Feet(character);
        if (c.name == "left alone") alone = feet.z;
        EXPECT_GT(alone, 2.5f);
        EXPECT_NEAR(alone, feet.z, 1e-4f);
        EXPECT_NEAR(0, feet.x, 1e-4f);
        character->Release();
    }
}

TEST_F(CharacterWorldTest, EveryPlacingOperationPutsTheFeetThereWithoutInterpolating)
{
    // Each puts a character whose feet are at (0, 0, 1) at spot.
    const Vec3 spot(4, 1, 4);
    struct Case
    {
        std::string name;
        std::function<void(Entity*)> action;
    };
    const Case cases[] = {
        {"SetPosition", [](Entity* e) { e->SetPosition(4, 1, 4); }},
        {"SetPosition while locked",
         [](Entity* e) {
             e->LockMatrix();
             e->SetPosition(4, 1, 4);
             e->UnlockMatrix();
         }},
        {"Translate", [](Entity* e) { e->Translate(4, 1, 3); }},
        {"Move", [](Entity* e) { e->Move(4, 1, 3, true); }},
        {"SetMatrix",
         [](Entity* e) {
             Mat4 m;
             m.SetTRS(Vec3(4, 1, 4), Quat(), Vec3(1, 1, 1));
             e->SetMatrix(m);
         }},
    };
    Floor();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pivot* character = Character(Vec3(0, 0, 1));
        Steps(1);
        // Where the entity stands now and where the feet are agree.
        ExpectVec3Near(Vec3(0, 0, 1), character->GetPosition(true), 1e-4f);
        c.action(character);
        BulletCharacterController* controller = ControllerOf(character);
        ExpectVec3Near(spot, controller->matrix.GetTranslation(), 1e-5f);
        ExpectVec3Near(spot, controller->prevmatrix.GetTranslation(), 1e-5f);
        // The next placement of the entity is there, not back where it was.
        Steps(1);
        EXPECT_NEAR(spot.x, character->GetPosition(true).x, 1e-4f);
        EXPECT_NEAR(spot.z, character->GetPosition(true).z, 1e-4f);
        character->Release();
    }
}

TEST_F(CharacterWorldTest, ItsVelocityInItsOwnSpaceIsAlongWhereItFaces)
{
    Floor();
    Pivot* character = Character(Vec3(0, 0, 0));
    // Facing and walking along +x.
    Walk(character, 3, 60, 90);
    ExpectVec3Near(Vec3(3, 0, 0), character->GetVelocity(true), 0.01f);
    ExpectVec3Near(Vec3(0, 0, 3), character->GetVelocity(false), 0.01f);
    // Relative to the ground under the feet.
    BulletCharacterController* controller = ControllerOf(character);
    controller->groundvelocity = Vec3(1, 0, 0);
    ExpectVec3Near(Vec3(2, 0, 0), character->GetVelocity(true), 0.01f);
    ExpectVec3Near(Vec3(0, 0, 2), character->GetVelocity(false), 0.01f);
}
