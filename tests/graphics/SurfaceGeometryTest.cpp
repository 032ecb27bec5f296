// Whole-surface operations: normals, tangents, welding, splitting, texture
// mapping, transforms, appending, flipping, skinning, picking and extraction.
#include <cmath>

#include "graphics/MeshTestSupport.h"
#include "graphics/SkinningPose.h"
#include "math/Math.h"
#include "math/PickInfo.h"
#include "physics/Shape.h"
#include "support/TestPhysicsDriver.h"

namespace {
const float InvSqrt3 = 0.57735027f;


// Two separate triangles that share the corner position (0, 0, 0) under
// different vertex numbers: one in the plane y = 0 facing up, one in x = 0
// facing +x.
Surface* AddHinge(Surface* surface)
{
    surface->AddVertex(0, 0, 0);
    surface->AddVertex(0, 0, 1);
    surface->AddVertex(1, 0, 0);
    surface->AddVertex(0.005f, 0, 0);  // within 0.01 of vertex 0
    surface->AddVertex(0, 1, 0);
    surface->AddVertex(0, 0, 1);
    surface->AddTriangle(0, 1, 2);
    surface->AddTriangle(3, 4, 5);
    return surface;
}
}

TEST_F(MeshTest, NormalsShareByVertexNumberByPositionOrByAngle)
{
    // Shared by vertex number: both triangles of the quad face up.
    Surface* quad = NewQuad();
    ExpectVec3Near(Vec3(0, 1, 0), quad->GetTriangleNormal(0));
    quad->UpdateNormals();
    for (int v = 0; v < 4; ++v) ExpectVec3Near(Vec3(0, 1, 0), quad->GetVertexNormal(v));

    // By number, the hinge's corners keep their own faces' normals...
    Surface* hinge = AddHinge(NewSurface());
    Vec3 up = hinge->GetTriangleNormal(0);
    Vec3 side = hinge->GetTriangleNormal(1);
    ExpectVec3Near(Vec3(0, 1, 0), up);
    EXPECT_GT(side.x, 0.99f);
    hinge->UpdateNormals(false);
    ExpectVec3Near(up, hinge->GetVertexNormal(0));
    ExpectVec3Near(side, hinge->GetVertexNormal(3));
    // ...by position within 0.01, the two corners near the origin share the
    // normalised sum of both faces; vertices 1 and 5 (exactly equal) too.
    hinge->UpdateNormals(true, 0.01f, 180);
    Vec3 shared = (up + side).Normalize();
    for (int v : {0, 3, 1, 5}) ExpectVec3Near(shared, hinge->GetVertexNormal(v));
    ExpectVec3Near(up, hinge->GetVertexNormal(2));
    ExpectVec3Near(side, hinge->GetVertexNormal(4));
    // With a tolerance of 0 only exactly equal positions share.
    hinge->UpdateNormals(true, 0, 180);
    ExpectVec3Near(up, hinge->GetVertexNormal(0));
    ExpectVec3Near(shared, hinge->GetVertexNormal(1));

    // Faceted: every corner of the cube its own vertex with its face's normal.
    Surface* cube = NewCube();
    cube->UpdateNormals(true, 0.01f, 0);
    EXPECT_EQ(36, cube->CountVertices());
    for (int t = 0; t < 12; ++t)
        for (int k = 0; k < 3; ++k)
            ExpectVec3Near(cube->GetTriangleNormal(t), cube->GetVertexNormal(cube->GetTriangleVertex(t, k)));

    // Below 90 degrees the cube's faces stay apart; the corners weld back to 24.
    Surface* sharp = NewCube();
    sharp->UpdateNormals(true, 0.01f, 60);
    EXPECT_EQ(24, sharp->CountVertices());
    for (int t = 0; t < 12; ++t)
        for (int k = 0; k < 3; ++k)
            ExpectVec3Near(sharp->GetTriangleNormal(t), sharp->GetVertexNormal(sharp->GetTriangleVertex(t, k)));

    // Above 90 degrees the three faces at a corner meet: each corner gets the
    // normalised sum of the normals of the triangle corners at its position.
    Surface* reference = NewCube();
    Surface* round = NewCube();
    round->UpdateNormals(true, 0.01f, 120);
    EXPECT_EQ(8, round->CountVertices());
    for (int v = 0; v < 8; ++v)
    {
        Vec3 p = round->GetVertexPosition(v);
        Vec3 sum;
        for (int t = 0; t < 12; ++t)
            for (int k = 0; k < 3; ++k)
                if (reference->GetVertexPosition(reference->GetTriangleVertex(t, k)) == p)
                    sum += reference->GetTriangleNormal(t);
        ExpectVec3Near(sum.Normalize(), round->GetVertexNormal(v));
        // Pointing out of the cube, at the corner.
        EXPECT_GT(round->GetVertexNormal(v).Dot(Vec3(p.x * 2 - 1, p.y * 2 - 1, p.z * 2 - 1) * InvSqrt3), 0.9f);
    }
}

TEST_F(MeshTest, TangentsComeFromTheFirstUsableTriangle)
{
    Surface* surface = NewSurface();
    surface->AddVertex(0, 0, 0, 0, 1, 0, 0, 0);
    surface->AddVertex(1, 0, 0, 0, 1, 0, 1, 0);
    surface->AddVertex(0, 0, 1, 0, 1, 0, 0, 1);
    surface->AddVertex(5, 5, 5, 0, 1, 0, 0.5f, 0.5f);
    // A triangle that repeats a vertex is skipped; so is one without area in texture space.
    surface->AddTriangle(3, 3, 0);
    surface->AddTriangle(0, 0, 0);
    EXPECT_TRUE(surface->UpdateTangentsAndBinormals());
    EXPECT_EQ(nullptr, surface->tangents);

    surface->AddTriangle(0, 1, 2);
    surface->AddTriangle(2, 1, 3);
    surface->SetVertexTexCoords(3, 0.5f, 0.5f);
    EXPECT_TRUE(surface->tangentsstale);
    surface->Update();
    EXPECT_FALSE(surface->tangentsstale);
    for (int v = 0; v < 3; ++v)
    {
        ExpectVec3Near(Vec3(1, 0, 0), surface->GetVertexTangent(v));
        ExpectVec3Near(Vec3(0, 0, 1), surface->GetVertexBinormal(v));
    }
    // Vertex 3 takes the second triangle's.
    EXPECT_NE(0, surface->GetVertexTangent(3).Length());
}

TEST_F(MeshTest, WeldMergesEqualVerticesAndNumbersThemByFirstUse)
{
    struct Case
    {
        const char* name;
        float tolerance;
        float offset;     // of the second copy of vertex 0
        int bone;         // bone index 0 of that copy
        int vertices;     // after the weld
    };
    const Case cases[] = {
        {"exact copies merge", 0, 0, 0, 3},
        {"near copies stay apart without tolerance", 0, 0.0005f, 0, 4},
        {"near copies merge within tolerance", 0.001f, 0.0005f, 0, 3},
        {"other bones stay apart", 0.001f, 0.0005f, 2, 4},
        {"copies beyond the tolerance stay apart", 0.001f, 0.002f, 0, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Surface* surface = NewSurface();
        surface->AddVertex(9, 9, 9);  // used by no index: removed
        surface->AddVertex(0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1);
        surface->AddVertex(1, 0, 0, 0, 1, 0);
        surface->AddVertex(0, 0, 1, 0, 1, 0);
        surface->AddVertex(c.offset, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1);
        if (c.bone != 0)
        {
            surface->SetVertexBoneIndice(4, 0, c.bone);
            surface->SetVertexBoneWeight(4, 0, 1);
        }
        surface->AddTriangle(3, 1, 2);
        surface->AddTriangle(4, 3, 2);
        surface->Weld(c.tolerance);
        EXPECT_EQ(c.vertices, surface->CountVertices());
        // Numbered by first use: 3, 1, 2 become 0, 1, 2.
        ExpectVec3Near(Vec3(0, 0, 1), surface->GetVertexPosition(0));
        ExpectVec3Near(Vec3(c.vertices == 3 ? c.offset / 2 : 0, 0, 0), surface->GetVertexPosition(1));
        EXPECT_EQ((c.vertices == 3 ? 1 : 3), surface->GetIndice(3));
        ExpectVec4Near(Vec4(1, 0, 0, 1), surface->GetVertexColor(1));
        ExpectVec3Near(Vec3(0, 1, 0), surface->GetVertexNormal(2));
    }
}

TEST_F(MeshTest, WeldGroupsByEachGroupsFirstVertexNotByChains)
{
    // Five vertices 0.0008 apart along x: each is within 0.001 of its
    // neighbours, so a chain would merge them all; groups take only the
    // vertices within the tolerance of their first.
    Surface* surface = NewSurface();
    for (int v = 0; v < 5; ++v) surface->AddVertex(v * 0.0008f, 0, 0);
    for (int v = 0; v < 5; ++v) surface->AddIndice(v);
    surface->Weld(0.001f);
    EXPECT_EQ(3, surface->CountVertices());
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 2}),
              (std::vector<int>{surface->GetIndice(0), surface->GetIndice(1), surface->GetIndice(2),
                                surface->GetIndice(3), surface->GetIndice(4)}));
    // Each member counts once per use in its group's mean.
    ExpectVec3Near(Vec3(0.0004f, 0, 0), surface->GetVertexPosition(0));
    ExpectVec3Near(Vec3(0.0032f, 0, 0), surface->GetVertexPosition(2));
}

TEST_F(MeshTest, SplittingGivesEveryIndexItsOwnVertex)
{
    Surface* quad = NewQuad();
    quad->SetVertexTangent(2, 1, 0, 0);
    quad->SplitVertices();
    EXPECT_EQ(6, quad->CountVertices());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(i, quad->GetIndice(i));
    ExpectVec3Near(Vec3(1, 0, 1), quad->GetVertexPosition(1));
    ExpectVec3Near(Vec3(1, 0, 0), quad->GetVertexTangent(1));
    ExpectVec3Near(Vec3(1, 0, 0), quad->GetVertexTangent(5));

    // Past 65535 indices the list widens instead of keeping low 16 bits.
    Surface* large = NewSurface();
    large->AddVertex(0, 0, 0);
    large->AddVertex(1, 0, 0);
    large->AddVertex(0, 0, 1);
    for (int t = 0; t < 25000; ++t) large->AddTriangle(0, 2, 1);
    large->SplitFaces();
    EXPECT_EQ(4, large->bytesperindex);
    EXPECT_EQ(75000, large->CountVertices());
    EXPECT_EQ(74999, large->GetIndice(74999));
    ExpectVec3Near(Vec3(0, 1, 0), large->GetVertexNormal(74999));
}

TEST_F(MeshTest, TextureMappingModes)
{
    struct Case
    {
        const char* name;
        int mode;
        Vec3 position;
        Vec2 before;
        Mat4 matrix;
        float scale;
        Vec2 expected;
    };
    Mat4 moved;
    moved.SetTranslation(1, 0, 0);
    const Case cases[] = {
        {"planar", 1, Vec3(0.5f, 3, 0.25f), Vec2(0, 0), Mat4(), 2, Vec2(1, 0.5f)},
        {"planar in the matrix's space", 1, Vec3(0.5f, 3, 0.25f), Vec2(0, 0), moved, 1, Vec2(-0.5f, 0.25f)},
        {"spherical", 3, Vec3(0, 2, 0), Vec2(0, 0), Mat4(), 1, Vec2(0.5f, 1)},
        {"spherical from below", 3, Vec3(0, -2, 0), Vec2(0, 0), Mat4(), 1, Vec2(0.5f, 2)},
        {"cylindrical", 4, Vec3(0, 3, -2), Vec2(0, 0), Mat4(), 1, Vec2(0.5f, 3)},
        {"coordinates", 0, Vec3(5, 5, 5), Vec2(0.25f, 0.5f), moved, 2, Vec2(-1.5f, 1)},
        {"unknown mode keeps them", 9, Vec3(5, 5, 5), Vec2(0.25f, 0.5f), Mat4(), 2, Vec2(0.5f, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Surface* surface = NewSurface();
        surface->AddVertex(c.position, Vec3(0), c.before, c.before);
        surface->MapTexCoords(c.mode, c.matrix, c.scale, c.scale, 1);
        EXPECT_NEAR(c.expected.x, surface->GetVertexTexCoords(0, 1).x, DefaultTolerance);
        EXPECT_NEAR(c.expected.y, surface->GetVertexTexCoords(0, 1).y, DefaultTolerance);
        EXPECT_EQ(c.before.x, surface->GetVertexTexCoords(0, 0).x);
    }

    // Box mapping: a triangle in the plane y = 0 maps its corners to (x, z).
    Surface* quad = NewQuad();
    quad->MapTexCoords(2, Mat4(), 1, 1, 0);
    EXPECT_EQ(4, quad->CountVertices());
    for (int v = 0; v < 4; ++v)
    {
        Vec3 p = quad->GetVertexPosition(v);
        EXPECT_EQ(p.x, quad->GetVertexTexCoords(v, 0).x);
        EXPECT_EQ(p.z, quad->GetVertexTexCoords(v, 0).y);
    }
}

TEST_F(MeshTest, TransformsMoveThePointsAndTheBox)
{
    struct Case
    {
        const char* name;
        void (*apply)(Surface*);
        Vec3 position;  // of the vertex at (1, 2, 3)
        Vec3 normal;    // of its normal (0, 1, 0)
    };
    const Case cases[] = {
        {"translate", [](Surface* s) { s->Translate(1, 1, 1); }, Vec3(2, 3, 4), Vec3(0, 1, 0)},
        {"scale, normals not renormalised", [](Surface* s) { s->Scale(2, 3, 4); }, Vec3(2, 6, 12), Vec3(0, 3, 0)},
        {"rotate 90 about y", [](Surface* s) { s->Rotate(0, 90, 0); }, Vec3(-3, 2, 1), Vec3(0, 1, 0)},
        {"rotate 90 about x", [](Surface* s) { s->Rotate(90, 0, 0); }, Vec3(1, -3, 2), Vec3(0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Surface* surface = NewSurface();
        surface->AddVertex(1, 2, 3, 0, 1, 0);
        surface->AddVertex(0, 0, 0);
        c.apply(surface);
        ExpectVec3Near(c.position, surface->GetVertexPosition(0), 1e-5f);
        ExpectVec3Near(c.normal, surface->GetVertexNormal(0), 1e-5f);
        AABB box = surface->GetAABB();
        ExpectVec3Near(Math::Min(c.position, surface->GetVertexPosition(1)), box.min, 1e-5f);
        ExpectVec3Near(Math::Max(c.position, surface->GetVertexPosition(1)), box.max, 1e-5f);
    }
}

TEST_F(MeshTest, AddAppendsATransformedCopyAfterTheTargetsVertices)
{
    Surface* source = NewSurface();
    source->AddVertex(0, 0, 0, 0, 2, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 1);
    source->AddVertex(1, 0, 0, 0, 2, 0);
    source->AddVertex(0, 0, 1, 0, 2, 0);
    source->AddTriangle(0, 2, 1);
    source->SetVertexBoneWeight(0, 0, 1);
    Surface* target = NewSurface();
    for (int v = 0; v < 4; ++v) target->AddVertex(float(v), 5, 5);
    Mat4 matrix;
    matrix.SetRotation(0, 0, 90);
    matrix.t = Vec4(10, 0, 0, 1);

    source->Add(target, matrix);
    EXPECT_EQ(3, source->CountVertices());
    EXPECT_EQ(7, target->CountVertices());
    EXPECT_EQ(4, target->GetIndice(0));
    EXPECT_EQ(6, target->GetIndice(1));
    EXPECT_EQ(5, target->GetIndice(2));
    ExpectVec3Near(Vec3(10, 1, 0), target->GetVertexPosition(5), 1e-5f);
    ExpectVec3Near(Vec3(-1, 0, 0), target->GetVertexNormal(4), 1e-5f);  // turned and normalised
    ExpectVec4Near(Vec4(1, 0, 0, 1), target->GetVertexColor(4));
    EXPECT_EQ(0.5f, target->GetVertexTexCoords(4).x);
    EXPECT_EQ(nullptr, target->boneweights);
    source->Add(nullptr, matrix);
}

TEST_F(MeshTest, FlippingTwiceRestoresIndicesAndNormals)
{
    Surface* surface = NewQuad();
    surface->UpdateNormals();
    std::vector<int> indices;
    for (int i = 0; i < 6; ++i) indices.push_back(surface->GetIndice(i));
    surface->FlipNormals();
    EXPECT_EQ(indices[2], surface->GetIndice(0));
    ExpectVec3Near(Vec3(0, -1, 0), surface->GetVertexNormal(0));
    ExpectVec3Near(Vec3(0, -1, 0), surface->GetTriangleNormal(1));
    surface->FlipNormals();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[i], surface->GetIndice(i));
    ExpectVec3Near(Vec3(0, 1, 0), surface->GetVertexNormal(3));
}

TEST_F(MeshTest, SkinningFillsTheBoneMatrixListUpTo256Bones)
{
    Surface* surface = NewQuad();
    graphics.driver->apilevel = 400;
    Mat4 bonematrix;
    bonematrix.SetTranslation(0, 2, 0);
    Mat4 offset;
    offset.SetTranslation(1, 0, 0);
    for (int bones : {3, 255, 256, 300})
    {
        SCOPED_TRACE(bones);
        std::vector<float> list;
        SkinningPose pose;
        pose.matrix.SetTranslation(0, 0, 5);
        pose.bones.resize(static_cast<size_t>(bones));
        for (SkinningBone& bone : pose.bones)
        {
            bone.matrix = &bonematrix;
            bone.offset = &offset;
        }
        pose.bones[1] = SkinningBone();  // no bone with this number
        pose.bonematrices = &list;
        surface->UpdateSkinning(pose);
        int used = bones < 256 ? bones : 256;
        EXPECT_EQ(size_t(used * 16), list.size());
        // The model's inverse, then the bone, then its offset: a translation of (1, 2, -5).
        ExpectMat4Near(Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, -5, 1), Mat4(&list[0]));
        ExpectMat4Near(Mat4(), Mat4(&list[16]));  // the missing bone's entry stays the identity
        ExpectMat4Near(Mat4(&list[0]), Mat4(&list[(used - 1) * 16]));
        EXPECT_EQ(nullptr, surface->skinnedpositions);
    }
}

TEST_F(MeshTest, SkinningOnTheProcessorDeformsCopiesOfPositionsAndNormals)
{
    Surface* surface = NewSurface();
    surface->AddVertex(1, 0, 0, 0, 1, 0);
    surface->AddVertex(0, 0, 0, 1, 0, 0);
    surface->AddVertex(0, 1, 0, 1, 0, 0);
    // Vertex 0 follows bone 0 alone; vertex 1 half bone 0, half bone 1; vertex 2 only a missing bone.
    surface->SetVertexBoneWeight(0, 0, 1);
    surface->SetVertexBoneWeight(1, 0, 0.5f);
    surface->SetVertexBoneIndice(1, 1, 1);
    surface->SetVertexBoneWeight(1, 1, 0.5f);
    surface->SetVertexBoneIndice(2, 0, 2);
    surface->SetVertexBoneWeight(2, 0, 1);
    Mat4 turned;
    turned.SetRotation(0, 0, 90);
    Mat4 moved;
    moved.SetTranslation(0, 0, 4);
    Mat4 identity;
    float skins[3][16];
    for (auto& skin : skins)
        for (int n = 0; n < 16; ++n) skin[n] = n % 5 == 0 ? 1.0f : 0.0f;
    SkinningPose pose;
    pose.bones = {SkinningBone{&turned, &identity, skins[0]}, SkinningBone{&moved, &identity, skins[1]},
                  SkinningBone{nullptr, nullptr, skins[2]}};
    graphics.driver->apilevel = 210;
    graphics.driver->uploads = 0;
    surface->UpdateSkinning(pose);

    ASSERT_NE(nullptr, surface->skinnedpositions);
    ASSERT_NE(nullptr, surface->skinnednormals);
    EXPECT_TRUE(surface->skinnedpositions->dynamic);
    EXPECT_EQ(2, graphics.driver->uploads);
    ExpectMat4Near(turned, Mat4(skins[0]));
    const float* p = reinterpret_cast<const float*>(surface->skinnedpositions->data->GetBuffer());
    const float* n = reinterpret_cast<const float*>(surface->skinnednormals->data->GetBuffer());
    ExpectVec3Near(Vec3(0, 1, 0), Vec3(p[0], p[1], p[2]));
    ExpectVec3Near(Vec3(-1, 0, 0), Vec3(n[0], n[1], n[2]));
    ExpectVec3Near(Vec3(0, 0, 2), Vec3(p[3], p[4], p[5]), 1e-2f);
    ExpectVec3Near(Vec3(0, 1, 0), Vec3(p[6], p[7], p[8]));  // kept: no bone counted
    // The surface's own arrays keep the rest pose.
    ExpectVec3Near(Vec3(1, 0, 0), surface->GetVertexPosition(0));
}

TEST_F(MeshTest, PickingAndExtractionGoThroughAPolyMeshShape)
{
    ScopedCurrent<TestPhysicsDriver> physics;
    Surface* quad = NewQuad();
    PickInfo pick;
    EXPECT_EQ(nullptr, quad->pickshape);
    EXPECT_TRUE(quad->Pick(Vec3(0.25f, 1, 0.75f), Vec3(0.25f, -1, 0.75f), pick));
    ExpectVec3Near(Vec3(0.25f, 0, 0.75f), pick.position);
    ExpectVec3Near(Vec3(0, 1, 0), pick.normal);
    EXPECT_EQ(1, pick.triangle);
    ASSERT_NE(nullptr, quad->pickshape);
    // From below the front faces are not hit; a radius reaches past an edge.
    EXPECT_FALSE(quad->Pick(Vec3(0.5f, -1, 0.5f), Vec3(0.5f, 1, 0.5f), pick));
    EXPECT_FALSE(quad->Pick(Vec3(1.2f, 1, 0.5f), Vec3(1.2f, -1, 0.5f), pick));
    EXPECT_TRUE(quad->Pick(Vec3(1.2f, 1, 0.5f), Vec3(1.2f, -1, 0.5f), pick, Vec3(0.3f, 0.3f, 0.3f)));

    // Any vertex or index change drops the shape, and so does Update; the next pick makes it again.
    quad->SetVertexPosition(0, 0, 0, 0);
    EXPECT_EQ(nullptr, quad->pickshape);
    quad->Update();
    EXPECT_EQ(nullptr, quad->pickshape);
    EXPECT_TRUE(quad->Pick(Vec3(0.25f, 1, 0.75f), Vec3(0.25f, -1, 0.75f), pick));
    EXPECT_NE(nullptr, quad->pickshape);

    // Extraction selects the triangles whose bounds touch the box: a second
    // quad five units along x stays out.
    Mat4 along;
    along.SetTranslation(5, 0, 0);
    quad->Add(quad, along);
    Ref<Surface> part = Ref<Surface>::Adopt(quad->Extract(AABB(4.5f, -1, 0.5f, 7, 1, 0.6f)));
    ASSERT_NE(nullptr, part);
    EXPECT_EQ(2, part->CountTriangles());
    EXPECT_EQ(6, part->CountVertices());
    for (int v = 0; v < 6; ++v) EXPECT_GE(part->GetVertexPosition(v).x, 5);
    ExpectVec3Near(Vec3(0, 1, 0), part->GetTriangleNormal(0));
    Ref<Surface> both = Ref<Surface>::Adopt(quad->Extract(AABB(-1, -1, -1, 7, 1, 2)));
    EXPECT_EQ(4, both->CountTriangles());
    EXPECT_EQ(nullptr, quad->Extract(AABB(15, 5, 5, 16, 6, 6)));

    // Only triangles pick.
    Surface* lines = NewQuad();
    lines->primitivetype = Surface::Lines;
    EXPECT_FALSE(lines->Pick(Vec3(0.5f, 1, 0.5f), Vec3(0.5f, -1, 0.5f), pick));
    EXPECT_EQ(nullptr, lines->pickshape);
    EXPECT_EQ(nullptr, lines->Extract(AABB(-1, -1, -1, 2, 1, 2)));
    // The shapes go before their physics driver.
    made.clear();
}
