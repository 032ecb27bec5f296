// The terrain as navigation ground: each patch gathers its samples as a grid
// of triangles (the far edges at the last sample's height), the mesh covers
// the terrain to its edges, and edits of the heights rebuild what they touch
// through the world's navigation update.
#include <chrono>
#include <cmath>
#include <thread>

#include <DetourNavMesh.h>

#include "navigation/NavFixture.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainPatch.h"

namespace {
// The height of sample (x, z) in a terrain of the tests: varied, so that each
// vertex shows which sample it took.
float SampleHeight(int x, int z)
{
    return static_cast<float>((x * 7 + z * 13) % 100) / 100.0f;
}

// The corner of a gathered record, in world space.
Vec3 Corner(const NavGeom& geom, int triangle, int corner)
{
    float p[3];
    geom.GetCorner(triangle, corner, p);
    return Vec3(p[0], p[1], p[2]);
}

Vec3 Vertex(const NavGeom& geom, int number)
{
    const float* p = &geom.vertices[static_cast<size_t>(number) * 3];
    return Vec3(p[0], p[1], p[2]);
}
}

class NavTerrainTest : public NavWorldTest
{
protected:
    // A terrain of the world, every sample at the height of fill(x, z).
    template <class Fill>
    Terrain* MakeTerrain(int size, Fill fill)
    {
        Terrain* terrain = Terrain::Create(size);
        EXPECT_NE(nullptr, terrain);
        for (int z = 0; z < size; ++z)
            for (int x = 0; x < size; ++x) terrain->SetHeight(x, z, fill(x, z));
        terrain->UpdatePatchBounds(0, 0, size - 1, size - 1);
        return terrain;
    }

    // The least and greatest x and z of the polygon corners of every tile in the Detour mesh.
    AABB PolygonExtent() const
    {
        AABB extent;
        extent.min = Vec3(1e9f, 1e9f, 1e9f);
        extent.max = Vec3(-1e9f, -1e9f, -1e9f);
        const dtNavMesh* detour = mesh->GetDetourMesh();
        for (int index = 0; index < detour->getMaxTiles(); ++index)
        {
            const dtMeshTile* tile = detour->getTile(index);
            if (tile == nullptr || tile->header == nullptr) continue;
            for (int v = 0; v < tile->header->vertCount; ++v)
            {
                const float* p = &tile->verts[v * 3];
                extent.min = Vec3(std::min(extent.min.x, p[0]), std::min(extent.min.y, p[1]), std::min(extent.min.z, p[2]));
                extent.max = Vec3(std::max(extent.max.x, p[0]), std::max(extent.max.y, p[1]), std::max(extent.max.z, p[2]));
            }
        }
        return extent;
    }

    // Runs the world's navigation update as a game loop would, until nothing is left to do.
    void Settle()
    {
        while (!world->navigationqueue.Empty() || !mesh->rebuildlist.empty() || mesh->IsBuilding())
        {
            world->UpdateNavigation();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(NavTerrainTest, APatchGathersItsSamplesAsAGridOfTwoTrianglesASquare)
{
    // Two by two patches; sample i lies at (i - 64) times the scale.
    Terrain* terrain = MakeTerrain(128, SampleHeight);
    terrain->SetScale(2, 50, 3);
    const int side = Terrain::PatchSize + 1;

    struct VertexCase
    {
        const char* name;
        int gridx, gridz;  // the patch
        int i, j;          // the vertex along x and z within it
        int samplex, samplez;
    };
    const VertexCase cases[] = {
        {"the first corner", 1, 1, 0, 0, 64, 64},
        {"inside", 1, 1, 5, 9, 69, 73},
        {"on the far x edge: the last sample along x", 1, 1, 64, 10, 127, 74},
        {"on the far z edge: the last sample along z", 1, 1, 10, 64, 74, 127},
        {"the far corner: the last sample", 1, 1, 64, 64, 127, 127},
        {"an edge shared with the next patch: its first sample", 0, 0, 64, 64, 64, 64},
        {"the near corner of the terrain", 0, 0, 0, 0, 0, 0},
    };
    for (const VertexCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavGeom geom = NavGeom::FromTerrainPatch(terrain->GetPatch(c.gridx, c.gridz));
        ASSERT_EQ(static_cast<size_t>(4225 * 3), geom.vertices.size());
        ASSERT_EQ(8192, geom.CountTriangles());
        ExpectMat4Near(Mat4(), Mat4(geom.matrix));
        // The patch's own vertex (i, j), not the sample it reads.
        Vec3 expected(static_cast<float>(c.gridx * 64 + c.i - 64) * 2, SampleHeight(c.samplex, c.samplez) * 50,
                      static_cast<float>(c.gridz * 64 + c.j - 64) * 3);
        ExpectVec3Near(expected, Vertex(geom, c.i * side + c.j), 1e-3f);
    }

    // The first square's two triangles, then every triangle faces up and uses known vertices.
    NavGeom geom = NavGeom::FromTerrainPatch(terrain->GetPatch(0, 1));
    EXPECT_EQ((std::vector<int>{66, 65, 0, 66, 0, 1}), std::vector<int>(geom.indices.begin(), geom.indices.begin() + 6));
    for (int t = 0; t < geom.CountTriangles(); ++t)
    {
        Vec3 a = Corner(geom, t, 0);
        Vec3 b = Corner(geom, t, 1);
        Vec3 c = Corner(geom, t, 2);
        Vec3 normal = (c - b).Cross(a - b);
        ASSERT_GT(normal.y, 0) << "triangle " << t;
    }
}

TEST_F(NavTerrainTest, TheMeshCoversARaisedTerrainToItsFarEdges)
{
    // One patch from -32 to 32, all 10 units up.
    Terrain* terrain = MakeTerrain(64, [](int, int) { return 0.5f; });
    terrain->SetScale(1, 20, 1);
    ASSERT_TRUE(world->BuildNavMesh());

    // The agent keeps its radius (0.5) from every edge; the far edges are no cliffs down to 0.
    AABB extent = PolygonExtent();
    struct EdgeCase
    {
        const char* name;
        float reach;
    };
    const EdgeCase edges[] = {
        {"-x", -extent.min.x},
        {"+x", extent.max.x},
        {"-z", -extent.min.z},
        {"+z", extent.max.z},
    };
    for (const EdgeCase& e : edges)
    {
        SCOPED_TRACE(e.name);
        EXPECT_GT(e.reach, 31.2f);
        EXPECT_LE(e.reach, 31.5f);
    }
    EXPECT_NEAR(10, extent.min.y, 0.3f);
    EXPECT_NEAR(10, extent.max.y, 0.3f);

    // From near one corner to near the other, a unit above the ground.
    std::vector<Vec3> corners = Corners(Vec3(-30, 10, -25), Vec3(30, 10, 28));
    ASSERT_GE(corners.size(), 2u);
    ExpectVec3Near(Vec3(30, 11, 28), corners.back(), 0.3f);
}

TEST_F(NavTerrainTest, AnEditOfTheHeightsRebuildsThroughTheWorldsNavigationUpdate)
{
    Terrain* terrain = MakeTerrain(64, [](int, int) { return 0.0f; });
    terrain->SetScale(1, 20, 1);
    Settle();
    TerrainPatch* patch = terrain->GetPatch(0, 0);
    EXPECT_FALSE(patch->navigationtiles.empty()) << "the tiles that gathered the patch";
    EXPECT_FALSE(Corners(Vec3(-20, 0, 5), Vec3(20, 0, 5)).empty());

    // A ridge across the whole terrain, 10 units high: no way over it.
    for (int z = 0; z < 64; ++z)
        for (int x = 30; x < 34; ++x) terrain->SetHeight(x, z, 0.5f, true);
    EXPECT_TRUE(patch->innavigationqueue);
    Settle();
    EXPECT_TRUE(Corners(Vec3(-20, 0, 5), Vec3(20, 0, 5)).empty());

    // A pass through its -z end opens the way again, through the pass only.
    for (int z = 0; z < 8; ++z)
        for (int x = 30; x < 34; ++x) terrain->SetHeight(x, z, 0.0f, true);
    Settle();
    std::vector<Vec3> around = Corners(Vec3(-20, 0, 5), Vec3(20, 0, 5));
    ASSERT_GT(around.size(), 2u);
    for (size_t n = 0; n + 1 < around.size(); ++n)
        for (int step = 0; step <= 100; ++step)
        {
            Vec3 p = around[n] + (around[n + 1] - around[n]) * (step / 100.0f);
            if (p.x > -2 && p.x < 1)
            {
                EXPECT_LT(p.z, -24.5f) << "segment " << n << " at " << p.ToString();
            }
        }
}

TEST_F(NavTerrainTest, APatchOutOfNavigationModeGivesNoGround)
{
    Terrain* terrain = MakeTerrain(64, [](int, int) { return 0.0f; });
    terrain->GetPatch(0, 0)->SetNavigationMode(false);
    ASSERT_TRUE(world->BuildNavMesh());
    EXPECT_EQ(0, CountBuiltTiles());
}
