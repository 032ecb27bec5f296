// Heights of a terrain: writing samples, the deferred box updates, elevation,
// normals and slopes, the raw height file, the patches of a sample, picks on
// the live samples and a body resting on them.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "fixtures/HeightFileWriter.h"
#include "math/PickInfo.h"
#include "physics/Shape.h"
#include "physics/bullet/BulletSimulation.h"
#include "scene/Pivot.h"
#include "support/TestSupport.h"
#include "terrain/TerrainFixture.h"

namespace {
const float NaN = std::numeric_limits<float>::quiet_NaN();

// A copy, so that a later comparison is not made against the live array itself.
std::vector<unsigned short> AllSamples(Terrain* terrain)
{
    unsigned short* samples = terrain->GetSamples();
    return std::vector<unsigned short>(samples, samples + terrain->GetSize() * terrain->GetSize());
}

float TopOf(TerrainPatch* patch)
{
    return patch->GetAABB(Entity::LocalAABB).max.y;
}

// The body test hands this to the simulation as its clock, so the time between two updates is what
// the test adds and not what the machine took.
int testtime = 0;
int TestClock()
{
    return testtime;
}
}

// Heights from 0 to 1 are stored as height * 65535 in 16 bits, clamped to the range and rounded to
// the nearest step.
TEST_F(TerrainTest, SetHeightClampsRoundsAndIgnoresOutside)
{
    Terrain* terrain = Make(64);
    struct Case
    {
        float height;
        unsigned short stored;
    };
    // 0.5 * 65535 is 32767.5 and goes up to 32768; 0.25 gives 16383.75 and so 16384, where cutting
    // off would store 16383. NaN compares false with everything, so a clamp has to take care that
    // it ends as 0.
    const Case cases[] = {{1.5f, 65535}, {-0.2f, 0}, {0.5f, 32768}, {1, 65535}, {0.25f, 16384}, {NaN, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        // Each case starts from 49151, so the two that expect 0 can't pass on a sample nobody
        // wrote.
        terrain->SetHeight(10, 20, 0.75f);
        terrain->SetHeight(10, 20, c.height);
        EXPECT_EQ(c.stored, Sample(terrain, 10, 20));
        EXPECT_FLOAT_EQ(c.stored / 65535.0f, terrain->GetHeight(10, 20));
    }

    // An elevation is divided by the vertical scale to get the height. Before SetScale, 50 is past
    // the top and clamps; at a scale of 200 it is 50 / 200 = 0.25, stored as 16384.
    terrain->SetElevation(5, 5, 50);
    EXPECT_EQ(65535, Sample(terrain, 5, 5));
    terrain->SetScale(1, 200, 1);
    terrain->SetElevation(5, 5, 50);
    EXPECT_EQ(16384, Sample(terrain, 5, 5));

    std::vector<unsigned short> before = AllSamples(terrain);
    // Rows are 64 samples long, so an unchecked (64, 0) would land on index 64, which is the
    // sample (0, 1). x has to be checked by itself, not through the index.
    for (auto [x, z] : {std::pair{-1, 0}, {64, 0}, {0, 64}, {0, -1}, {64, 64}})
    {
        EXPECT_EQ(0.0f, terrain->GetHeight(x, z));
        terrain->SetHeight(x, z, 1, true);
        terrain->SetHeight(x, z, 1, false);
    }
    EXPECT_EQ(before, AllSamples(terrain));
}

TEST_F(TerrainTest, EditsWithoutUpdateWaitForUpdatePatchBounds)
{
    Terrain* terrain = Make(256);
    EXPECT_TRUE(terrain->normalsdirty);
    EXPECT_FALSE(terrain->boundsdirty);
    // A new terrain still has patch boxes to compute although its own flag is clear. The full
    // update settles them, so that the flags seen later come from the edits.
    EXPECT_TRUE(terrain->GetPatch(2, 2)->boundsdirty);
    terrain->UpdatePatchBounds(0, 0, 255, 255);
    EXPECT_FALSE(terrain->GetPatch(2, 2)->boundsdirty);
    // Cleared by hand, so that the next check shows SetHeight raising it.
    terrain->normalsdirty = false;

    // A corner sample belongs to four patches; their boxes wait.
    terrain->SetHeight(64, 64, 1);
    EXPECT_TRUE(terrain->normalsdirty);
    EXPECT_TRUE(terrain->boundsdirty);
    // Patches are 64 samples wide and share their border samples: patch (0, 0) reaches up to
    // sample 64, where patch (1, 1) starts.
    for (auto [x, z] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}})
    {
        EXPECT_TRUE(terrain->GetPatch(x, z)->boundsdirty);
        EXPECT_EQ(0.0f, TopOf(terrain->GetPatch(x, z)));
    }
    EXPECT_FALSE(terrain->GetPatch(2, 1)->boundsdirty);

    // A rectangle of one sample is enough to refresh all four patches that share it.
    terrain->UpdatePatchBounds(64, 64, 64, 64);
    EXPECT_FALSE(terrain->boundsdirty);
    for (auto [x, z] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}})
    {
        EXPECT_FALSE(terrain->GetPatch(x, z)->boundsdirty);
        EXPECT_EQ(1.0f, TopOf(terrain->GetPatch(x, z)));
    }
    EXPECT_EQ(0.0f, TopOf(terrain->GetPatch(2, 1)));

    // With update the boxes follow at once and nothing waits.
    terrain->SetHeight(200, 10, 0.5f, true);
    EXPECT_FALSE(terrain->boundsdirty);
    EXPECT_FALSE(terrain->GetPatch(3, 0)->boundsdirty);
    // 0.5 is stored as 32768, which reads as about 0.500008; rounding to three decimals takes that
    // difference out.
    EXPECT_EQ(0.5f, std::round(TopOf(terrain->GetPatch(3, 0)) * 1000) / 1000);

    // A rectangle reaching outside the terrain updates what lies inside.
    terrain->SetHeight(255, 255, 1);
    terrain->UpdatePatchBounds(250, 250, 900, 900);
    EXPECT_EQ(1.0f, TopOf(terrain->GetPatch(3, 3)));
}

TEST_F(TerrainTest, GetPatchesAtBoundariesAndOutside)
{
    Terrain* terrain = Make(256);
    struct Case
    {
        int x, z;
        std::vector<std::pair<int, int>> patches;
    };
    // The patch that starts at or before the sample comes first, then the diagonal neighbour, the
    // one at x - 1 and the one at z - 1, where they exist. In (64, 10) x is a multiple of 64, so
    // patch (0, 0) is added; 63 is not. Negative coordinates must be refused before the division,
    // since -1 / 64 is 0 in C++.
    const Case cases[] = {
        {64, 64, {{1, 1}, {0, 0}, {0, 1}, {1, 0}}},
        {64, 10, {{1, 0}, {0, 0}}},
        {10, 64, {{0, 1}, {0, 0}}},
        {0, 0, {{0, 0}}},
        {63, 63, {{0, 0}}},
        {255, 128, {{3, 2}, {3, 1}}},
        {256, 0, {}},
        {0, 256, {}},
        {-1, 0, {}},
        {0, -1, {}},
        {-64, -64, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        TerrainPatch* found[4] = {};
        int count = terrain->GetPatchesAt(c.x, c.z, found);
        // ASSERT, because the loop below reads c.patches up to count.
        ASSERT_EQ(static_cast<int>(c.patches.size()), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(terrain->GetPatch(c.patches[i].first, c.patches[i].second), found[i]) << i;
    }
}

TEST_F(TerrainTest, ElevationAtHorizontalScales)
{
    Terrain* terrain = Make(64);
    // With 64 samples the world origin falls on sample (32, 32), so this single peak stands at x =
    // 0, z = 0.
    terrain->SetHeight(32, 32, 1);
    struct Case
    {
        Vec3 scale;
        float x, z;
        float elevation;
    };
    // World distances are divided by the scale first: at x scale 2, x = 1 is half a sample off and
    // gives 300 * 0.5 = 150. The blend is bilinear: (0.5, 0.5) gives 300 * 0.5 * 0.5 = 75, which
    // two flat triangles would not. x = 40 is sample 72, outside, hence 0. 1e30 does not fit an
    // int, so the range has to be checked before any conversion.
    const Case cases[] = {
        {Vec3(1, 300, 1), 0, 0, 300},  {Vec3(1, 300, 1), 0.5f, 0, 150}, {Vec3(1, 300, 1), 1, 0, 0},
        {Vec3(1, 300, 1), 0, -0.25f, 225}, {Vec3(1, 300, 1), 0.5f, 0.5f, 75},
        {Vec3(2, 300, 2), 0, 0, 300},  {Vec3(2, 300, 2), 1, 0, 150},   {Vec3(2, 300, 2), 2, 0, 0},
        {Vec3(2, 300, 2), -1, 0, 150}, {Vec3(2, 300, 4), 0, 2, 150},   {Vec3(1, 300, 1), 40, 0, 0},
        {Vec3(1, 300, 1), 1e30f, -1e30f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale.Debug() << " at " << c.x << ", " << c.z);
        terrain->SetScale(c.scale.x, c.scale.y, c.scale.z);
        EXPECT_NEAR(c.elevation, terrain->GetElevation(c.x, c.z), 1e-3);
    }
}

TEST_F(TerrainTest, SampleNormalsAndSlopes)
{
    Terrain* terrain = Make(64);
    EXPECT_EQ(Vec3(0, 1, 0), terrain->GetSampleNormal(20, 20));
    EXPECT_NEAR(0, terrain->GetSlope(0, 0), 1e-4);

    // A ramp rising along +x tilts the normals towards -x; a steeper one further.
    float previous = 0;
    // The steepest ramp ends at 63 * 0.01 = 0.63, so no sample is clamped and the ramps stay
    // straight.
    for (float rise : {0.002f, 0.005f, 0.01f})
    {
        for (int x = 0; x < 64; ++x)
            for (int z = 0; z < 64; ++z) terrain->SetHeight(x, z, x * rise);
        Vec3 normal = terrain->GetSampleNormal(30, 30);
        EXPECT_LT(normal.x, 0);
        EXPECT_EQ(0.0f, normal.z);
        EXPECT_NEAR(1.0f, normal.Length(), 1e-5);
        // World (-2.5, -1.5) lies between samples, at (29.5, 30.5). On an even ramp the normals
        // around it agree, so the blend has to match the one at (30, 30).
        Vec3 blended = terrain->GetNormal(-2.5f, -1.5f);
        EXPECT_NEAR(normal.x, blended.x, 1e-5);
        float slope = terrain->GetSlope(-2.5f, -1.5f);
        EXPECT_GT(slope, previous);
        previous = slope;
    }

    // Outside counts as 0: a raised plateau's border normals lean outward.
    for (int x = 0; x < 64; ++x)
        for (int z = 0; z < 64; ++z) terrain->SetHeight(x, z, 1);
    EXPECT_LT(terrain->GetSampleNormal(0, 30).x, 0);
    EXPECT_GT(terrain->GetSampleNormal(63, 30).x, 0);
    EXPECT_GT(terrain->GetSampleNormal(30, 63).z, 0);
    EXPECT_EQ(Vec3(0, 1, 0), terrain->GetSampleNormal(30, 30));
    // A terrain without height is level.
    terrain->SetScale(1, 0, 1);
    // This border sample leaned outward before; a vertical scale of 0 takes the drop away, so the
    // scale has to enter the normal.
    EXPECT_EQ(Vec3(0, 1, 0), terrain->GetSampleNormal(0, 30));
}

TEST_F(TerrainTest, LoadHeightmapReadsEveryWidthAndRefusesTheRest)
{
    Terrain* terrain = Make(64);
    TempDir folder;
    auto ramp = [](int x, int z) { return static_cast<double>((x + z) % 256); };
    // Runs from 0 at the first sample to 1 at the last, so exchanged coordinates show up in the
    // value.
    auto shares = [](int x, int z) { return (x + 64 * z) / 4095.0; };
    struct Case
    {
        std::string bytes;
        // With 0 the bytes per sample are worked out from the size of the file.
        int width;          // what LoadHeightmap is told
        // A one-byte file stores byte / 255 * 1000 * heightscale: 255 gives 1000 at 1, 51 gives
        // 400 at 2, and 255 at 65.535 just fills the range.
        float heightscale;
        bool loads;
        int x, z;           // a sample to look at
        unsigned short expected;
    };
    // Two-byte samples are stored as they are; a three-byte 128 becomes 128 * 257 = 32896. Four
    // and twelve bytes hold shares of the full range: 65535 / 4095 is 16.004, stored as 16. Values
    // outside are clamped and NaN becomes 0. The size must be exactly 4096 times the width, so one
    // byte more or less is refused, and a width of 5 is refused even when the size fits it.
    const Case cases[] = {
        {WriteHeightFile(64, 1, ramp), 0, 1, true, 63, 0, 247},
        {WriteHeightFile(64, 1, [](int, int) { return 255.0; }), 0, 1, true, 7, 7, 1000},
        {WriteHeightFile(64, 1, [](int, int) { return 255.0; }), 1, 65.535f, true, 7, 7, 65535},
        {WriteHeightFile(64, 1, [](int, int) { return 255.0; }), 1, 1000, true, 7, 7, 65535},
        {WriteHeightFile(64, 1, [](int, int) { return 51.0; }), 1, 2, true, 7, 7, 400},
        {WriteHeightFile(64, 2, [](int x, int z) { return x * 1000.0 + z; }), 0, 1, true, 60, 3, 60003},
        {WriteHeightFile(64, 2, [](int x, int z) { return x * 1000.0 + z; }), 2, 1, true, 1, 63, 1063},
        {WriteHeightFile(64, 3, [](int, int) { return 128.0; }), 0, 1, true, 5, 9, 32896},
        {WriteHeightFile(64, 4, shares), 0, 1, true, 63, 63, 65535},
        {WriteHeightFile(64, 4, shares), 4, 1, true, 1, 0, 16},
        {WriteHeightFile(64, 12, shares), 0, 1, true, 0, 1, 1024},
        {WriteHeightFile(64, 4, [](int x, int) { return x == 0 ? 1.5 : x == 1 ? -1.0 : x == 2 ? NAN : 1e30; }), 0, 1,
         true, 0, 0, 65535},
        {WriteHeightFile(64, 4, [](int x, int) { return x == 1 ? -1.0 : 0.5; }), 0, 1, true, 1, 0, 0},
        {WriteHeightFile(64, 4, [](int x, int) { return x == 2 ? NAN : 0.5; }), 0, 1, true, 2, 0, 0},
        {WriteHeightFile(64, 4, [](int x, int) { return x == 3 ? 1e30 : 0.5; }), 0, 1, true, 3, 0, 65535},
        {WriteHeightFile(64, 1, [](int x, int) { return x == 3 ? 255 : 0; }), 1, -3, true, 3, 0, 0},
        // Refused: the samples stay as they were.
        {std::string(5000, 'x'), 0, 1, false, 0, 0, 0},
        {WriteHeightFile(64, 2, ramp), 1, 1, false, 0, 0, 0},
        {WriteHeightFile(64, 2, ramp) + "x", 2, 1, false, 0, 0, 0},
        {WriteHeightFile(64, 2, ramp).substr(1), 0, 1, false, 0, 0, 0},
        {WriteHeightFile(64, 5, ramp), 5, 1, false, 0, 0, 0},
        {WriteHeightFile(64, 5, ramp), 0, 1, false, 0, 0, 0},
        {WriteHeightFile(64, 2, ramp), -2, 1, false, 0, 0, 0},
        {"", 0, 1, false, 0, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << n << " width " << c.width);
        std::string name = "heights" + std::to_string(n++) + ".raw";
        folder.Write(name, c.bytes);
        // No case expects 4242, so a sample the load skipped is noticed.
        for (int x = 0; x < 64; ++x)
            for (int z = 0; z < 64; ++z) terrain->GetSamples()[z * 64 + x] = 4242;
        std::vector<unsigned short> before = AllSamples(terrain);
        // Cleared in each round, so that a raised flag comes from this load.
        terrain->normalsdirty = false;
        ASSERT_EQ(c.loads, terrain->LoadHeightmap(folder / name, c.heightscale, c.width));
        if (!c.loads)
        {
            EXPECT_EQ(before, AllSamples(terrain));
            EXPECT_FALSE(terrain->normalsdirty);
            continue;
        }
        EXPECT_EQ(c.expected, Sample(terrain, c.x, c.z));
        EXPECT_TRUE(terrain->normalsdirty);
    }
    EXPECT_FALSE(terrain->LoadHeightmap(folder / "missing.raw"));

    // A load brings every patch box up to date at once.
    folder.Write("top.raw", WriteHeightFile(64, 2, [](int x, int z) { return x == 40 && z == 2 ? 65535.0 : 0.0; }));
    ASSERT_TRUE(terrain->LoadHeightmap(folder / "top.raw"));
    EXPECT_EQ(1.0f, TopOf(terrain->GetPatch(0, 0)));
    EXPECT_FALSE(terrain->GetPatch(0, 0)->boundsdirty);
}

TEST_F(TerrainTest, PicksSeeTheLiveSamples)
{
    Terrain* terrain = Make(64);
    // The raised block stands at 0.5 * 20 = 10. Its samples 8 to 16 lie at world -24 to -16, so
    // the picks at -20 meet its middle, sample 12.
    terrain->SetScale(1, 20, 1);
    // Heights written without update: the picks read the samples themselves.
    for (int x = 8; x <= 16; ++x)
        for (int z = 8; z <= 16; ++z) terrain->SetHeight(x, z, 0.5f);

    PickInfo pick;
    ASSERT_TRUE(world->Pick(Vec3(-20, 50, -20), Vec3(-20, -50, -20), pick, 0, true));
    EXPECT_NEAR(10, pick.position.y, 1e-3);
    EXPECT_EQ(terrain, pick.entity);
    EXPECT_EQ(nullptr, pick.surface);
    EXPECT_NEAR(1, pick.normal.y, 1e-4);

    // The terrain is picked with a plain segment, whatever radius the pick has.
    PickInfo wide;
    ASSERT_TRUE(terrain->Pick(Vec3(-10, 50, -20), Vec3(-10, -50, -20), wide, 5, true));
    EXPECT_NEAR(0, wide.position.y, 1e-3);
    PickInfo fast;
    EXPECT_TRUE(terrain->Pick(Vec3(-20, 50, -20), Vec3(-20, -50, -20), fast, 0, false));
    // The segment ends at 11, one unit above the block.
    EXPECT_FALSE(world->Pick(Vec3(-20, 50, -20), Vec3(-20, 11, -20), pick, 0, true));

    // An entity below the ground: a pick that takes the first hit stops at it
    // (the octree comes first); the closest one finds the ground above it.
    Pivot* below = Pivot::Create();
    below->SetPickMode(Entity::SpherePick);
    below->SetPosition(-20, -5, -20);
    PickInfo first;
    ASSERT_TRUE(world->Pick(Vec3(-20, 50, -20), Vec3(-20, -50, -20), first, 0, false));
    EXPECT_EQ(below, first.entity);
    PickInfo nearest;
    ASSERT_TRUE(world->Pick(Vec3(-20, 50, -20), Vec3(-20, -50, -20), nearest, 0, true));
    EXPECT_EQ(terrain, nearest.entity);
    EXPECT_NEAR(10, nearest.position.y, 1e-3);

    // Moved terrains pick where they stand.
    terrain->SetPosition(100, 0, 0);
    PickInfo moved;
    // 80 - 100 is -20 in the terrain's own space, the same spot of the block as before, while the
    // position comes back in world space.
    ASSERT_TRUE(terrain->Pick(Vec3(80, 50, -20), Vec3(80, -50, -20), moved, 0, true));
    EXPECT_NEAR(10, moved.position.y, 1e-3);
    EXPECT_NEAR(80, moved.position.x, 1e-3);
}

TEST_F(TerrainTest, ABodyComesToRestOnTheSamples)
{
    Terrain* terrain = Make(64);
    terrain->SetScale(1, 10, 1);
    // Two flat levels, at 0.5 * 10 = 5 and 0.2 * 10 = 2. The bodies at x = -10 and x = 10 fall on
    // samples 22 and 42, well away from the step at 32.
    for (int x = 0; x < 64; ++x)
        for (int z = 0; z < 64; ++z) terrain->SetHeight(x, z, x < 32 ? 0.5f : 0.2f);

    // The fixture's Bullet driver decides the type of the simulation; static_cast does not check
    // it.
    auto simulation = static_cast<BulletSimulation*>(world->simulation.get());
    simulation->clock = TestClock;
    testtime = 1000;
    // Runs once before the bodies exist, so that each update in the loop finds the clock 17
    // further on.
    simulation->Update();
    Pivot* box = Pivot::Create();
    box->SetShape(Shape::Box());
    // Gives up the test's reference; the one the pivot holds keeps the shape.
    box->GetShape()->Release();
    box->SetPosition(-10, 8, 3);
    box->SetMass(1);
    Pivot* other = Pivot::Create();
    other->SetShape(Shape::Box());
    other->GetShape()->Release();
    other->SetPosition(10, 8, 3);
    other->SetMass(1);
    for (int step = 0; step < 180; ++step)
    {
        testtime += 17;
        simulation->Update();
    }
    // The centre rests half a box above the ground: 5 + 0.5 here, 2 + 0.5 for the other. An
    // unchanged x means the body did not slide.
    EXPECT_NEAR(5.5f, box->GetPosition(true).y, 0.05f);
    EXPECT_NEAR(-10, box->GetPosition(true).x, 0.05f);
    EXPECT_NEAR(2.5f, other->GetPosition(true).y, 0.05f);
    EXPECT_NEAR(terrain->GetElevation(10, 3) + 0.5f, other->GetPosition(true).y, 0.05f);
}
