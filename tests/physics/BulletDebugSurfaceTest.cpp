// The debug surfaces of shapes: how one face is drawn into the triangle and
// line surfaces, what each kind of part draws, and when there is nothing to draw with.
#include <algorithm>
#include <functional>

#include "physics/BulletFixture.h"
#include "physics/ShapeSurfaces.h"
#include "physics/bullet/BulletDebugPolygon.h"
#include "support/CpuGraphicsDriver.h"

namespace {
// Checks the geometry that Bullet shapes produce for debug drawing, using a CPU graphics driver so
// that vertices and indices can be read back. The first test calls AddDebugPolygon directly and
// pins down its index order. The others build whole shapes and read them through GetSurface, which
// keeps its result between calls, so they also check when that result is reused and when it is
// rebuilt. Indices copies a surface's index list into a vector for comparison.
std::vector<int> Indices(Surface* surface)
{
    std::vector<int> indices;
    for (int i = 0; i < surface->CountIndices(); ++i) indices.push_back(surface->GetIndice(i));
    return indices;
}
}

class DebugSurfaceTest : public testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the graphics driver is there
    // before the physics driver and outlasts it.
    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<BulletPhysicsDriver> physics;
};

TEST_F(DebugSurfaceTest, AFaceFansIntoTrianglesAndOutlinesIntoLinesAfterWhatIsThere)
{
    // Each surface already holds one vertex, so the new corners start at 1. Indices counted from 0
    // instead of from the existing vertices would show up.
    Ref<Surface> triangles = MakeSurface({Vec3(9, 9, 9)}, {});
    Ref<Surface> lines = MakeSurface({Vec3(9, 9, 9)}, {}, Surface::Lines);
    const Vec3 quad[4] = {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 1), Vec3(1, 0, 0)};
    AddDebugPolygon(triangles, lines, quad, 4);
    ASSERT_EQ(5, triangles->CountVertices());
    ASSERT_EQ(5, lines->CountVertices());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 1, 3, 4}), Indices(triangles));
    // Each corner from the second on is joined to the one before it, and the last edge closes the
    // outline from corner 4 back to 1.
    EXPECT_EQ((std::vector<int>{2, 1, 3, 2, 4, 3, 4, 1}), Indices(lines));
    for (int v = 1; v < 5; ++v)
    {
        ExpectVec3Near(quad[v - 1], triangles->GetVertexPosition(v));
        ExpectVec3Near(quad[v - 1], lines->GetVertexPosition(v));
        ExpectVec3Near(Vec3(0, 1, 0), triangles->GetVertexNormal(v));
    }
    // Two corners: no triangle, no normal, the one edge twice (from the previous corner, then closing).
    const Vec3 edge[2] = {Vec3(0, 0, 0), Vec3(2, 0, 0)};
    AddDebugPolygon(triangles, lines, edge, 2);
    EXPECT_EQ(7, triangles->CountVertices());
    EXPECT_EQ(2, triangles->CountTriangles());
    ExpectVec3Near(Vec3(0, 0, 0), triangles->GetVertexNormal(6));
    std::vector<int> outline = Indices(lines);
    // The two new corners are vertices 5 and 6, after the five already there.
    EXPECT_EQ((std::vector<int>{6, 5, 6, 5}), std::vector<int>(outline.end() - 4, outline.end()));
}

TEST_F(DebugSurfaceTest, EachPartDrawsItsFacesWoundOutwards)
{
    struct Case
    {
        const char* name;
        std::function<Shape*()> make;
        int vertices;
        int triangles;
        // Faces share no vertices, so a face has as many edges as corners, and this is twice the
        // vertex count. The cone has 16 + 16 * 3 = 64 corners, 14 + 16 = 30 triangles and 128 line
        // indices.
        int lineindices;
    };
    // A quad gives 4 corners, 2 triangles and 4 edges; a 16-sided cap 16, 14 and 16.
    const Case cases[] = {
        {"box: six quads", [] { return Shape::Box(1, 2, 3, 10, 20, 30, 2, 3, 4); }, 24, 12, 48},
        {"cylinder: two caps and 16 sides", [] { return Shape::Cylinder(0, 1, 0, 0, 0, 90, 2, 3, 2); }, 96, 60, 192},
        {"cone: a cap and 16 sides", [] { return Shape::Cone(1, 0, 0, 45, 0, 0, 2, 2, 2); }, 64, 30, 128},
        {"sphere: 32 triangles at the poles, 96 quads between", [] { return Shape::Sphere(0, 0, 2, 0, 0, 0, 3, 1, 1); },
         480, 224, 960},
        {"hull of a cube: six faces", [] { return Shape::ConvexHull(MakeSurface(CubeCorners(), {})); }, 24, 12, 48},
        {"hull of a cube with points just off its corners: they are welded away", [] {
             // Each corner gets a near twin, 0.4 percent further out and shifted by at most 0.002
             // on an axis. If the twins survived, the hull would have extra small faces and the
             // counts would exceed those of the plain cube.
             std::vector<Vec3> points = CubeCorners();
             for (const Vec3& corner : CubeCorners()) points.push_back(corner * 1.004f + Vec3(0.002f, -0.001f, 0));
             return Shape::ConvexHull(MakeSurface(points, {}));
         },
         24, 12, 48},
        {"decomposition of a cube: one hull", [] {
             // Unlike the hulls above, which are given bare points, the decomposition gets the
             // cube's twelve triangles too.
             std::vector<Vec3> corners = CubeCorners();
             return Shape::ConvexDecomposition(MakeSurface(
                 corners, {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                           {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}}));
         },
         24, 12, 48},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cast down to BulletShape holds because the fixture makes a BulletPhysicsDriver the
        // current driver.
        Ref<BulletShape> shape = Ref<BulletShape>::Adopt(static_cast<BulletShape*>(c.make()));
        Surface* triangles = shape->GetSurface();
        Surface* lines = shape->GetDebugSurface(BulletShape::DebugLines);
        ASSERT_NE(nullptr, triangles);
        ASSERT_NE(nullptr, lines);
        EXPECT_EQ(Surface::Lines, lines->primitivetype);
        EXPECT_EQ(c.vertices, triangles->CountVertices());
        EXPECT_EQ(c.vertices, lines->CountVertices());
        EXPECT_EQ(c.triangles, triangles->CountTriangles());
        EXPECT_EQ(c.lineindices, lines->CountIndices());
        // Convex parts: every face looks away from the middle of the bounds and lies within them.
        for (int t = 0; t < triangles->CountTriangles(); ++t)
        {
            Vec3 a = triangles->GetVertexPosition(triangles->GetTriangleVertex(t, 0));
            Vec3 b = triangles->GetVertexPosition(triangles->GetTriangleVertex(t, 1));
            Vec3 d = triangles->GetVertexPosition(triangles->GetTriangleVertex(t, 2));
            Vec3 centre = (a + b + d) / 3;
            // The dot product is positive when the normal points the same way as the line from the
            // middle of the bounds to the triangle. Reversed winding would flip its sign.
            EXPECT_GT(triangles->GetTriangleNormal(t).Dot(centre - shape->aabb.center), 0) << "triangle " << t;
            // The margin is needed because a face can lie flat on the bounds, where rounding may
            // put its centre just outside.
            EXPECT_TRUE(shape->aabb.IntersectsPoint(centre, 1e-4f)) << "triangle " << t;
        }
        // Asked again, the same surfaces.
        EXPECT_EQ(triangles, shape->GetSurface());
    }
}

TEST_F(DebugSurfaceTest, PartsAddedLaterAreDrawnAndMissingDriversDrawNothing)
{
    Ref<Surface> quad = MakeSurface({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 1), Vec3(0, 0, 1)}, {{0, 2, 1}, {0, 3, 2}});
    Ref<BulletShape> shape = Ref<BulletShape>::Adopt(static_cast<BulletShape*>(Shape::PolyMesh(quad)));
    // Two triangles with three corners of their own each, although the mesh has only four
    // vertices.
    ASSERT_EQ(6, shape->GetSurface()->CountVertices());
    // Passing the existing shape adds the hull to it as a further part. The surface made above is
    // then out of date and must be redrawn: 6 + 24 = 30 vertices.
    physics.driver->CreateConvexHullShape(MakeSurface(CubeCorners(), {}), shape);
    EXPECT_EQ(30, shape->GetSurface()->CountVertices());

    // Its surface is not asked for until the graphics driver is gone, so there is no earlier one
    // to return.
    Ref<BulletShape> box = Ref<BulletShape>::Adopt(static_cast<BulletShape*>(Shape::Box()));
    {
        // Physics never starts a graphics driver of its own.
        ScopedCurrent<GraphicsDriver> none(nullptr);
        EXPECT_EQ(nullptr, box->GetSurface());
        // SetCurrent returns the driver it replaces; null here shows that GetSurface did not
        // install one.
        EXPECT_EQ(nullptr, GraphicsDriver::SetCurrent(nullptr));
    }
    // With the driver back the surface is made, so the earlier failure was not remembered as the
    // answer.
    EXPECT_NE(nullptr, box->GetSurface());
}

TEST_F(DebugSurfaceTest, AHeightfieldDrawsTwoUpwardTrianglesACellAtItsSamplesUntilItsPartsAreFinishedAgain)
{
    // 3 x 3 samples two units apart, 8 units high at the largest sample; the corner sample at the origin.
    unsigned short grid[9] = {0, 0, 0, 0, 65535, 0, 0, 0, 32768};
    Ref<BulletShape> field = Ref<BulletShape>::Adopt(
        static_cast<BulletShape*>(physics.driver->CreateHeightfieldShape(3, grid, 2, 8)));
    Surface* triangles = field->GetSurface();
    ASSERT_NE(nullptr, triangles);
    // Three samples a side make 2 x 2 cells of two triangles each.
    ASSERT_EQ(8, triangles->CountTriangles());
    float highest = 0;
    for (int t = 0; t < triangles->CountTriangles(); ++t)
    {
        Vec3 corners[3];
        for (int c = 0; c < 3; ++c) corners[c] = triangles->GetVertexPosition(triangles->GetTriangleVertex(t, c));
        // Worked out from the corner order, so it tests the winding itself and not the stored
        // vertex normals.
        Vec3 normal = (corners[1] - corners[0]).Cross(corners[2] - corners[0]);
        EXPECT_GT(normal.y, 0) << "triangle " << t;
        for (const Vec3& corner : corners)
        {
            EXPECT_TRUE(corner.x == 0 || corner.x == 2 || corner.x == 4) << corner.x;
            EXPECT_TRUE(corner.z == 0 || corner.z == 2 || corner.z == 4) << corner.z;
            // Dividing by the spacing of 2 gives the sample's column and row. The corner at (4, 4)
            // is column 2, row 2, so grid[8], and its height is 32768 / 65535 * 8, just over 4.
            int x = static_cast<int>(corner.x) / 2;
            int z = static_cast<int>(corner.z) / 2;
            EXPECT_NEAR(grid[z * 3 + x] / 65535.0f * 8, corner.y, 1e-4f) << x << ", " << z;
            highest = std::max(highest, corner.y);
        }
    }
    // The checks in the loop only cover corners that were drawn; this one shows that the middle
    // sample, the peak, is among them.
    EXPECT_FLOAT_EQ(8, highest);

    // Samples edited in place show once the parts are finished again.
    field->GetElevations()[4] = 0;
    // Writing to the elevations does not by itself discard the surface, so the old one is still
    // returned.
    EXPECT_EQ(triangles, field->GetSurface());
    // This call is what makes the next GetSurface draw the edited samples.
    field->FinishParts();
    Surface* redrawn = field->GetSurface();
    ASSERT_NE(nullptr, redrawn);
    // The middle's 8 gone: the highest left is the far corner at half height.
    for (int v = 0; v < redrawn->CountVertices(); ++v)
        EXPECT_LT(redrawn->GetVertexPosition(v).y, 4.01f) << v;

    // A grid too small for a cell draws an empty surface.
    Ref<BulletShape> none = Ref<BulletShape>::Adopt(
        static_cast<BulletShape*>(physics.driver->CreateHeightfieldShape(1, nullptr, 1, 1)));
    // One sample a side leaves no cell, so the null grid is acceptable here. Either no surface or
    // one without triangles will do.
    Surface* empty = none->GetSurface();
    EXPECT_TRUE(empty == nullptr || empty->CountTriangles() == 0);
}
