// The navigation mesh's set-up and its path queries over built tiles: open
// floors, walls with and without a gap, ramps around the maximum slope.
#include <Recast.h>

#include <algorithm>
#include <cmath>

#include "navigation/NavFixture.h"

namespace {
// Whether the segment a-b passes through the rectangle of x0..x1 and z0..z1 (seen from above).
bool CrossesRectangle(const Vec3& a, const Vec3& b, float x0, float x1, float z0, float z1)
{
    float enter = 0;
    float leave = 1;
    const float start[2] = {a.x, a.z};
    const float delta[2] = {b.x - a.x, b.z - a.z};
    const float low[2] = {x0, z0};
    const float high[2] = {x1, z1};
    for (int axis = 0; axis < 2; ++axis)
    {
        if (delta[axis] == 0)
        {
            if (start[axis] < low[axis] || start[axis] > high[axis]) return false;
            continue;
        }
        float t0 = (low[axis] - start[axis]) / delta[axis];
        float t1 = (high[axis] - start[axis]) / delta[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter < leave;
}

// The distance from p to the rectangle of x0..x1 and z0..z1, seen from above.
float DistanceToRectangle(const Vec3& p, float x0, float x1, float z0, float z1)
{
    float dx = std::max({x0 - p.x, 0.0f, p.x - x1});
    float dz = std::max({z0 - p.z, 0.0f, p.z - z1});
    return std::hypot(dx, dz);
}
}

TEST(NavMeshSetUp, AnySizeGivesTheSameGridAroundTheCentreAndTheBuildSettingsOfItsAgents)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    struct Case
    {
        const char* name;
        float size;
        Vec3 centre;
    };
    const Case cases[] = {
        {"a world's own size", 1024, Vec3()},
        {"a small size changes nothing", 10, Vec3()},
        {"a huge size changes nothing", 1e6f, Vec3()},
        {"a centre moves the cube", 1024, Vec3(100, -20, 7)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<NavMesh> mesh = Ref<NavMesh>::Adopt(
            NavMesh::Create(nullptr, c.size, c.size, c.size, c.centre.x, c.centre.y, c.centre.z, 0.5f, 1.8f, 0.5f));
        ExpectVec3Near(c.centre - 512, mesh->bounds.min);
        ExpectVec3Near(c.centre + 512, mesh->bounds.max);
        ExpectVec3Near(c.centre, mesh->bounds.center);

        // Tiles of 32 units from the cube's corner, x along columns and z along rows, the cube's full height.
        struct TileCase
        {
            int x, y;
        };
        for (TileCase t : {TileCase{0, 0}, TileCase{31, 31}, TileCase{5, 7}})
        {
            NavTile* tile = mesh->GetTile(t.x, t.y);
            ASSERT_NE(nullptr, tile);
            EXPECT_EQ(t.x, tile->tilex);
            EXPECT_EQ(t.y, tile->tiley);
            EXPECT_EQ(mesh.Get(), tile->owner);
            ExpectVec3Near(c.centre + Vec3(-512 + 32 * t.x, -512, -512 + 32 * t.y), tile->box.min, 1e-3f);
            ExpectVec3Near(c.centre + Vec3(-480 + 32 * t.x, 512, -480 + 32 * t.y), tile->box.max, 1e-3f);
        }
        EXPECT_EQ(nullptr, mesh->GetTile(32, 0));
        EXPECT_EQ(nullptr, mesh->GetTile(0, -1));
    }

    // The default agent (radius 0.5, height 1.8, climb 0.5) in cells of 0.25.
    Ref<NavMesh> mesh = Ref<NavMesh>::Adopt(NavMesh::Create(nullptr, 1, 1, 1, 0, 0, 0, 0.5f, 1.8f, 0.5f));
    const rcConfig& config = mesh->GetConfig();
    struct Setting
    {
        const char* name;
        double actual;
        double expected;
    };
    const Setting settings[] = {
        {"cs", config.cs, 0.25},
        {"ch", config.ch, 0.25},
        {"walkableSlopeAngle", config.walkableSlopeAngle, 45},
        {"walkableHeight", static_cast<double>(config.walkableHeight), 8},
        {"walkableClimb", static_cast<double>(config.walkableClimb), 2},
        {"walkableRadius", static_cast<double>(config.walkableRadius), 2},
        {"maxEdgeLen", static_cast<double>(config.maxEdgeLen), 48},
        {"maxSimplificationError", config.maxSimplificationError, 1.3},
        {"minRegionArea", static_cast<double>(config.minRegionArea), 64},
        {"mergeRegionArea", static_cast<double>(config.mergeRegionArea), 400},
        {"maxVertsPerPoly", static_cast<double>(config.maxVertsPerPoly), 6},
        {"tileSize", static_cast<double>(config.tileSize), 128},
        {"borderSize", static_cast<double>(config.borderSize), 3},
        {"width", static_cast<double>(config.width), 134},
        {"height", static_cast<double>(config.height), 134},
        {"detailSampleDist", config.detailSampleDist, 1.5},
        {"detailSampleMaxError", config.detailSampleMaxError, 0.25},
    };
    for (const Setting& s : settings) EXPECT_NEAR(s.expected, s.actual, 1e-6) << s.name;
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_EQ(0, config.bmin[axis]);
        EXPECT_EQ(0, config.bmax[axis]);
    }
}

TEST_F(NavWorldTest, TheWorldMakesAnUnbuiltMeshAndANewOneWithEachSize)
{
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(world, mesh->world);
    EXPECT_FLOAT_EQ(0.5f, mesh->agentradius);
    EXPECT_FLOAT_EQ(1.8f, mesh->agentheight);
    EXPECT_FLOAT_EQ(0.5f, mesh->agentclimb);
    EXPECT_EQ(0, CountBuiltTiles());

    Floor(20, 20);
    ASSERT_TRUE(world->BuildNavMesh());
    EXPECT_GT(CountBuiltTiles(), 0);
    world->SetSize(2048);
    mesh = static_cast<NavMesh*>(world->navmesh.Get());
    EXPECT_EQ(0, CountBuiltTiles());
    ExpectVec3Near(Vec3(-512, -512, -512), mesh->bounds.min);
}

TEST_F(NavWorldTest, PathsOnAnOpenFloor)
{
    // A floor of 24 x 24 inside one tile (x and z from 0 to 32): corridors across
    // tile borders may bend where the tiles' polygons meet.
    Floor(24, 24, 16, 16);
    EXPECT_TRUE(Corners(Vec3(10, 0, 10), Vec3(22, 0, 22)).empty()) << "no tile is built yet";
    ASSERT_TRUE(world->BuildNavMesh());

    struct Case
    {
        const char* name;
        Vec3 start;
        Vec3 goal;
        bool found;
        float goaly;  // of the last corner: a unit above the goal
    };
    const Case cases[] = {
        {"straight across the floor", Vec3(10, 0, 10), Vec3(22, 0, 22), true, 1},
        {"a goal 3 above the floor is within 2.01 heights", Vec3(10, 0, 10), Vec3(22, 3, 22), true, 4},
        {"a goal too high above the floor", Vec3(10, 0, 10), Vec3(22, 5, 22), false, 0},
        {"a goal below the floor's reach", Vec3(10, 0, 10), Vec3(22, -4.5f, 22), false, 0},
        {"a start far beside the floor", Vec3(1, 0, 16), Vec3(22, 0, 22), false, 0},
        {"a start just beside the walkable edge", Vec3(3.8f, 0, 16), Vec3(22, 0, 22), true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<NavPath> path(mesh->FindPath(c.start, c.goal));
        ASSERT_EQ(c.found, path != nullptr);
        if (!c.found) continue;
        // Nothing stands in the way: the start and the goal, each a unit above the floor.
        ASSERT_EQ(2u, path->points.size());
        EXPECT_NEAR(1, path->points[0].y, 0.3f);
        EXPECT_NEAR(c.goaly, path->points[1].y, 0.3f);
        ASSERT_NE(nullptr, path->surface);
        EXPECT_EQ(Surface::Lines, path->surface->primitivetype);
        EXPECT_EQ(2, path->surface->CountVertices());
    }
}

TEST_F(NavWorldTest, APathRoundsTheEndOfAWallAndFindsNoWayThroughAClosedOne)
{
    Floor(40, 40);
    // A wall across the floor along x from -20 to 14, leaving a gap of 6 at the +x end.
    Pivot* wall = Box(Vec3(-3, 1.5f, 0), Vec3(34, 3, 1));
    ASSERT_TRUE(world->BuildNavMesh());

    std::unique_ptr<NavPath> path(mesh->FindPath(Vec3(0, 0, -8), Vec3(0, 0, 8)));
    ASSERT_NE(nullptr, path);
    const std::vector<Vec3> points = path->points;
    ASSERT_GE(points.size(), 3u);
    // The inner corners round the wall's end, kept off it by the agent radius
    // (0.5) and no more than half a unit farther.
    for (size_t n = 1; n + 1 < points.size(); ++n)
    {
        EXPECT_GT(points[n].x, 14) << n;
        float distance = DistanceToRectangle(points[n], -20, 14, -0.5f, 0.5f);
        EXPECT_GE(distance, 0.5f - 0.1f) << n;
        EXPECT_LE(distance, 0.5f + 0.5f) << n;
    }
    for (size_t n = 0; n + 1 < points.size(); ++n)
        EXPECT_FALSE(CrossesRectangle(points[n], points[n + 1], -20, 14, -0.5f, 0.5f)) << "segment " << n;
    // Vertices 2k and 2k + 1 end segment k: every inner corner twice.
    EXPECT_EQ(static_cast<int>(2 * (points.size() - 1)), path->surface->CountVertices());
    for (int v = 0; v < path->surface->CountVertices(); ++v)
        ExpectVec3Near(points[(v + 1) / 2], path->surface->GetVertexPosition(v));

    // Closed: the way round is gone, though both sides stay walkable.
    wall->Release();
    path.reset();
    Box(Vec3(0, 1.5f, 0), Vec3(44, 3, 1));
    ASSERT_TRUE(world->BuildNavMesh());
    EXPECT_TRUE(Corners(Vec3(0, 0, -8), Vec3(0, 0, 8)).empty());
    EXPECT_FALSE(Corners(Vec3(-5, 0, -8), Vec3(5, 0, -4)).empty());
}

TEST_F(NavWorldTest, RampsUpToTheMaximumSlopeAreWalkable)
{
    struct Case
    {
        const char* name;
        float degrees;
        bool walkable;
    };
    const Case cases[] = {{"44.5 degrees", 44.5f, true}, {"45.5 degrees", 45.5f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A slab of 12 x 12 rising along x, tilted about z, its middle at the origin.
        Pivot* ramp = Box(Vec3(0, 0, 0), Vec3(12, 0.2f, 12), Vec3(0, 0, c.degrees));
        ASSERT_TRUE(world->BuildNavMesh());
        float rise = std::tan(c.degrees * 3.14159265f / 180);
        Vec3 low(-3, -3 * rise, 0);
        Vec3 high(3, 3 * rise, 0);
        std::vector<Vec3> corners = Corners(low, high);
        if (corners.empty()) corners = Corners(Vec3(low.x, -low.y, 0), Vec3(high.x, -high.y, 0));
        EXPECT_EQ(c.walkable, !corners.empty());
        ramp->Release();
    }
}

TEST(NavTileArea, TrianglesBelowTheMaximumSlopeAreWalkable)
{
    // Triangles rising along x by an angle: (0, 0, 0), (0, 0, 1), (cos, sin, 0) face up.
    auto rising = [](double degrees, bool flipped) {
        double radians = degrees * 3.14159265358979 / 180;
        std::vector<float> corners = {0, 0, 0, 0, 0, 1, static_cast<float>(std::cos(radians)),
                                      static_cast<float>(std::sin(radians)), 0};
        if (flipped) std::swap_ranges(corners.begin(), corners.begin() + 3, corners.begin() + 3);
        return corners;
    };
    struct Case
    {
        const char* name;
        std::vector<float> corners;
        unsigned char area;
    };
    const Case cases[] = {
        {"flat, facing up", rising(0, false), NavTile::WalkableArea},
        {"44.9 degrees", rising(44.9, false), NavTile::WalkableArea},
        {"exactly 45 degrees", {0, 0, 0, 0, 0, 1, 1, 1, 0}, RC_NULL_AREA},
        {"60 degrees", rising(60, false), RC_NULL_AREA},
        {"flat, facing down", rising(0, true), RC_NULL_AREA},
        {"no area", {0, 0, 0, 1, 0, 0, 2, 0, 0}, RC_NULL_AREA},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.area, NavTile::TriangleArea(&c.corners[0], &c.corners[3], &c.corners[6], NavMesh::MaxSlope))
            << c.name;
}

TEST_F(NavWorldTest, PathsAndAgentsLeftWhenTheMeshGoesAreDetached)
{
    Floor(20, 20);
    ASSERT_TRUE(world->BuildNavMesh());
    std::unique_ptr<NavPath> path(mesh->FindPath(Vec3(-5, 0, 0), Vec3(5, 0, 0)));
    std::unique_ptr<NavPath> other(mesh->FindPath(Vec3(-5, 0, 2), Vec3(5, 0, 2)));
    ASSERT_NE(nullptr, path);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(2, mesh->paths.Size());
    other.reset();
    EXPECT_EQ(1, mesh->paths.Size());
    EXPECT_EQ(path.get(), mesh->paths.Front());

    Agent agent(mesh, Vec3(0, 0, 0));
    world->SetSize(2048);  // the old mesh goes
    EXPECT_EQ(nullptr, path->owner);
    EXPECT_EQ(nullptr, agent.mesh);
    EXPECT_EQ(-1, agent.crowdindex);
    EXPECT_FALSE(agent.GoToPoint(1, 0, 1));
    agent.Stop();
    agent.SetPosition(1, 2, 3);
    ExpectVec3Near(Vec3(1, 2, 3), agent.position);
}
