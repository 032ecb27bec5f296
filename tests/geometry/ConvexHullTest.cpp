// Convex hulls: the shape factories, outward planes, edges, the
// conservative intersection tests, picking, copies and the hull's surfaces.
#include <cmath>

#include "core/Ref.h"
#include "geometry/ConvexHull.h"
#include "graphics/Surface.h"
#include "math/PickInfo.h"
#include "support/CpuGraphicsDriver.h"
#include "support/MathExpectations.h"
#include "support/ScopedCurrent.h"
#include "support/TestSupport.h"

namespace {
// Every face's plane is unit, passes through its corners, and no hull vertex
// lies in front of it: the invariants culling and brushes rely on.
void ExpectOutwardFaces(ConvexHull* hull)
{
    for (int f = 0; f < hull->CountFaces(); ++f)
    {
        Face* face = hull->GetFace(f);
        EXPECT_NEAR(1, face->plane.GetNormal().Length(), 1e-5f) << "face " << f;
        // A face lists numbers of hull vertices, so a corner k goes through GetIndice before the
        // hull can give its position.
        for (int k = 0; k < face->CountIndices(); ++k)
            EXPECT_NEAR(0, face->plane.DistanceToPoint(hull->GetVertex(face->GetIndice(k))), 1e-5f) << "face " << f;
        // The bound is one-sided: a vertex may lie any distance behind the plane. The 0.001 allows
        // for rounding, as the face's own corners, at about 0, are among the vertices tested.
        for (int v = 0; v < hull->CountVertices(); ++v)
            EXPECT_LE(face->plane.DistanceToPoint(hull->GetVertex(v)), 0.001f) << "face " << f << " vertex " << v;
    }
}

// Adopts the reference the factory's result already carries instead of adding one, so the hull
// goes when the last Ref to it does.
Ref<ConvexHull> Hull(ConvexHull* made)
{
    return Ref<ConvexHull>::Adopt(made);
}
}

// The counts of every row obey Euler's formula for closed solids, vertices - edges + faces = 2:
// the box gives 8 - 12 + 6 and the sphere of 8 gives 26 - 56 + 32. A new row can be checked the
// same way.
TEST(ConvexHull, FactoriesBuildClosedOutwardShapes)
{
    struct Case
    {
        const char* name;
        // A plain function pointer: the lambdas below capture nothing and convert to it, so a hull
        // is built when its row runs and not when the table is made.
        ConvexHull* (*make)();
        int vertices;
        int faces;
        int edges;
        Vec3 extent;  // half sizes of the box
    };
    // For n sides the cone has n + 1 vertices and 2n edges, and the cylinder 2n vertices and 3n
    // edges. The 0.8660254 is the sine of 60 degrees: corners spaced by 120 or 60 degrees,
    // starting on the x axis, reach no further along z. The sphere of 7 fits 7 / 2 = 3 bands with
    // two rings of 7 between its poles: 2 + 14 = 16 vertices and 3 * 7 = 21 faces.
    const Case cases[] = {
        {"box", [] { return ConvexHull::Box(2, 4, 6); }, 8, 6, 12, Vec3(1, 2, 3)},
        {"wedge", [] { return ConvexHull::Wedge(2, 4, 6); }, 6, 5, 9, Vec3(1, 2, 3)},
        {"cone of 3", [] { return ConvexHull::Cone(2, 2, 2, 3); }, 4, 4, 6, Vec3(1, 1, 0.8660254f)},
        {"cone of 8", [] { return ConvexHull::Cone(2, 2, 2, 8); }, 9, 9, 16, Vec3(1, 1, 1)},
        {"cylinder of 6", [] { return ConvexHull::Cylinder(2, 4, 2, 6); }, 12, 8, 18, Vec3(1, 2, 0.8660254f)},
        {"sphere of 4", [] { return ConvexHull::Sphere(2, 2, 2, 4); }, 6, 8, 12, Vec3(1, 1, 1)},
        {"sphere of 8", [] { return ConvexHull::Sphere(2, 2, 2, 8); }, 26, 32, 56, Vec3(1, 1, 1)},
        {"sphere of 7", [] { return ConvexHull::Sphere(2, 2, 2, 7); }, 16, 21, 35, Vec3(0.866025f, 1, 0.844312f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<ConvexHull> hull = Hull(c.make());
        // An assertion and not an expectation, as the lines below dereference the hull.
        ASSERT_NE(nullptr, hull);
        EXPECT_EQ(c.vertices, hull->CountVertices());
        EXPECT_EQ(c.faces, hull->CountFaces());
        // An edge shared by two faces is stored once: the box's 6 * 4 = 24 face sides make 12
        // edges.
        EXPECT_EQ(size_t(c.edges), hull->edges.size());
        // An edge with a face on one side alone would mean a hole in the shape.
        for (const auto& edge : hull->edges)
        {
            EXPECT_NE(nullptr, edge->face0);
            EXPECT_NE(nullptr, edge->face1);
        }
        ExpectOutwardFaces(hull);
        // The upper corner equals the half sizes because the shapes are centred on the origin:
        // Box(2, 4, 6) ends at (1, 2, 3).
        ExpectVec3Near(c.extent, hull->aabb.max, 1e-5f);
        // The factories set no driver, so a test that builds surfaces has to assign one first.
        EXPECT_EQ(nullptr, hull->driver);
    }

    // Two sides enclose no volume. The sphere's limit is higher: 3 is refused, while 4 is built
    // above.
    EXPECT_EQ(nullptr, ConvexHull::Cone(1, 1, 1, 2));
    EXPECT_EQ(nullptr, ConvexHull::Cylinder(1, 1, 1, 2));
    EXPECT_EQ(nullptr, ConvexHull::Sphere(1, 1, 1, 3));
}

TEST(ConvexHull, TheBoxHasTheListedPlanesAndEdges)
{
    Ref<ConvexHull> box = Hull(ConvexHull::Box(2, 4, 6));
    // A point on a plane satisfies ax + by + cz + d = 0 with the normal pointing outward, so d is
    // minus the distance from the origin: the second face, y = 2, is (0, 1, 0, -2). The order
    // matters too, since other tests address faces by number.
    const Plane expected[6] = {Plane(0, -1, 0, -2), Plane(0, 1, 0, -2), Plane(-1, 0, 0, -1),
                               Plane(1, 0, 0, -1),  Plane(0, 0, -1, -3), Plane(0, 0, 1, -3)};
    for (int f = 0; f < 6; ++f)
    {
        const Plane& plane = box->GetFace(f)->plane;
        ExpectVec4Near(Vec4(expected[f].a, expected[f].b, expected[f].c, expected[f].d),
                       Vec4(plane.a, plane.b, plane.c, plane.d));
    }
    ExpectVec3Near(Vec3(-1, -2, -3), box->aabb.min);
    // Vertices 0 and 3 are neighbours on the bottom face, and the lookup must give the same edge
    // for both directions. Vertex 6 belongs to the top face and shares no edge with 0.
    ASSERT_NE(nullptr, box->FindEdge(0, 3));
    EXPECT_EQ(box->FindEdge(0, 3), box->FindEdge(3, 0));
    EXPECT_EQ(nullptr, box->FindEdge(0, 6));
    // A bad face number raises an engine error, whereas a bad vertex number quietly reads as the
    // zero vector.
    EXPECT_ENGINE_ERROR(box->GetFace(6), "Face index out of range.");
    EXPECT_ENGINE_ERROR(box->GetFace(-1), "Face index out of range.");
}

TEST(ConvexHull, IntersectionTestsAnswerFalseOnlyWhenWhollyOutside)
{
    Ref<ConvexHull> box = Hull(ConvexHull::Box(2, 4, 6));
    struct PointCase
    {
        Vec3 point;
        float radius;
        bool inside;
    };
    // The radius widens the hull: x = 1.5 is 0.5 beyond the face at x = 1, so it is outside with
    // radius 0 and, as touching counts, inside with radius 0.5.
    const PointCase points[] = {{Vec3(1, 0, 0), 0, true},     {Vec3(1.5f, 0, 0), 0, false},
                                {Vec3(1.5f, 0, 0), 0.5f, true}, {Vec3(0, 0, -3.01f), 0, false},
                                {Vec3(0, 0, 0), 0, true}};
    for (const PointCase& c : points)
        EXPECT_EQ(c.inside, box->IntersectsPoint(c.point, c.radius)) << c.point.ToString() << " r " << c.radius;
    // A hull without faces has no plane that could reject a point, so even a distant one counts as
    // inside.
    EXPECT_TRUE(Hull(ConvexHull::Create())->IntersectsPoint(Vec3(100, 100, 100)));

    struct BoxCase
    {
        AABB box;
        bool intersects;
        bool contained;
    };
    // The last flag asks whether the hull contains the box, not the reverse. The first box
    // overlaps the hull's corner by 0.1, the second starts 0.1 beyond x = 1, and the third equals
    // the hull, which still counts as contained.
    const BoxCase boxes[] = {
        {AABB(0.9f, 1.9f, 2.9f, 5, 5, 5), true, false},
        {AABB(1.1f, 0, 0, 2, 1, 1), false, false},
        {AABB(-1, -2, -3, 1, 2, 3), true, true},
        {AABB(-1.5f, 0, 0, 0, 1, 1), true, false},
        {AABB(-10, -10, -10, 10, 10, 10), true, false},  // the hull inside the box
    };
    for (const BoxCase& c : boxes)
    {
        SCOPED_TRACE(c.box.ToString());
        EXPECT_EQ(c.intersects, box->IntersectsAABB(c.box));
        EXPECT_EQ(c.contained, box->ContainsAABB(c.box));
    }

    // A box that only an edge of the wedge's slope passes near: the box's
    // bounding sphere and box overlap, yet the box lies beyond the slope.
    Ref<ConvexHull> wedge = Hull(ConvexHull::Wedge(2, 2, 2));
    // The two boxes lie on either side of the slope, so a test that accepted whatever overlaps the
    // wedge's own bounding box would get the first one wrong.
    EXPECT_FALSE(wedge->IntersectsAABB(AABB(0.5f, 0.5f, -0.5f, 1, 1, 0.5f)));
    EXPECT_TRUE(wedge->IntersectsAABB(AABB(-0.5f, -0.5f, -0.5f, 0, 0, 0.5f)));
    // A thin slab crossing the box hull's middle, with no corner inside the hull
    // and no hull vertex inside the slab: found through the edges.
    EXPECT_TRUE(box->IntersectsAABB(AABB(-5, -0.1f, -0.1f, 5, 0.1f, 0.1f)));

    struct SegmentCase
    {
        Vec3 p0;
        Vec3 p1;
        bool intersects;
    };
    // The third segment passes above the top at y = 2. The last one stops at x = -2, short of the
    // face at x = -1, although its infinite line would hit the hull.
    const SegmentCase segments[] = {{Vec3(-5, 0, 0), Vec3(5, 0, 0), true},
                                    {Vec3(0, 0, 0), Vec3(5, 0, 0), true},
                                    {Vec3(-5, 3, 0), Vec3(5, 3, 0), false},
                                    {Vec3(-5, 0, 0), Vec3(-2, 0, 0), false}};
    for (const SegmentCase& c : segments)
        EXPECT_EQ(c.intersects, box->IntersectsSegment(c.p0, c.p1)) << c.p0.ToString() << " - " << c.p1.ToString();

    Ref<ConvexHull> other = Hull(ConvexHull::Box(1, 1, 1));
    // The small box reaches 0.5 from its centre: moved by 1.4 it begins at x = 0.9 and overlaps by
    // 0.1, and moved by 1.6 in total it begins at 1.1 and leaves a gap of 0.1.
    other->Translate(1.4f, 0, 0);
    EXPECT_TRUE(box->IntersectsHull(other));
    other->Translate(0.2f, 0, 0);
    other->Build();
    EXPECT_FALSE(box->IntersectsHull(other));
    // Crossing without any vertex of either inside the other: a bar through a slab.
    Ref<ConvexHull> bar = Hull(ConvexHull::Box(10, 0.5f, 0.5f));
    Ref<ConvexHull> slab = Hull(ConvexHull::Box(0.5f, 10, 10));
    // The bar's ends are at x = 5 and the slab's corners at y = 5 and z = 5, far outside the other
    // hull, so testing vertices alone would miss the crossing.
    EXPECT_TRUE(bar->IntersectsHull(slab));
}

TEST(ConvexHull, APickEntersThroughAFrontFace)
{
    Ref<ConvexHull> box = Hull(ConvexHull::Box(2, 4, 6));
    PickInfo pick;
    ASSERT_TRUE(box->Pick(Vec3(-5, 0, 0), Vec3(5, 0, 0), pick));
    // Face 2 is the plane x = -1, the first that a segment coming from x = -5 meets.
    EXPECT_EQ(box->GetFace(2), pick.face);
    ExpectVec3Near(Vec3(-1, 0, 0), pick.position);
    ExpectVec3Near(Vec3(-1, 0, 0), pick.normal);
    PickInfo untouched;
    // From inside, the segment crosses a face only on its way out, which is no hit, and a miss
    // must leave the caller's PickInfo as it was.
    EXPECT_FALSE(box->Pick(Vec3(0, 0, 0), Vec3(5, 0, 0), untouched));
    EXPECT_EQ(nullptr, untouched.face);
    EXPECT_FALSE(box->Pick(Vec3(-5, 3, 0), Vec3(5, 3, 0), untouched));
}

TEST(ConvexHull, OutOfRangeVerticesAreRefused)
{
    Ref<ConvexHull> box = Hull(ConvexHull::Box(2, 2, 2));
    ExpectVec3Near(Vec3(0, 0, 0), box->GetVertex(8));
    ExpectVec3Near(Vec3(0, 0, 0), box->GetVertex(-1));
    // Valid numbers are 0 to 7. Writes beyond them are dropped, also with the update flag set, and
    // must not make the vertex list grow.
    box->SetVertex(8, 5, 5, 5);
    box->SetVertex(-3, Vec3(5, 5, 5));
    box->SetVertex(100, 5, 5, 5, true);
    EXPECT_EQ(8, box->CountVertices());
    box->SetVertex(6, Vec3(3, 3, 3));
    ExpectVec3Near(Vec3(3, 3, 3), box->GetVertex(6));
    // Planes and the box wait for Build.
    ExpectVec3Near(Vec3(1, 1, 1), box->aabb.max);
    box->Build();
    ExpectVec3Near(Vec3(3, 3, 3), box->aabb.max);
}

TEST(ConvexHull, CopiesOwnTheirFacesAndEdges)
{
    // Declared before the hulls and so destroyed after them: their surfaces go while the driver
    // still exists.
    ScopedCurrent<CpuGraphicsDriver> graphics;
    Ref<ConvexHull> source = Hull(ConvexHull::Box(2, 2, 2));
    source->driver = graphics.driver;
    source->GetFace(1)->SetTextureScale(2, 2);
    source->BuildSurfaces(Mat4());
    Ref<ConvexHull> copy = Hull(source->Copy());
    // The source goes before the checks, so anything the copy merely borrowed from it would now be
    // dangling.
    source = nullptr;

    EXPECT_EQ(8, copy->CountVertices());
    EXPECT_EQ(6, copy->CountFaces());
    ASSERT_EQ(12u, copy->edges.size());
    for (const auto& edge : copy->edges)
    {
        // The copied edges must name the copy's own faces, whose hull pointers lead back to the
        // copy.
        EXPECT_EQ(copy.Get(), edge->face0->hull);
        EXPECT_EQ(copy.Get(), edge->face1->hull);
    }
    ExpectVec3Near(Vec3(2, 2, 0), Vec3(copy->GetFace(1)->GetTextureScale().x, copy->GetFace(1)->GetTextureScale().y, 0));
    ExpectVec3Near(Vec3(1, 1, 1), copy->aabb.max);
    copy->BuildSurfaces(Mat4());
    // Faces share no vertices in the solid surface, as their normals differ: 6 faces with 4
    // corners give 24.
    EXPECT_EQ(24, copy->solidsurface->CountVertices());
    ExpectOutwardFaces(copy);
}

TEST(ConvexHull, SurfacesHoldTheVisibleFacesAndDrawnEdges)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    Ref<ConvexHull> box = Hull(ConvexHull::Box(2, 2, 2));
    box->driver = graphics.driver;
    box->GetFace(0)->Hide();
    box->BuildSurfaces(Mat4());
    ASSERT_NE(nullptr, box->wiresurface);
    EXPECT_EQ(Surface::Lines, box->wiresurface->primitivetype);
    // The wires share the hull's 8 vertices. Twelve edges with two indices each make 24: the
    // hidden bottom's edges remain because a visible side borders each of them.
    EXPECT_EQ(8, box->wiresurface->CountVertices());
    EXPECT_EQ(24, box->wiresurface->CountIndices());  // every edge has a visible face
    EXPECT_EQ(20, box->solidsurface->CountVertices());  // five quads
    EXPECT_EQ(10, box->solidsurface->CountTriangles());
    // An offset of -1 marks a face left out of the solid surface. The visible ones follow one
    // another, four vertices apiece, so face 1 starts at 0 and face 2 at 4.
    EXPECT_EQ(-1, box->GetFace(0)->solidsurfaceoffset);
    EXPECT_EQ(0, box->GetFace(1)->solidsurfaceoffset);
    EXPECT_EQ(4, box->GetFace(2)->solidsurfaceoffset);
    ExpectVec3Near(Vec3(0, 1, 0), box->solidsurface->GetVertexNormal(0));

    // Moving a vertex with update moves its copies in every surface.
    box->SetVertex(6, 2, 2, 2, true);
    // The wire surface keeps the hull's vertex numbers, so vertex 6 is found there directly.
    ExpectVec3Near(Vec3(2, 2, 2), box->wiresurface->GetVertexPosition(6));
    Face* top = box->GetFace(1);
    int corner = top->FindIndice(6);
    ASSERT_GE(corner, 0);
    ExpectVec3Near(Vec3(2, 2, 2), top->surface->GetVertexPosition(corner));
    // A face's corner number becomes a solid surface vertex by adding the face's offset. The
    // offset is -1 for a hidden face, so this sum is meaningful for visible faces alone.
    ExpectVec3Near(Vec3(2, 2, 2), box->solidsurface->GetVertexPosition(corner + top->solidsurfaceoffset));

    // Scaling about the box's centre goes through the same path.
    Ref<ConvexHull> scaled = Hull(ConvexHull::Box(2, 2, 2));
    scaled->Translate(1, 0, 0);
    scaled->Scale(2, 1, 1);
    // After the move the box spans x from 0 to 2. Doubled about its centre at 1 it spans -1 to 3;
    // doubled about the origin it would span 0 to 4.
    ExpectVec3Near(Vec3(-1, -1, -1), scaled->aabb.min);
    ExpectVec3Near(Vec3(3, 1, 1), scaled->aabb.max);

    // Without a driver the faces cannot make surfaces.
    Ref<ConvexHull> bare = Hull(ConvexHull::Box(1, 1, 1));
    EXPECT_ENGINE_ERROR(bare->BuildSurfaces(Mat4()), "Assert failed.");
}
