// Characters on a terrain: its height is the ground where it lies higher
// than what the sweep found, unless it is steeper than the character may
// climb; walking up gentle and steep terrain slopes.
#include <cmath>
#include <functional>

#include "math/Math.h"
#include "physics/CharacterFixture.h"
#include "physics/CharacterQueriesFake.h"
#include "terrain/Terrain.h"

// A terrain of 64 x 64 samples one unit apart (x and z from -32 to 31), up to 100 units high.
class CharacterTerrainTest : public CharacterWorldTest
{
protected:
    void SetUp() override
    {
        CharacterWorldTest::SetUp();
        terrain = Terrain::Create(Size);
        terrain->SetScale(1, 100, 1);
    }

    // Every sample's elevation from its world x and z.
    void Shape(const std::function<float(float x, float z)>& elevation)
    {
        for (int x = 0; x < Size; ++x)
            for (int z = 0; z < Size; ++z)
                terrain->SetElevation(x, z, elevation(x - Size / 2.0f, z - Size / 2.0f));
    }

    // A level stretch at Base up to z = 4, then a slope rising along +z.
    void Slope(float degrees)
    {
        float rise = std::tan(Math::Radians(degrees));
        Shape([rise](float, float z) { return Base + (z > 4 ? rise * (z - 4) : 0); });
    }

    static constexpr int Size = 64;
    static constexpr float Base = 10;
    Terrain* terrain = nullptr;
};

TEST_F(CharacterTerrainTest, TheTerrainIsTheGroundWithinTheProbesReach)
{
    Shape([](float, float) { return Base; });
    // The samples hold 16 bits of the height range.
    const float ground = terrain->GetElevation(0, 0);
    ASSERT_NEAR(Base, ground, 0.002f);
    Pivot* character = Character(Vec3(0, ground, 0));
    BulletCharacterController* controller = ControllerOf(character);
    controller->queries.reset(new FakeQueries);
    struct Case
    {
        float feet;  // relative to the terrain
        bool found;
        bool grounded;  // airborne cleared
        float after;    // the feet afterwards, relative to the terrain
    };
    const Case cases[] = {
        {-0.3f, true, true, 0},          // lifted onto it
        {0.05f, false, true, 0.05f},     // grounded, not moved
        {0.2f, false, false, 0.2f},      // out of reach
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.feet);
        controller->SetPosition(0, ground + c.feet, 0);
        controller->airborne = true;
        EXPECT_EQ(c.found, controller->FindGround());
        EXPECT_EQ(c.grounded, !controller->airborne);
        EXPECT_NEAR(ground + c.after, controller->matrix.t.y, 1e-4f);
        if (c.found) ExpectVec3Near(Vec3(), controller->groundvelocity);
    }
}

TEST_F(CharacterTerrainTest, ATerrainSteeperThanTheCharacterMayClimbIsNoGround)
{
    Pivot* character = Character(Vec3(0, 0, 0));
    BulletCharacterController* controller = ControllerOf(character);
    controller->queries.reset(new FakeQueries);
    // 45 is the steepest a character may climb: the rounded heights make it a
    // little more or less than that from one spot to the next.
    for (float degrees : {30.0f, 45.0f, 50.0f})
        for (float z : {8.0f, 10.5f, 12.25f})
        {
            SCOPED_TRACE(testing::Message() << degrees << " degrees at z " << z);
            Slope(degrees);
            float h = terrain->GetElevation(0.5f, z);
            controller->SetPosition(0.5f, h - 0.2f, z);
            controller->airborne = true;
            EXPECT_EQ(degrees <= 45, controller->FindGround());
            EXPECT_EQ(degrees <= 45, !controller->airborne);
        }
}

TEST_F(CharacterTerrainTest, AThirtyDegreeSlopeIsWalkedUpAndAFiftyDegreeOneRefused)
{
    for (float degrees : {30.0f, 50.0f})
    {
        SCOPED_TRACE(degrees);
        Slope(degrees);
        Pivot* character = Character(Vec3(0.5f, Base, 0));
        Walk(character, 3, 240);
        Vec3 feet = Feet(character);
        if (degrees < 45)
        {
            EXPECT_GT(feet.z, 10);
            EXPECT_GT(feet.y, Base + 3);
            EXPECT_NEAR(terrain->GetElevation(feet.x, feet.z), feet.y, 0.1f);
        }
        else
        {
            EXPECT_LT(feet.y, Base + 0.6f);
            EXPECT_LT(feet.z, 5);
            EXPECT_GE(feet.y, terrain->GetElevation(feet.x, feet.z) - 0.05f);
        }
        character->Release();
    }
}

TEST_F(CharacterTerrainTest, WithoutInputACharacterStaysWhereItStandsUpToTheSteepestSlope)
{
    struct Spot
    {
        float x, z;
    };
    // On a sample, and between samples, where the edges between the
    // terrain's triangles run under the character.
    const Spot spots[] = {{0, 8}, {0.25f, 10.5f}, {0.5f, 12.25f}};
    for (float degrees : {0.0f, 30.0f, 45.0f})
        for (const Spot& spot : spots)
        {
            SCOPED_TRACE(testing::Message() << degrees << " degrees at " << spot.x << ", " << spot.z);
            Slope(degrees);
            Vec3 placed(spot.x, terrain->GetElevation(spot.x, spot.z), spot.z);
            Pivot* character = Character(placed);
            Steps(120);
            ExpectVec3Near(placed, Feet(character), 1e-3f);
            EXPECT_TRUE(ControllerOf(character)->asleep);
            character->Release();
        }
}

TEST_F(CharacterTerrainTest, FromASlopeTooSteepACharacterSlidesStraightDownAndComesToRestAtItsFoot)
{
    Slope(50);
    const Vec3 placed(0.25f, terrain->GetElevation(0.25f, 10.5f), 10.5f);
    Pivot* character = Character(placed);
    Steps(300);
    Vec3 feet = Feet(character);
    EXPECT_TRUE(ControllerOf(character)->asleep);
    EXPECT_NEAR(Base, feet.y, 0.01f);
    EXPECT_NEAR(placed.x, feet.x, 1e-3f);
    // The slope's foot is at z = 4: the speed of the slide carries it a little way on.
    EXPECT_LT(feet.z, 4);
    EXPECT_GT(feet.z, 0);
}

TEST_F(CharacterTerrainTest, AContactWithTheTerrainMeetsItsSurfaceThere)
{
    Pivot* character = Character(Vec3(0, 0, 0));
    BulletCharacterController* controller = ControllerOf(character);
    FakeQueries* fake = new FakeQueries;
    controller->queries.reset(fake);
    // What the library's pair test answers where an edge between two
    // triangles runs under the rim of the feet: a normal out through the edge.
    const Vec3 sideways = Vec3(0.93f, 0.27f, -0.23f).Normalize();
    struct Case
    {
        float degrees;
        float push;  // along -z, down the slope
    };
    for (Case c : {Case{0, 0}, Case{45, 0}, Case{50, 0.05f * std::sin(Math::Radians(50))}})
    {
        SCOPED_TRACE(c.degrees);
        Slope(c.degrees);
        Vec3 feet(0.25f, terrain->GetElevation(0.25f, 10.5f), 10.5f);
        Vec3 rim = feet + Vec3(-0.38f, 0.03f, 0);
        controller->SetPosition(feet.x, feet.y, feet.z);
        fake->contacts[terrain->body.get()] = {{rim, sideways, 0.05f}};
        controller->nearby = {terrain};
        controller->ResolveContacts();
        ExpectVec3Near(feet + Vec3(0, 0, -c.push), controller->matrix.GetTranslation(), 1e-3f);
    }
}
