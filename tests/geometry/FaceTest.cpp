// Faces of convex hulls: planes, windings, lookups, world-aligned texture
// mapping and the refusal of indices that do not exist.
#include "core/Ref.h"
#include "geometry/ConvexHull.h"
#include "graphics/Surface.h"
#include "support/CpuGraphicsDriver.h"
#include "support/MathExpectations.h"
#include "support/ScopedCurrent.h"

namespace {
// A hull of the three vertices (0,0,0) (1,0,0) (0,1,0) and one face over them.
struct TriangleHull
{
    // The vertices come before the indices, because AddIndice refuses a number the hull has no
    // vertex for. The plane is computed last, from the finished list of corners.
    TriangleHull()
    {
        hull->AddVertex(0, 0, 0);
        hull->AddVertex(1, 0, 0);
        hull->AddVertex(0, 1, 0);
        face = hull->AddFace();
        for (int i = 0; i < 3; ++i) face->AddIndice(i);
        face->UpdatePlane();
    }
    Ref<ConvexHull> hull = Ref<ConvexHull>::Adopt(ConvexHull::Create());
    // A plain pointer to a face the hull holds: it is good for as long as the hull lives.
    Face* face = nullptr;
};
}

TEST(Face, PlaneInversionAndLookupsStayInStep)
{
    TriangleHull t;
    // The normal is the cross product of the sides from the first corner, (1, 0, 0) x (0, 1, 0) =
    // (0, 0, 1), and d is 0 as the face passes through the origin.
    ExpectVec4Near(Vec4(0, 0, 1, 0), Vec4(t.face->plane.a, t.face->plane.b, t.face->plane.c, t.face->plane.d));
    t.face->Invert();
    EXPECT_EQ((std::vector<int>{2, 1, 0}), t.face->indices);
    ExpectVec4Near(Vec4(0, 0, -1, 0), Vec4(t.face->plane.a, t.face->plane.b, t.face->plane.c, t.face->plane.d));
    // The lookup maps a hull vertex to its place in the face, so it has to be reversed together
    // with the indices: vertex 0 now stands at place 2.
    EXPECT_EQ(2, t.face->FindIndice(0));
    EXPECT_EQ(1, t.face->FindIndice(1));
    EXPECT_EQ(0, t.face->FindIndice(2));

    // A vertex added later is in no face's lookup.
    EXPECT_EQ(3, t.hull->AddVertex(0, 0, 5));
    // Vertex 3 exists in the hull but the face does not use it, so the answer is -1 as for a
    // number that does not exist.
    EXPECT_EQ(-1, t.face->FindIndice(3));
    // The new vertex lies in front of the inverted face: FixWinding turns it back.
    t.face->Invert();
    // The second Invert restored the +z normal, which puts the vertex at z = 5 in front. Turning
    // the face once more gives the order 2, 1, 0 and the normal -z.
    t.face->FixWinding();
    EXPECT_EQ((std::vector<int>{2, 1, 0}), t.face->indices);
    EXPECT_EQ(-1, t.face->plane.c);

    // Two corners span no plane. The result is a plane of zeros rather than a division by a zero
    // length.
    Face* small = t.hull->AddFace();
    small->AddIndice(0);
    small->AddIndice(1);
    small->UpdatePlane();
    ExpectVec4Near(Vec4(0, 0, 0, 0), Vec4(small->plane.a, small->plane.b, small->plane.c, small->plane.d));
}

TEST(Face, TheBoxFactorysBottomFaceTurnsOutward)
{
    Ref<ConvexHull> box = Ref<ConvexHull>::Adopt(ConvexHull::Box(2, 2, 2));
    Face* bottom = box->GetFace(0);
    ExpectVec3Near(Vec3(0, -1, 0), bottom->plane.GetNormal());
    // Listed as (3, 2, 1, 0); outward it runs the other way round.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), bottom->indices);
}

TEST(Face, IndicesThatDoNotExistAreRefused)
{
    TriangleHull t;
    // The hull has vertices 0 to 2, so 3 is the first number refused, and a refused index must not
    // lengthen the face.
    EXPECT_EQ(-1, t.face->AddIndice(3));
    EXPECT_EQ(-1, t.face->AddIndice(-1));
    EXPECT_EQ(3, t.face->CountIndices());
    EXPECT_EQ(-1, t.face->GetIndice(3));
    EXPECT_EQ(-1, t.face->GetIndice(-1));
    EXPECT_EQ(-1, t.face->FindIndice(7));
    EXPECT_EQ(-1, t.face->FindIndice(-7));
    // Slots 0 and 1 exist for the texture mapping. Reading a missing slot gives null or a plane of
    // zeros, and writing one does nothing.
    EXPECT_EQ(nullptr, t.face->GetLightmap(2));
    t.face->SetLightmap(nullptr, -1);
    t.face->SetTextureMappingPlane(Plane(1, 2, 3, 4), 2);
    Plane missing = t.face->GetTextureMappingPlane(5);
    EXPECT_EQ(0, missing.a);
    t.face->SetTextureMappingPlane(Plane(1, 2, 3, 4), 1);
    EXPECT_EQ(4, t.face->GetTextureMappingPlane(1).d);
    // Without a surface the per-corner operations change nothing.
    t.face->SetVertexNormal(0, 1, 0, 0);
    t.face->SetVertexTexCoords(0, 1, 1);
    // BuildSurface has not run, so there are no coordinates to read and the answer is zero.
    EXPECT_EQ(0, t.face->GetVertexTexCoords(0).x);
}

TEST(Face, SelectionCountsOnceInTheHull)
{
    TriangleHull t;
    t.face->SetSelected(true);
    // Setting the same state again must not add to the hull's count, or the single deselection
    // below would leave it at 1.
    t.face->SetSelected(true);
    EXPECT_EQ(1, t.hull->selectedcount);
    t.face->SetSelected(false);
    EXPECT_EQ(0, t.hull->selectedcount);
}

TEST(Face, TextureMappingIsWorldAligned)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    struct Case
    {
        const char* name;
        Vec2 shift;
        Vec2 scale;
        Vec2 expected;  // of the corner at (2, 5, 3)
    };
    // For a face looking up, u follows x and v follows -z. Scale divides: 2 / 2 = 1 and -3 / 2 =
    // -1.5. Shift moves the origin: u = 2 - 0.5 = 1.5 and v = -(3 - 0.5) = -2.5.
    const Case cases[] = {
        {"defaults", Vec2(0, 0), Vec2(1, 1), Vec2(2, -3)},
        {"scale 2", Vec2(0, 0), Vec2(2, 2), Vec2(1, -1.5f)},
        {"shift", Vec2(0.5f, 0.5f), Vec2(1, 1), Vec2(1.5f, -2.5f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A face in the plane y = 5 facing up.
        Ref<ConvexHull> hull = Ref<ConvexHull>::Adopt(ConvexHull::Create());
        hull->driver = graphics.driver;
        hull->AddVertex(2, 5, 3);
        hull->AddVertex(2, 5, 4);
        hull->AddVertex(3, 5, 3);
        // This vertex is in no face. It lies below y = 5 and so gives FixWinding a point behind
        // the face, which confirms the upward normal.
        hull->AddVertex(2, 0, 3);
        Face* face = hull->AddFace();
        for (int i = 0; i < 3; ++i) face->AddIndice(i);
        // One entry for three corners: building the surface has to cope with a list shorter than
        // the face.
        face->lightmapcoords = {Vec2(0.1f, 0.2f)};
        face->SetTextureShift(c.shift.x, c.shift.y);
        face->SetTextureScale(c.scale.x, c.scale.y);
        hull->Build();
        hull->FixWinding();
        ExpectVec3Near(Vec3(0, 1, 0), face->plane.GetNormal());
        face->BuildSurface(Mat4());
        ASSERT_NE(nullptr, face->surface);
        EXPECT_EQ(1, face->surface->CountTriangles());
        const Plane& u = face->mappingplanes[0];
        // The mapping plane's normal is the texture axis divided by the scale, 0.5 for scale 2,
        // and its d is the shift.
        ExpectVec4Near(Vec4(1 / c.scale.x, 0, 0, c.shift.x), Vec4(u.a, u.b, u.c, u.d));
        // The corner is looked up rather than assumed to be 0, since FixWinding may reverse the
        // order.
        int corner = face->FindIndice(0);
        Vec2 coords = face->GetVertexTexCoords(corner);
        EXPECT_NEAR(c.expected.x, coords.x, 1e-5f);
        EXPECT_NEAR(c.expected.y, coords.y, 1e-5f);
        ExpectVec3Near(Vec3(0, 1, 0), face->surface->GetVertexNormal(corner));
        // The second set of coordinates holds those of the lightmap.
        EXPECT_NEAR(0.2f, face->surface->GetVertexTexCoords(0, 1).y, 1e-6f);
    }
}

TEST(Face, TheDominantAxisBreaksTiesTowardYThenZ)
{
    struct Case
    {
        Vec3 normal;
        Vec3 uaxis;  // the mapping plane 0's normal for scale 1, rotation 0
    };
    // The first row ties x with y and y wins; the second ties x with z and z wins. The normals
    // need not be of unit length, as the comparison is between components.
    const Case cases[] = {
        {Vec3(0.7f, 0.7f, 0), Vec3(1, 0, 0)},     // y: A = (-1, 0, 0), negated
        {Vec3(0.6f, 0, 0.6f), Vec3(-1, 0, 0)},    // z: A = (1, 0, 0)
        {Vec3(1, 0, 0), Vec3(0, 0, 1)},           // x: A = (0, 0, -1)
        {Vec3(0, 0, -1), Vec3(1, 0, 0)},          // -z: A = (-1, 0, 0)
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.normal.ToString());
        Ref<ConvexHull> hull = Ref<ConvexHull>::Adopt(ConvexHull::Create());
        // The face gets no corners and its plane is set by hand: choosing the axes needs nothing
        // but the normal.
        Face* face = hull->AddFace();
        face->plane = Plane(c.normal.x, c.normal.y, c.normal.z, 0);
        face->UpdateTexCoords(Mat4());
        ExpectVec3Near(c.uaxis, face->mappingplanes[0].GetNormal());
    }
}

TEST(Face, CopiesKeepTheMappingAndLeaveSelectionAndLightmaps)
{
    // Comes before the hull so that it is destroyed after it, when the surfaces are gone.
    ScopedCurrent<CpuGraphicsDriver> graphics;
    TriangleHull t;
    t.hull->driver = graphics.driver;
    t.face->SetTextureRotation(10, 20);
    t.face->SetSmoothGroup(3);
    t.face->SetSelected(true);
    t.face->lightmapcoords = {Vec2(1, 1)};
    t.face->BuildSurface(Mat4());
    Ref<Face> copy = Ref<Face>::Adopt(t.face->Copy());
    // The copy still refers to the hull of its source, whose vertex numbers its indices use.
    EXPECT_EQ(t.hull.Get(), copy->hull);
    EXPECT_EQ(t.face->indices, copy->indices);
    EXPECT_EQ(t.face->lookup, copy->lookup);
    EXPECT_EQ(20, copy->GetTextureRotation().y);
    EXPECT_EQ(3, copy->GetSmoothGroup());
    EXPECT_FALSE(copy->GetSelected());
    EXPECT_TRUE(copy->lightmapcoords.empty());
    ASSERT_NE(nullptr, copy->surface);
    // The copy has a surface of its own, so changing or releasing one leaves the other intact.
    EXPECT_NE(t.face->surface.Get(), copy->surface.Get());
    EXPECT_EQ(3, copy->surface->CountVertices());
    copy = nullptr;
}
