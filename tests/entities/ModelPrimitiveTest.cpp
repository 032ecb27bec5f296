// The primitive builders: counts, the first vertices in their fixed order,
// normals, texture coordinates, the triangles' winding, and the boxes they
// leave (the global box unmoved until the model's bounds are next updated).
#include <functional>
#include <string>

#include "entities/Model.h"
#include "math/Math.h"
#include "scene/SceneFixture.h"

namespace {
// Bundles what one builder vertex is checked for, in the order the tests write their brace lists:
// position, normal, texture coordinates. An expected vertex is therefore a single braced argument,
// and reordering the fields would change what those lists mean.
struct Vertex
{
    Vec3 position;
    Vec3 normal;
    Vec2 texcoords;
};

Vertex VertexOf(Surface* surface, int v)
{
    // Reads texture coordinate set 0. The second set is left out here, because the counts test
    // checks separately that it is zero throughout.
    return {surface->GetVertexPosition(v), surface->GetVertexNormal(v), surface->GetVertexTexCoords(v, 0)};
}

// Compares one vertex field by field with non-fatal checks, so a wrong normal does not hide a
// wrong texture coordinate. The trace names the label and the index, since the failing line would
// otherwise be this helper's for all callers.
void ExpectVertex(const Vertex& expected, Surface* surface, int v, const std::string& what)
{
    SCOPED_TRACE(what + " vertex " + std::to_string(v));
    Vertex actual = VertexOf(surface, v);
    ExpectVec3Near(expected.position, actual.position, 1e-5f);
    ExpectVec3Near(expected.normal, actual.normal, 1e-5f);
    EXPECT_NEAR(expected.texcoords.x, actual.texcoords.x, 1e-6f);
    EXPECT_NEAR(expected.texcoords.y, actual.texcoords.y, 1e-6f);
}

// Compares the corners in stored order, not as a cycle. A triangle stored as 1, 2, 0 fails against
// 0, 1, 2 although it covers the same area with the same winding, which pins down the exact index
// buffer.
void ExpectTriangle(Surface* surface, int t, int a, int b, int c, const std::string& what)
{
    EXPECT_EQ(a, surface->GetTriangleVertex(t, 0)) << what << " triangle " << t;
    EXPECT_EQ(b, surface->GetTriangleVertex(t, 1)) << what << " triangle " << t;
    EXPECT_EQ(c, surface->GetTriangleVertex(t, 2)) << what << " triangle " << t;
}

// Every triangle that has an area faces the way its first corner's normal
// points (one winding for the whole mesh), and the triangles' normals agree.
void ExpectOutwardWinding(Surface* surface, const std::string& what)
{
    // Zero means no triangle has decided yet. The first one with an area sets it to 1 or -1, and
    // the later ones must match. Either sign passes, so the check demands one consistent winding
    // and not a particular one.
    int facing = 0;
    for (int t = 0; t < surface->CountTriangles(); ++t)
    {
        Vec3 geometric = surface->GetTriangleNormal(t);
        // The cylinder and the cone both hold cap triangles that repeat a corner, such as 1, 0, 0.
        // They have no area and no direction, and would fail the non-zero check below if they were
        // not skipped.
        if (geometric.Length() < 1e-6f) continue;
        Vec3 normal = surface->GetVertexNormal(surface->GetTriangleVertex(t, 0));
        float d = geometric.Dot(normal);
        // A zero sign means the triangle stands edge-on to its own vertex normal. ASSERT_NE leaves
        // this helper at that point, but not the calling test, which goes on.
        ASSERT_NE(0, Math::Sgn(d)) << what << " triangle " << t;
        if (facing == 0) facing = Math::Sgn(d);
        EXPECT_EQ(facing, Math::Sgn(d)) << what << " triangle " << t << " is wound the other way";
    }
}
}

class ModelPrimitiveTest : public SceneTest
{
};

TEST_F(ModelPrimitiveTest, CountsBoxesAndRefusals)
{
    struct Case
    {
        const char* what;
        std::function<Model*()> build;
        int vertices;  // -1: no model
        int triangles;
        Vec3 min;
        Vec3 max;
    };
    const Vec3 unitmin(-0.5f, -0.5f, -0.5f);
    const Vec3 unitmax(0.5f, 0.5f, 0.5f);
    // The counts follow from the shapes. A box has 6 faces of 4 vertices and 2 triangles.
    // Cylinder(n) has 4n vertices and 4n - 2 triangles, so 16 gives 64 and 62. Cone(n) has 3(n +
    // 1) and 2n, so 16 gives 51 and 32. Sphere(16) has 32 steps of 62 vertices, 1984, and 4 * 16 *
    // 15 = 960 triangles. With three sides the corners lie at 0, 120 and 240 degrees, so x reaches
    // only -0.25 and z 0.4330127.
    const Case cases[] = {
        {"Box()", [] { return Model::Box(); }, 24, 12, unitmin, unitmax},
        {"Box(3)", [] { return Model::Box(3.0f); }, 24, 12, Vec3(-1.5f, -1.5f, -1.5f), Vec3(1.5f, 1.5f, 1.5f)},
        {"Box(2, 4, 6)", [] { return Model::Box(2, 4, 6); }, 24, 12, Vec3(-1, -2, -3), Vec3(1, 2, 3)},
        {"Cylinder(3)", [] { return Model::Cylinder(3); }, 12, 10, Vec3(-0.25f, -0.5f, -0.4330127f),
         Vec3(0.5f, 0.5f, 0.4330127f)},
        {"Cylinder(16)", [] { return Model::Cylinder(16); }, 64, 62, unitmin, unitmax},
        {"Cone(16)", [] { return Model::Cone(16); }, 51, 32, unitmin, unitmax},
        {"Cone(3)", [] { return Model::Cone(3); }, 12, 6, Vec3(-0.25f, -0.5f, -0.4330127f),
         Vec3(0.5f, 0.5f, 0.4330127f)},
        {"Sphere(2)", [] { return Model::Sphere(2); }, 16, 8, unitmin, unitmax},
        {"Sphere(16)", [] { return Model::Sphere(16); }, 1984, 960, unitmin, unitmax},
        {"Cylinder(2)", [] { return Model::Cylinder(2); }, -1, 0, Vec3(), Vec3()},
        {"Cone(2)", [] { return Model::Cone(2); }, -1, 0, Vec3(), Vec3()},
        {"Sphere(1)", [] { return Model::Sphere(1); }, -1, 0, Vec3(), Vec3()},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Taken before the build so that a refused call can be shown to leave no half-made entity
        // in the world, beyond returning null.
        int before = world->CountEntities();
        Model* model = test.build();
        if (test.vertices < 0)
        {
            EXPECT_EQ(nullptr, model);
            EXPECT_EQ(before, world->CountEntities()) << "nothing is made";
            continue;
        }
        ASSERT_NE(nullptr, model);
        ASSERT_EQ(1, model->CountSurfaces());
        Surface* surface = model->GetSurface(0);
        EXPECT_EQ(test.vertices, surface->CountVertices());
        EXPECT_EQ(test.triangles, surface->CountTriangles());
        // Nothing here asks for a bounds update, so the builder itself must leave both the
        // surface's box and the model's local box current.
        ExpectVec3Near(test.min, surface->GetAABB().min, 1e-5f);
        ExpectVec3Near(test.max, surface->GetAABB().max, 1e-5f);
        ExpectVec3Near(test.min, model->GetAABB(Entity::LocalAABB).min, 1e-5f);
        ExpectVec3Near(test.max, model->GetAABB(Entity::LocalAABB).max, 1e-5f);
        ExpectOutwardWinding(surface, test.what);
        for (int v = 0; v < surface->CountVertices(); ++v)
        {
            EXPECT_TRUE(surface->GetVertexColor(v) == Vec4(1, 1, 1, 1));
            // The builders fill texture set 0 alone; set 1 must read as zero for each vertex, just
            // as the colour must read as white.
            EXPECT_EQ(0, surface->GetVertexTexCoords(v, 1).x);
            EXPECT_EQ(0, surface->GetVertexTexCoords(v, 1).y);
        }
        model->Release();
    }
}

TEST_F(ModelPrimitiveTest, BoxFacesComeInTheirOrder)
{
    // Three different sizes make a swapped axis visible: the half extents are 1, 2 and 3, so each
    // coordinate tells which axis it belongs to.
    Model* box = Model::Box(2, 4, 6);
    Surface* s = box->GetSurface(0);
    // Per face: the first two corners and the winding of the first triangle.
    ExpectVertex({Vec3(-1, -2, -3), Vec3(0, 0, -1), Vec2(0, 1)}, s, 0, "z = -3");
    ExpectVertex({Vec3(-1, 2, -3), Vec3(0, 0, -1), Vec2(0, 0)}, s, 1, "z = -3");
    ExpectVertex({Vec3(1, 2, -3), Vec3(0, 0, -1), Vec2(1, 0)}, s, 2, "z = -3");
    ExpectVertex({Vec3(1, -2, -3), Vec3(0, 0, -1), Vec2(1, 1)}, s, 3, "z = -3");
    ExpectTriangle(s, 0, 0, 1, 2, "z = -3");
    ExpectTriangle(s, 1, 0, 2, 3, "z = -3");
    ExpectVertex({Vec3(-1, -2, 3), Vec3(0, 0, 1), Vec2(0, 1)}, s, 4, "z = 3");
    // Face f starts at vertex 4f and triangle 2f, so the face at z = 3 owns vertices 4 to 7 and
    // triangles 2 and 3. Its corner indices run backwards compared with the face at z = -3, which
    // turns the winding round so that both face outwards.
    ExpectTriangle(s, 2, 6, 5, 4, "z = 3");
    ExpectTriangle(s, 3, 7, 6, 4, "z = 3");
    ExpectVertex({Vec3(-1, -2, -3), Vec3(-1, 0, 0), Vec2(0, 1)}, s, 8, "x = -1");
    ExpectVertex({Vec3(-1, 2, -3), Vec3(-1, 0, 0), Vec2(0, 0)}, s, 9, "x = -1");
    ExpectVertex({Vec3(-1, 2, 3), Vec3(-1, 0, 0), Vec2(1, 0)}, s, 10, "x = -1");
    ExpectTriangle(s, 4, 10, 9, 8, "x = -1");
    ExpectVertex({Vec3(1, -2, -3), Vec3(1, 0, 0), Vec2(0, 1)}, s, 12, "x = 1");
    ExpectTriangle(s, 6, 12, 13, 14, "x = 1");
    ExpectVertex({Vec3(-1, -2, -3), Vec3(0, -1, 0), Vec2(0, 1)}, s, 16, "y = -2");
    ExpectVertex({Vec3(-1, -2, 3), Vec3(0, -1, 0), Vec2(0, 0)}, s, 17, "y = -2");
    ExpectTriangle(s, 8, 18, 17, 16, "y = -2");
    ExpectVertex({Vec3(-1, 2, -3), Vec3(0, 1, 0), Vec2(0, 1)}, s, 20, "y = 2");
    // The second triangle of the last face: 2 * 5 + 1 = 11. Its corners are 20 plus 0, 2 and 3,
    // the same pattern as triangle 1 of the first face.
    ExpectTriangle(s, 11, 20, 22, 23, "y = 2");
    box->Release();
}

TEST_F(ModelPrimitiveTest, CylinderCapsThenSideWithHalfLengthNormals)
{
    // With 4 sides the layout is bottom cap 0 to 3, top cap 4 to 7, then side pairs 8 to 15.
    // Triangles 0 to 2 are the bottom, 3 to 5 the top, 6 to 11 the side and 12 and 13 close the
    // tube.
    const int n = 4;
    Model* cylinder = Model::Cylinder(n);
    Surface* s = cylinder->GetSurface(0);
    ExpectVertex({Vec3(0.5f, -0.5f, 0), Vec3(0, -1, 0), Vec2(0, 0)}, s, 0, "bottom");
    // Step 1 of 4 is a quarter turn, which goes from +x to +z. This fixes the direction of travel
    // as well as the starting point.
    ExpectVertex({Vec3(0, -0.5f, 0.5f), Vec3(0, -1, 0), Vec2(0, 0)}, s, 1, "bottom");
    ExpectVertex({Vec3(0.5f, 0.5f, 0), Vec3(0, 1, 0), Vec2(0, 0)}, s, n, "top");
    // The side: top then bottom per step, the radial normal half a unit long.
    ExpectVertex({Vec3(0.5f, 0.5f, 0), Vec3(0.5f, 0, 0), Vec2(0, 0)}, s, 2 * n, "side");
    ExpectVertex({Vec3(0.5f, -0.5f, 0), Vec3(0.5f, 0, 0), Vec2(0, 0)}, s, 2 * n + 1, "side");
    ExpectVertex({Vec3(0, 0.5f, 0.5f), Vec3(0, 0, 0.5f), Vec2(0, 0)}, s, 2 * n + 2, "side");
    for (int v = 2 * n; v < 4 * n; ++v) EXPECT_NEAR(0.5f, s->GetVertexNormal(v).Length(), 1e-6f) << v;
    // The first cap triangle repeats vertex 0; the tube closes with its last two.
    ExpectTriangle(s, 0, 1, 0, 0, "bottom");
    ExpectTriangle(s, n - 1, n + 1, n, n, "top");
    // The first side quad is triangles 6 and 7, with corners 11, 9, 10 and 8, 10, 9. Even side
    // indices are at the top and odd ones at the bottom.
    ExpectTriangle(s, 2 * (n - 1), 2 * n + 3, 2 * n + 1, 2 * n + 2, "side");
    ExpectTriangle(s, 2 * (n - 1) + 1, 2 * n, 2 * n + 2, 2 * n + 1, "side");
    // The closing quad joins the last pair, 14 and 15, back to the first pair, 8 and 9. The
    // cylinder adds no duplicate step for this, unlike the cone.
    ExpectTriangle(s, 4 * n - 4, 2 * n, 2 * n + 1, 4 * n - 1, "closing");
    ExpectTriangle(s, 4 * n - 3, 2 * n, 4 * n - 1, 4 * n - 2, "closing");
    cylinder->Release();
}

TEST_F(ModelPrimitiveTest, ConeHasAnApexPerStepAndAClosingStep)
{
    const int n = 16;
    Model* cone = Model::Cone(n);
    Surface* s = cone->GetSurface(0);
    Vec3 slope = Vec3(1, 1, 0).Normalize();
    ExpectVertex({Vec3(0, 0.5f, 0), slope, Vec2(0, 0)}, s, 0, "apex");
    ExpectVertex({Vec3(0.5f, -0.5f, 0), slope, Vec2(0, 0)}, s, 1, "rim");
    ExpectVertex({Vec3(0.5f, -0.5f, 0), Vec3(0, -1, 0), Vec2(0, 0)}, s, 2, "base");
    // The loop includes n, because there is one step more than there are sides: 17 steps of apex,
    // rim and base vertex make the 51 vertices.
    for (int i = 0; i <= n; ++i) ExpectVec3Near(Vec3(0, 0.5f, 0), s->GetVertexPosition(3 * i), 1e-6f);
    // The last step lies on the first.
    ExpectVec3Near(s->GetVertexPosition(1), s->GetVertexPosition(3 * n + 1), 1e-5f);
    ExpectTriangle(s, 0, 3, 4, 1, "side");
    // Side and base triangles alternate, so the base ones have odd numbers. They fan out from
    // vertex 2, and the first repeats that vertex and has no area.
    ExpectTriangle(s, 1, 5, 2, 2, "base");
    // For 16 sides this is triangle 31 with corners 50, 2 and 47: the base vertices of the closing
    // step, of the first step and of the step before the closing one.
    ExpectTriangle(s, 2 * n - 1, 3 * n + 2, 2, 3 * n - 1, "base");
    cone->Release();
}

TEST_F(ModelPrimitiveTest, SphereNormalsAndTextureCoordinates)
{
    const int segments = 16;
    Model* sphere = Model::Sphere(segments);
    Surface* s = sphere->GetSurface(0);
    for (int v = 0; v < s->CountVertices(); ++v)
    {
        Vec3 p = s->GetVertexPosition(v);
        EXPECT_NEAR(0.5f, p.Length(), 1e-5f) << v;
        ExpectVec3Near(p.Normalize(), s->GetVertexNormal(v), 1e-5f);
    }
    // The step is 11.25 degrees for 16 segments, and serves both ways: 32 steps round the sphere
    // and 16 from pole to pole. The angles go to Math::Cos and Math::Sin in degrees.
    float div = 360.0f / (2 * segments);
    float udiv = 1.0f / (2 * segments);
    float vdiv = 1.0f / segments;
    // The first polar cap: the poles, then the ring below the top at longitude 90.
    ExpectVertex({Vec3(0, 0.5f, 0), Vec3(0, 1, 0), Vec2(1 - udiv / 2, 0)}, s, 0, "top pole");
    // A pole vertex takes the u at the middle of its own step, 1 - 1/64 = 0.984375 for the first,
    // so there is a pair of pole vertices per step and not one shared pair.
    ExpectVertex({Vec3(0, -0.5f, 0), Vec3(0, -1, 0), Vec2(1 - udiv / 2, 1)}, s, 1, "bottom pole");
    Vec3 ring(0, 0.5f * Math::Cos(div), 0.5f * Math::Sin(div));
    ExpectVertex({ring, ring.Normalize(), Vec2(1, vdiv)}, s, 2, "cap ring");
    Vec3 below(ring.x, -ring.y, ring.z);
    ExpectVertex({below, below.Normalize(), Vec2(1, 1 - vdiv)}, s, 3, "cap ring");
    // A cap step's six vertices are the two poles, then an upper and a lower ring vertex at this
    // longitude and the same two at the next. The top triangle uses the even ones, the bottom
    // triangle the odd ones.
    ExpectTriangle(s, 0, 0, 2, 4, "top cap");
    ExpectTriangle(s, 1, 5, 3, 1, "bottom cap");
    // The first band quad starts after the caps' 6 vertices per step.
    int band = 2 * segments * 6;
    Vec3 a(0, 0.5f * Math::Cos(div), 0.5f * Math::Sin(div));
    ExpectVertex({a, a.Normalize(), Vec2(1, vdiv)}, s, band, "band");
    Vec3 b(0, 0.5f * Math::Cos(2 * div), 0.5f * Math::Sin(2 * div));
    ExpectVertex({b, b.Normalize(), Vec2(1, 2 * vdiv)}, s, band + 1, "band");
    // Vertices 2 and 3 of a band quad lie one longitude step on, where u has dropped by 1/32. The
    // odd one is on the lower ring, hence 2 * vdiv.
    EXPECT_NEAR(1 - udiv, s->GetVertexTexCoords(band + 3, 0).x, 1e-6f);
    EXPECT_NEAR(2 * vdiv, s->GetVertexTexCoords(band + 3, 0).y, 1e-6f);
    // The caps take two triangles for each of the 32 steps, so the bands begin at triangle 64,
    // just as their vertices begin at 32 * 6 = 192.
    ExpectTriangle(s, 4 * segments, band + 2, band, band + 1, "band");
    ExpectTriangle(s, 4 * segments + 1, band + 3, band + 2, band + 1, "band");

    // Two segments: four steps of two triangles about the equator.
    Model* small = Model::Sphere(2);
    // With two segments there is no band, and the upper and lower rings fall together on the
    // equator. A step then needs 4 vertices instead of 6, which gives the 16 vertices and 8
    // triangles of the counts table.
    Surface* q = small->GetSurface(0);
    ExpectVertex({Vec3(0, 0, 0.5f), Vec3(0, 0, 1), Vec2(1, 0.5f)}, q, 2, "equator");
    ExpectVertex({Vec3(0.5f, 0, 0), Vec3(1, 0, 0), Vec2(0.75f, 0.5f)}, q, 3, "equator");
    ExpectTriangle(q, 0, 0, 2, 3, "top");
    ExpectTriangle(q, 1, 3, 2, 1, "bottom");
    small->Release();
    sphere->Release();
}

TEST_F(ModelPrimitiveTest, APrimitiveUnderAParentKeepsAnUnmovedGlobalBox)
{
    Pivot* parent = Pivot::Create();
    parent->SetPosition(10, 0, 0);
    Model* box = Model::Box(2, parent);
    EXPECT_EQ(parent, box->GetParent());
    // The box was given no position, so its global position is the parent's. The placement is
    // right at once, and just the global box lags behind.
    ExpectVec3Near(Vec3(10, 0, 0), box->GetPosition(true));
    // Until the bounds are next updated, the global box is the local one.
    ExpectVec3Near(Vec3(-1, -1, -1), box->GetAABB(Entity::GlobalAABB).min);
    ExpectVec3Near(Vec3(1, 1, 1), box->GetAABB(Entity::GlobalAABB).max);
    box->UpdateAABB(Entity::GlobalAABB);
    ExpectVec3Near(Vec3(10, 0, 0), box->GetAABB(Entity::GlobalAABB).center);
    parent->Release();
}
