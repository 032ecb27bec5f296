// The five shared patch meshes: counts, the rows that pin their order, how
// vertices are shared, and the invariants every level keeps (the square
// covered exactly once, every triangle facing up, the same 65 points on every
// edge so that patches meet without cracks).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "core/Ref.h"
#include "graphics/Surface.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"
#include "terrain/TerrainPatchMeshes.h"

namespace {
class PatchMeshesTest : public testing::Test
{
protected:
    PatchMeshesTest()
    {
        Surface* raw[5];
        for (int level = 0; level < 5; ++level)
        {
            surfaces[level] = Ref<Surface>::Adopt(Surface::Create());
            raw[level] = surfaces[level];
        }
        BuildTerrainPatchMeshes(raw);
    }

    std::array<int, 3> Indices(int level, int triangle)
    {
        Surface* s = surfaces[level];
        return {s->GetTriangleVertex(triangle, 0), s->GetTriangleVertex(triangle, 1),
                s->GetTriangleVertex(triangle, 2)};
    }
    // The (x, z) of a triangle's corners in the order added.
    std::array<std::pair<int, int>, 3> Corners(int level, int triangle)
    {
        std::array<std::pair<int, int>, 3> corners;
        for (int c = 0; c < 3; ++c)
        {
            Vec3 p = surfaces[level]->GetVertexPosition(surfaces[level]->GetTriangleVertex(triangle, c));
            corners[c] = {static_cast<int>(p.x), static_cast<int>(p.z)};
        }
        return corners;
    }

    ScopedCurrent<CpuGraphicsDriver> graphics;
    Ref<Surface> surfaces[5];
};

using Corners3 = std::array<std::pair<int, int>, 3>;

struct TellingRow
{
    int level;
    int triangle;  // negative: counted from the end
    Corners3 corners;
    std::array<int, 3> indices;  // {-1, ...} when the row pins only the corners
};

const TellingRow TellingRows[] = {
    {0, 0, {{{0, 0}, {0, 1}, {1, 1}}}, {2, 1, 0}},
    {0, 1, {{{1, 1}, {1, 0}, {0, 0}}}, {0, 3, 2}},
    {0, 2, {{{1, 0}, {1, 1}, {2, 1}}}, {3, 0, 4}},
    {0, -1, {{{64, 64}, {64, 63}, {63, 63}}}, {4224, 4159, 4158}},
    {1, 0, {{{0, 63}, {1, 63}, {1, 61}}}, {2, 1, 0}},
    {1, 1, {{{1, 61}, {0, 62}, {0, 63}}}, {0, 3, 2}},
    {1, 2, {{{1, 61}, {0, 61}, {0, 62}}}, {5, 4, 3}},
    {2, 0, {{{64, 18}, {62, 18}, {64, 19}}}, {2, 1, 0}},
    {2, -1, {{{0, 62}, {0, 63}, {2, 62}}}, {2297, 2296, 2295}},
    {3, 0, {{{20, 4}, {21, 0}, {20, 0}}}, {2, 1, 0}},
    {3, -1, {{{60, 60}, {60, 52}, {52, 52}}}, {-1, 0, 0}},
    {4, 0, {{{8, 8}, {0, 0}, {0, 1}}}, {2, 1, 0}},
    {4, 1, {{{0, 0}, {8, 8}, {1, 0}}}, {1, 2, 3}},
    {4, 2, {{{1, 0}, {8, 8}, {2, 0}}}, {3, 2, 4}},
};

// Twice the signed area of the triangle on the x-z plane, positive when it faces +y.
long long TwiceUpArea(const Corners3& c)
{
    long long ax = c[1].first - c[0].first, az = c[1].second - c[0].second;
    long long bx = c[2].first - c[0].first, bz = c[2].second - c[0].second;
    // y of (q - p) x (w - p) on (x, y, z) vectors.
    return az * bx - ax * bz;
}

bool Inside(const Corners3& c, double x, double z)
{
    auto side = [&](int a, int b) {
        return (c[b].first - c[a].first) * (z - c[a].second) - (c[b].second - c[a].second) * (x - c[a].first);
    };
    double s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
    return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
}
}

TEST_F(PatchMeshesTest, CountsOfEveryLevel)
{
    struct Counts
    {
        int vertices, triangles, positions;
    };
    const Counts expected[5] = {{4225, 8192, 4225}, {1536, 2302, 1280}, {2298, 766, 512}, {588, 382, 320},
                                {272, 286, 272}};
    for (int level = 0; level < 5; ++level)
    {
        SCOPED_TRACE(level);
        Surface* s = surfaces[level];
        EXPECT_EQ(expected[level].vertices, s->CountVertices());
        EXPECT_EQ(expected[level].triangles, s->CountTriangles());
        std::set<std::pair<int, int>> positions;
        for (int v = 0; v < s->CountVertices(); ++v)
        {
            Vec3 p = s->GetVertexPosition(v);
            positions.insert({static_cast<int>(p.x), static_cast<int>(p.z)});
            ASSERT_EQ(0.0f, p.y);
            ASSERT_EQ(Vec3(0, 0, 0), s->GetVertexNormal(v));
            ASSERT_EQ(Vec4(1, 1, 1, 1), s->GetVertexColor(v));
        }
        EXPECT_EQ(expected[level].positions, static_cast<int>(positions.size()));
    }
}

TEST_F(PatchMeshesTest, TellingRowsPinTheOrder)
{
    for (const TellingRow& row : TellingRows)
    {
        int triangle = row.triangle >= 0 ? row.triangle : surfaces[row.level]->CountTriangles() + row.triangle;
        SCOPED_TRACE(testing::Message() << "level " << row.level << " triangle " << triangle);
        EXPECT_EQ(row.corners, Corners(row.level, triangle));
        if (row.indices[0] >= 0)
        {
            EXPECT_EQ(row.indices, Indices(row.level, triangle));
        }
    }
    // Level 2 shares no entry: triangle i is (3i + 2, 3i + 1, 3i).
    for (int t = 0; t < surfaces[2]->CountTriangles(); ++t)
        ASSERT_EQ((std::array<int, 3>{3 * t + 2, 3 * t + 1, 3 * t}), Indices(2, t)) << t;
}

TEST_F(PatchMeshesTest, EveryLevelCoversThePatchOnceFacingUp)
{
    for (int level = 0; level < 5; ++level)
    {
        SCOPED_TRACE(level);
        std::vector<Corners3> triangles;
        long long area = 0;
        for (int t = 0; t < surfaces[level]->CountTriangles(); ++t)
        {
            Corners3 c = Corners(level, t);
            long long twice = TwiceUpArea(c);
            ASSERT_GT(twice, 0) << "triangle " << t << " faces down or is degenerate";
            area += twice;
            triangles.push_back(c);
        }
        EXPECT_EQ(2 * 64 * 64, area);
        // Points off every grid line and diagonal fall in exactly one triangle.
        for (int i = 0; i < 64; ++i)
            for (int j = 0; j < 64; ++j)
            {
                double x = i + 0.3183, z = j + 0.6781;
                int holding = 0;
                for (const Corners3& c : triangles) holding += Inside(c, x, z);
                ASSERT_EQ(1, holding) << "at " << x << ", " << z;
            }
    }
}

TEST_F(PatchMeshesTest, EveryEdgeHoldsTheSame65Points)
{
    for (int level = 0; level < 5; ++level)
    {
        SCOPED_TRACE(level);
        std::set<std::pair<int, int>> border;
        Surface* s = surfaces[level];
        for (int v = 0; v < s->CountVertices(); ++v)
        {
            Vec3 p = s->GetVertexPosition(v);
            int x = static_cast<int>(p.x), z = static_cast<int>(p.z);
            if (x == 0 || z == 0 || x == 64 || z == 64) border.insert({x, z});
        }
        EXPECT_EQ(256u, border.size());
    }
}

TEST_F(PatchMeshesTest, Level1CornerRingPointHasAnEntryPerPiece)
{
    // The grid and the bottom strip keep an entry each for (1, 1); the left strip two, its last
    // connecting triangle's and its last fan's.
    int entries = 0;
    for (int v = 0; v < surfaces[1]->CountVertices(); ++v)
        entries += surfaces[1]->GetVertexPosition(v) == Vec3(1, 0, 1);
    EXPECT_EQ(4, entries);
    // Levels 0 and 4 have one entry per position.
    for (int level : {0, 4})
    {
        std::set<std::pair<float, float>> seen;
        for (int v = 0; v < surfaces[level]->CountVertices(); ++v)
        {
            Vec3 p = surfaces[level]->GetVertexPosition(v);
            EXPECT_TRUE(seen.insert({p.x, p.z}).second) << "level " << level << " vertex " << v;
        }
    }
}
