// Brushes on the CPU driver: the five shapes with their faces, planes and
// surfaces, building from vertices and faces, texture coordinates through the
// faces, boxes, smoothing across faces and across touching brushes, faces
// culled for both projections, brush points in orthographic editor views,
// picks that name the face, convex shapes through the test physics driver,
// editing and copies.
#include <cmath>
#include <string>
#include <vector>

#include "entities/Brush.h"
#include "entities/Camera.h"
#include "graphics/Material.h"
#include "math/PickInfo.h"
#include "physics/Collision.h"
#include "scene/SceneFixture.h"
#include "support/TestConvexHullShape.h"

namespace {
// No hull vertex in front of any face, every face through its corners, with a built surface.
void ExpectBuiltOutwardFaces(Brush* brush)
{
    // Because the helper returns void, a failed ASSERT leaves only the helper: the calling test
    // goes on with its next statement.
    for (int f = 0; f < brush->CountFaces(); ++f)
    {
        Face* face = brush->GetFace(f);
        ASSERT_NE(nullptr, face->surface) << "face " << f;
        // Every face has a surface vertex for each of its own corners, so corners are not shared
        // between faces. The tests below rely on this when they read surface vertex k as the
        // face's corner k.
        EXPECT_EQ(face->CountIndices(), face->surface->CountVertices()) << "face " << f;
        // With a normal of length 1 the plane distance below is in world units, which gives the
        // 0.001 tolerance its meaning.
        EXPECT_NEAR(1, face->plane.GetNormal().Length(), 1e-5f) << "face " << f;
        // In a convex solid every hull vertex lies on or behind every face plane. A face wound
        // inwards fails at once: on a box 2 wide, the opposite corners would be 2 in front of it.
        for (int v = 0; v < brush->hull->CountVertices(); ++v)
            EXPECT_LE(face->plane.DistanceToPoint(brush->GetVertex(v)), 0.001f) << "face " << f << " vertex " << v;
    }
}

// The face whose plane normal is closest to n.
Face* FaceAlong(Brush* brush, const Vec3& n)
{
    Face* best = nullptr;
    // Only the dot products are compared, so n need not have length 1. A tie keeps the face with
    // the lower index, and a brush without faces gives null.
    for (int f = 0; f < brush->CountFaces(); ++f)
        if (best == nullptr || brush->GetFace(f)->plane.GetNormal().Dot(n) > best->plane.GetNormal().Dot(n))
            best = brush->GetFace(f);
    return best;
}

// The normal of the face's corner at hull vertex position p.
Vec3 NormalAt(Face* face, const Vec3& p)
{
    // Positions are compared in the brush's own space, where the surface stores them. The
    // tolerance absorbs rounding, and the first matching corner wins.
    for (int k = 0; k < face->surface->CountVertices(); ++k)
        if ((face->surface->GetVertexPosition(k) - p).Length() < 1e-4f) return face->surface->GetVertexNormal(k);
    // ADD_FAILURE records the failure without returning, so a value is still needed. The zero
    // vector cannot pass for a unit normal in the caller's comparison.
    ADD_FAILURE() << "no corner at " << p.ToString();
    return Vec3();
}
}

// Adds nothing to SceneTest, but as a type of its own it gives these tests their own suite name.
class BrushTest : public SceneTest
{
};

TEST_F(BrushTest, TheFiveShapesAreBuiltReadyToDraw)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        Brush* (*make)();
        int faces;  // 0: the shape is refused
        Vec3 size;
    };
    // The face counts follow from the sides: a cylinder of 8 has 8 sides and 2 caps, which makes
    // 10, and a cone of 8 has 8 sides and a base, which makes 9. The sphere's -1 means that its
    // count is not checked.
    const std::vector<Case> cases = {
        {"box", [] { return Brush::Box(2, 4, 6); }, 6, Vec3(2, 4, 6)},
        {"wedge", [] { return Brush::Wedge(2, 4, 6); }, 5, Vec3(2, 4, 6)},
        {"cylinder", [] { return Brush::Cylinder(2, 4, 2, 8); }, 10, Vec3(2, 4, 2)},
        {"cone", [] { return Brush::Cone(2, 4, 2, 8); }, 9, Vec3(2, 4, 2)},
        {"sphere", [] { return Brush::Sphere(2, 2, 2, 8); }, -1, Vec3(2, 2, 2)},
        {"cylinder of 2 sides", [] { return Brush::Cylinder(1, 1, 1, 2); }, 0, Vec3()},
        {"cone of 2 sides", [] { return Brush::Cone(1, 1, 1, 2); }, 0, Vec3()},
        {"sphere of 1 segment", [] { return Brush::Sphere(1, 1, 1, 1); }, 0, Vec3()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Brush* brush = c.make();
        // A refused shape comes back as null, so there is nothing to inspect or release.
        if (c.faces == 0)
        {
            EXPECT_EQ(nullptr, brush);
            continue;
        }
        ASSERT_NE(nullptr, brush);
        EXPECT_EQ(Object::BrushClass, brush->GetClass());
        EXPECT_EQ("Brush", brush->GetClassName());
        if (c.faces > 0)
        {
            EXPECT_EQ(c.faces, brush->CountFaces());
        }
        ExpectBuiltOutwardFaces(brush);
        // The brush is still at the origin, unrotated and unscaled, so its local and global boxes
        // must have the same size.
        ExpectVec3Near(c.size, brush->GetAABB(Entity::LocalAABB).size, 1e-4f);
        ExpectVec3Near(c.size, brush->GetAABB().size, 1e-4f);
        EXPECT_EQ(Collision::Scene, brush->GetCollisionType());
        EXPECT_EQ(1, brush->GetShadowMode());
        EXPECT_TRUE(brush->GetNavigationMode());
        EXPECT_EQ(1, brush->renderables);
        ASSERT_NE(nullptr, brush->hull->wiresurface);
        // The wire surface has one vertex for each hull vertex, unlike the face surfaces, which
        // repeat a corner for every face that meets there.
        EXPECT_EQ(brush->hull->CountVertices(), brush->hull->wiresurface->CountVertices());
        brush->Release();
    }
}

TEST_F(BrushTest, BuildTurnsVerticesAndFacesIntoASolid)
{
    Brush* brush = Brush::Create();
    Ref<Material> stone = Ref<Material>::Adopt(Material::Create());
    // The material is set before any face is added, because AddFace is expected to hand it on to
    // each new face.
    brush->SetMaterial(stone);
    // A tetrahedron; the last face is wound the wrong way round.
    brush->AddVertex(0, 0, 0);
    brush->AddVertex(1, 0, 0);
    brush->AddVertex(0, 0, 1);
    // AddVertex returns the index of the new vertex, counted from 0, so the fourth one gives 3.
    // The face lists below use these indices.
    EXPECT_EQ(3, brush->AddVertex(0, 1, 0));
    // For the first face the cross product of its edges, (1, 0, 0) x (0, 0, 1), is (0, -1, 0),
    // which points out of the solid. For {1, 2, 3} it is (-1, -1, -1), which points inwards, so
    // Build has to turn that face round.
    const std::vector<std::vector<int>> faces = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 2, 3}};
    for (const std::vector<int>& corners : faces)
    {
        Face* face = brush->AddFace();
        EXPECT_EQ(stone.Get(), face->GetMaterial()) << "the brush's material";
        for (int v : corners) face->AddIndice(v);
    }
    // The brush is moved before Build, so the global box checked below shows that the position was
    // taken into account: the local centre 0.5 becomes 10.5 along x.
    brush->SetPosition(10, 0, 0);
    brush->Build();
    EXPECT_EQ(4, brush->CountFaces());
    ExpectBuiltOutwardFaces(brush);
    ExpectVec3Near(Vec3(0.5f, 0.5f, 0.5f), brush->GetAABB(Entity::LocalAABB).center);
    ExpectVec3Near(Vec3(10.5f, 0.5f, 0.5f), brush->GetAABB().center);
    // Flat faces: every corner has its face's normal.
    Face* slope = FaceAlong(brush, Vec3(1, 1, 1));
    for (int k = 0; k < 3; ++k) ExpectVec3Near(Vec3(1, 1, 1).Normalize(), slope->surface->GetVertexNormal(k));
    EXPECT_EQ(stone.Get(), slope->surface->GetMaterial());
    ASSERT_NE(nullptr, brush->GetShape()) << "built with the brush";
    EXPECT_EQ(Shape::ConvexHullShape, brush->GetShape()->kind);
    // The four faces have the indices 0 to 3, so 4 is the first one out of range.
    EXPECT_ENGINE_ERROR(brush->GetFace(4), "Face index out of range.");
    brush->Release();
}

TEST_F(BrushTest, TextureCoordinatesAreMappedInGlobalSpaceThroughTheFaces)
{
    Brush* brush = Brush::Box(2, 2, 2);
    Face* top = FaceAlong(brush, Vec3(0, 1, 0));
    Face* side = FaceAlong(brush, Vec3(1, 0, 0));
    // The brush is never rotated or scaled here, so a corner's global position is its local
    // position plus offset, and the expected coordinates can be worked out from that sum.
    auto expect = [&](const Vec3& offset) {
        // Top faces: u along x, v against z; faces along x: u against z, v down y.
        for (int k = 0; k < 4; ++k)
        {
            Vec3 g = top->surface->GetVertexPosition(k) + offset;
            Vec2 uv = top->surface->GetVertexTexCoords(k);
            EXPECT_NEAR(g.x, uv.x, 1e-5f);
            EXPECT_NEAR(-g.z, uv.y, 1e-5f);
            Vec3 s = side->surface->GetVertexPosition(k) + offset;
            Vec2 st = side->surface->GetVertexTexCoords(k);
            EXPECT_NEAR(s.z, st.x, 1e-5f);
            EXPECT_NEAR(-s.y, st.y, 1e-5f);
        }
    };
    expect(Vec3(0, 0, 0));
    brush->SetPosition(3, 5, 7);
    // The coordinates are stored in the face surfaces, so after the move they are built again
    // before they are compared with the new global positions.
    brush->BuildTexCoords();
    expect(Vec3(3, 5, 7));
    // The face's shift and scale: half a repeat per unit, shifted by a quarter.
    top->SetTextureScale(2, 2);
    top->SetTextureShift(0.25f, 0);
    brush->BuildTexCoords();
    // The scale divides and the shift is then subtracted. A corner at local x = 1 is at global x =
    // 4, which gives 4 / 2 - 0.25 = 1.75.
    EXPECT_NEAR((top->surface->GetVertexPosition(0).x + 3) / 2 - 0.25f, top->surface->GetVertexTexCoords(0).x, 1e-5f);
    brush->Release();
}

TEST_F(BrushTest, NormalsAreSmoothedAcrossFacesAndTouchingBrushes)
{
    Brush* left = Brush::Box(2, 2, 2);
    Brush* right = Brush::Box(2, 2, 2);
    right->SetPosition(2, 0, 0);
    // The moved box gets its new global bounds first and the octree is updated after that, both
    // before any normals are built, so that left's neighbour is registered where it now stands.
    right->UpdateAABB(Entity::GlobalAABB);
    // This box is put in left's smoothing group in every case but shares no corner with it, so it
    // must not affect the expected normals.
    Brush* far = Brush::Box(2, 2, 2);
    far->SetPosition(50, 0, 0);
    world->UpdateOctree();
    Vec3 corner(1, 1, 1);  // where left's +x, +y and +z faces meet right's -x, +y and +z faces
    Face* top = FaceAlong(left, Vec3(0, 1, 0));
    Face* end = FaceAlong(left, Vec3(1, 0, 0));

    struct Case
    {
        const char* what;
        int leftgroups;
        int rightgroups;
        float angle;
        Vec3 top;  // the top face's normal at the corner
        Vec3 end;  // the +x face's
    };
    // At 45 degrees the limit for the dot product is -0.5. For the top face all six normals at the
    // corner pass: +y and +z count twice while +x and -x cancel, which gives (0, 2, 2). For the +x
    // face the neighbour's -x face has -1 and drops out, which leaves (1, 2, 2). At 100 degrees
    // the limit is about 0.11, so perpendicular faces drop out too.
    const std::vector<Case> cases = {
        {"no groups: flat", 0, 0, 45, Vec3(0, 1, 0), Vec3(1, 0, 0)},
        // The neighbour's -x face is opposite the +x face: outside the angle.
        {"both in group 1", 1, 1, 45, Vec3(0, 1, 1).Normalize(), Vec3(1, 2, 2).Normalize()},
        {"the neighbour in another group", 1, 2, 45, Vec3(1, 1, 1).Normalize(), Vec3(1, 1, 1).Normalize()},
        // The angle test is linear: 90 degrees compares the dot product with 0, 0 degrees with -1.
        {"a smoothing angle of 90", 1, 1, 90, Vec3(0, 1, 1).Normalize(), Vec3(1, 2, 2).Normalize()},
        {"a smoothing angle of 0", 1, 1, 0, Vec3(0, 1, 1).Normalize(), Vec3(0, 1, 1).Normalize()},
        {"a smoothing angle of 100", 1, 1, 100, Vec3(0, 1, 0), Vec3(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The boxes are reused from case to case, so all the groups are set again and nothing
        // carries over from the case before.
        for (int f = 0; f < 6; ++f)
        {
            left->GetFace(f)->SetSmoothGroup(c.leftgroups);
            right->GetFace(f)->SetSmoothGroup(c.rightgroups);
            far->GetFace(f)->SetSmoothGroup(c.leftgroups);
        }
        // Only left's angle is set, because only left's normals are built and checked.
        left->smoothingangle = c.angle;
        left->BuildNormals();
        // Left stands at the origin without rotation, so the shared corner has the same
        // coordinates in its space and in the world.
        ExpectVec3Near(c.top, NormalAt(top, corner), 1e-5f);
        ExpectVec3Near(c.end, NormalAt(end, corner), 1e-5f);
        // The solid surface of the hull carries the same normals.
        int offset = top->solidsurfaceoffset;
        // The offset is where this face's vertices begin in the hull's shared solid surface, in
        // the same order as in the face's own surface. A negative one would make the reads below
        // meaningless.
        ASSERT_GE(offset, 0);
        for (int k = 0; k < 4; ++k)
            ExpectVec3Near(top->surface->GetVertexNormal(k), left->hull->solidsurface->GetVertexNormal(offset + k));
    }
    // The member is static, so anything one call left in it would still be there when another
    // brush builds its normals.
    EXPECT_TRUE(Brush::gathered.empty()) << "emptied after the call";
    far->Release();
    right->Release();
    left->Release();
}

// Draws brushes through a camera that the fixture creates and releases itself. The tests see what
// was queued through the camera's batches, with no pixels involved.
class BrushDrawTest : public SceneTest
{
protected:
    // The cast is unchecked and holds only while the CPU driver is the one that creates the
    // camera.
    BrushDrawTest() : camera(static_cast<CpuCamera*>(Camera::Create())) {}
    ~BrushDrawTest() override { camera->Release(); }

    // The faces of brush (by their normals) that one draw queues, and the colour of their instances.
    std::vector<Vec3> Drawn(Brush* brush, Vec4* color = nullptr)
    {
        // Draw only queues batches on the camera. They are read and then cleared below, so each
        // call reports a single draw.
        brush->Draw(camera, false, false);
        std::vector<Vec3> normals;
        for (Batch* batch : camera->batches)
        {
            // Each face has a surface of its own, so comparing the surface pointers tells which
            // face a batch came from.
            for (int f = 0; f < brush->CountFaces(); ++f)
                if (brush->GetFace(f)->surface == batch->surface) normals.push_back(brush->GetFace(f)->plane.GetNormal());
            // A zero vector stands for the wire surface. It cannot be mistaken for a face, whose
            // normal has length 1.
            if (batch->surface == brush->hull->wiresurface) normals.push_back(Vec3(0, 0, 0));
            if (color != nullptr)
            {
                // The colour travels in the fourth element of each group of four floats in the
                // instance's matrix. With several batches the last one's colour is kept, so ask
                // for it when a single batch is expected.
                const float* r = batch->instancedata.data();
                *color = Vec4(r[3], r[7], r[11], r[15]);
            }
        }
        camera->ClearBatches();
        return normals;
    }

    CpuCamera* camera;
};

TEST_F(BrushDrawTest, OnlyTheFacesTurnedTowardsTheCameraAreQueued)
{
    Brush* brush = Brush::Box(2, 2, 2);
    struct Case
    {
        const char* what;
        int projection;
        Vec3 eye;
        std::vector<Vec3> faces;
    };
    // In perspective a face is queued when the eye is in front of its plane. From (5, 5, -10) the
    // distances are 4 to the +x face, 4 to the +y face and 9 to the -z face. From (0, 0.5, 0) even
    // the nearest, the +y face, is at -0.5, so nothing is queued. The camera is never turned and
    // looks along +z, so orthographic views show only the -z face.
    const std::vector<Case> cases = {
        {"in front", Camera::Perspective, Vec3(0, 0, -10), {Vec3(0, 0, -1)}},
        {"above a corner", Camera::Perspective, Vec3(5, 5, -10), {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, -1)}},
        {"inside", Camera::Perspective, Vec3(0, 0.5f, 0), {}},
        // Orthographic: by the view axis alone, wherever the camera is.
        {"orthographic above a corner", Camera::Orthographic, Vec3(5, 5, -10), {Vec3(0, 0, -1)}},
        {"orthographic inside", Camera::Orthographic, Vec3(0, 0, 0), {Vec3(0, 0, -1)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        camera->SetProjectionMode(c.projection);
        camera->SetPosition(c.eye);
        std::vector<Vec3> drawn = Drawn(brush);
        // Equal counts together with every expected normal being found make the two sets equal,
        // whatever order the faces were queued in.
        ASSERT_EQ(c.faces.size(), drawn.size());
        for (const Vec3& n : c.faces)
        {
            bool found = false;
            for (const Vec3& d : drawn) found = found || (d - n).Length() < 1e-5f;
            EXPECT_TRUE(found) << n.ToString();
        }
    }
    // The brush's matrix counts: turned half round, its +z face is the one in front.
    camera->SetProjectionMode(Camera::Perspective);
    camera->SetPosition(0, 0, -10);
    brush->SetRotation(0, 180, 0);
    std::vector<Vec3> turned = Drawn(brush);
    ASSERT_EQ(1u, turned.size());
    // Plane normals stay in the brush's space, so the face that now looks down -z in the world
    // still reports (0, 0, 1).
    ExpectVec3Near(Vec3(0, 0, 1), turned[0], 1e-5f);
    brush->Release();
}

TEST_F(BrushDrawTest, HiddenUndrawnAndLineDrawing)
{
    Brush* brush = Brush::Box(2, 2, 2);
    // From here the +x, +y and -z faces are all turned towards the camera. The next lines take out
    // two of them for different reasons, so only -z may remain.
    camera->SetPosition(5, 5, -10);
    Ref<Material> never = Ref<Material>::Adopt(Material::Create());
    never->SetBlendMode(5);
    FaceAlong(brush, Vec3(0, 1, 0))->SetMaterial(never);
    FaceAlong(brush, Vec3(1, 0, 0))->Hide();
    std::vector<Vec3> drawn = Drawn(brush);
    ASSERT_EQ(1u, drawn.size()) << "blend mode 5 and hidden faces are left out; a face without material is drawn";
    ExpectVec3Near(Vec3(0, 0, -1), drawn[0]);

    // Lines: the wire surface alone, whatever faces the camera.
    camera->SetPolygonMode(Camera::Lines);
    // Inside the box no face is turned towards the camera, so whatever is queued here cannot have
    // come from the test on faces.
    camera->SetPosition(0, 0, 0);
    drawn = Drawn(brush);
    ASSERT_EQ(1u, drawn.size());
    ExpectVec3Near(Vec3(0, 0, 0), drawn[0]);

    // The colour by the camera's colour mode, with the intensity applied.
    brush->SetColor(1, 0.5f, 0.25f, 1);
    brush->SetIntensity(2);
    // The last argument stores this colour for mode 2. The intensity was set without a mode, so it
    // doubles the red, green and blue of the first colour, giving (2, 1, 0.5), but leaves its
    // alpha and the mode 2 colour as they are.
    brush->SetColor(0, 1, 0, 0.5f, 2);
    struct Case
    {
        int mode;
        Vec4 color;
    };
    for (const Case& c : std::vector<Case>{{0, Vec4(2, 1, 0.5f, 1)}, {1, Vec4(2, 1, 0.5f, 1)}, {2, Vec4(0, 1, 0, 0.5f)},
                                           {3, Vec4(0, 0, 0, 0)}})
    {
        camera->SetColorMode(c.mode);
        Vec4 color;
        // The camera still draws lines, so exactly one batch is queued and its colour is
        // unambiguous.
        Drawn(brush, &color);
        ExpectVec4Near(c.color, color);
    }
    brush->Release();
}

TEST_F(BrushDrawTest, BrushPointsMarkTheirPositionInOrthographicEditorViews)
{
    // Zoomed 10 times with no render target (1 x 1 pixel): x * 10 + 0.5 and -y * 10 + 0.5.
    camera->SetZoom(10);
    // The brush is at (2, 3, 5), which gives 2 * 10 + 0.5 = 20.5 and -3 * 10 + 0.5 = -29.5. Its
    // depth plays no part.
    auto ExpectMarkedAt = [](const Vec2& cross) {
        EXPECT_NEAR(20.5f, cross.x, 1e-4f);
        EXPECT_NEAR(-29.5f, cross.y, 1e-4f);
    };
    Brush* brush = Brush::Box(2, 2, 2);
    brush->SetPosition(2, 3, 5);
    // The pivot has its brush point switched on as well and is drawn in every case, so a cross
    // from it would raise the counts.
    Pivot* pivot = Pivot::Create();
    pivot->SetPosition(1, 1, 5);
    pivot->brushpoint = true;
    struct Case
    {
        const char* what;
        int projection;
        bool handlemode;
        bool brushpoint;
        bool selected;
        // List 0 takes the crosses of unselected entities and list 1 those of selected ones.
        size_t marked[2];  // crosses in each list
    };
    const Case cases[] = {
        {"orthographic editor view", Camera::Orthographic, true, true, false, {1, 0}},
        {"selected", Camera::Orthographic, true, true, true, {0, 1}},
        {"perspective", Camera::Perspective, true, true, false, {0, 0}},
        {"editor handles off", Camera::Orthographic, false, true, false, {0, 0}},
        {"without its brush point", Camera::Orthographic, true, false, false, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        camera->SetProjectionMode(c.projection);
        camera->editorhandlemode = c.handlemode;
        brush->brushpoint = c.brushpoint;
        brush->SetSelected(c.selected);
        // The returned normals are not needed. The call is made for the crosses it leaves on the
        // camera, and it clears the batches on the way.
        Drawn(brush);
        pivot->Draw(camera, false, false);
        for (int h = 0; h < 2; ++h)
        {
            ASSERT_EQ(c.marked[h], camera->editorhandlecrosses[h].size()) << h << ": only the brush marks itself";
            if (c.marked[h] == 1) ExpectMarkedAt(camera->editorhandlecrosses[h][0]);
            // Drawn clears only the batches, so the crosses are removed here or they would be
            // counted again in the next case.
            camera->editorhandlecrosses[h].clear();
        }
        EXPECT_TRUE(camera->editorhandlepoints[0].empty() && camera->editorhandlepoints[1].empty());
    }

    // A copy shows its brush point too.
    camera->SetProjectionMode(Camera::Orthographic);
    camera->editorhandlemode = true;
    // The last case left the brush point off, so it is switched on again before the copy is made.
    brush->brushpoint = true;
    brush->SetSelected(false);
    Entity* copy = brush->Copy(false);
    EXPECT_TRUE(copy->brushpoint);
    Drawn(static_cast<Brush*>(copy));
    // Only the copy has been drawn since the lists were emptied, so this cross is its own. It
    // falls on the same pixel because the copy takes over the position.
    ASSERT_EQ(1u, camera->editorhandlecrosses[0].size());
    ExpectMarkedAt(camera->editorhandlecrosses[0][0]);
    camera->editorhandlecrosses[0].clear();
    copy->Release();
    pivot->Release();
    brush->Release();
}

TEST_F(BrushTest, PicksHitTheSolidAndNameTheFace)
{
    Brush* brush = Brush::Box(2, 2, 2);
    brush->SetPosition(5, 0, 0);
    brush->SetRotation(0, 90, 0);
    PickInfo pick;
    // The box reaches from -1 to 1 along z, so a ray from z = -10 enters it at z = -1.
    ASSERT_TRUE(brush->Pick(Vec3(5, 0, -10), Vec3(5, 0, 10), pick));
    EXPECT_EQ(brush, pick.entity);
    ExpectVec3Near(Vec3(5, 0, -1), pick.position, 1e-4f);
    ExpectVec3Near(Vec3(0, 0, -1), pick.normal, 1e-4f);
    ASSERT_NE(nullptr, pick.face);
    // The face is named in the brush's space: turned a quarter, its +x face looks down -z.
    ExpectVec3Near(Vec3(1, 0, 0), pick.face->plane.GetNormal(), 1e-4f);

    struct Case
    {
        const char* what;
        Vec3 p0;
        Vec3 p1;
        int shadowmode;
        int collisiontype;
        bool hit;
    };
    // The box covers x from 4 to 6, so the ray at x = 8 passes it by. A ray that starts inside
    // meets only the back of a face, which does not count as a hit. Type -1 asks for shadow
    // casters, while another type needs a collision response with the brush's own type.
    const std::vector<Case> cases = {
        {"a miss", Vec3(8, 0, -10), Vec3(8, 0, 10), 1, 0, false},
        {"from inside", Vec3(5, 0, 0), Vec3(5, 0, 10), 1, 0, false},
        {"shadow casters: a static one", Vec3(5, 0, -10), Vec3(5, 0, 10), 1, -1, true},
        {"shadow casters: not with shadow mode 0", Vec3(5, 0, -10), Vec3(5, 0, 10), 0, -1, false},
        {"a collision type that collides with scenery", Vec3(5, 0, -10), Vec3(5, 0, 10), 1, Collision::Prop, true},
        {"a collision type without a response", Vec3(5, 0, -10), Vec3(5, 0, 10), 1, 99, false},
    };
    for (const Case& c : cases)
    {
        PickInfo info;
        brush->SetShadowMode(c.shadowmode);
        EXPECT_EQ(c.hit, brush->Pick(c.p0, c.p1, info, 0, false, false, c.collisiontype)) << c.what;
    }
    brush->SetShadowMode(1);

    // Through the world, nearer children replace a closest hit.
    Brush* child = Brush::Box(1, 1, 1, brush);
    // The last argument makes the position global. The parent is moved and turned, so the same
    // numbers taken as local would put the child somewhere else.
    child->SetPosition(5, 0, -3, true);
    child->UpdateAABB(Entity::GlobalAABB | Entity::RecursiveAABB);
    PickInfo closest;
    // The child reaches from z = -3.5 to -2.5, in front of its parent's face at -1, so the closest
    // hit has to be the child's.
    ASSERT_TRUE(world->Pick(Vec3(5, 0, -10), Vec3(5, 0, 10), closest, 0, true));
    EXPECT_EQ(child, closest.entity);
    ExpectVec3Near(Vec3(5, 0, -3.5f), closest.position, 1e-4f);
    brush->Release();
}

TEST_F(BrushTest, ConvexShapesOfEveryHullVertexThroughThePhysicsDriver)
{
    Brush* brush = Brush::Box(2, 4, 6);
    // The cast gives null for a missing shape or one of another kind, which the next check catches
    // before the shape is used.
    auto* shape = dynamic_cast<TestConvexHullShape*>(brush->GetShape());
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(Shape::ConvexHullShape, shape->kind);
    // The points are the 8 hull vertices, not the 24 corners that the six faces hold between them.
    EXPECT_EQ(8u, shape->points.size());
    ExpectVec3Near(Vec3(-1, -2, -3), shape->aabb.min);
    ExpectVec3Near(Vec3(1, 2, 3), shape->aabb.max);
    // Rebuilt after editing.
    brush->ScaleVertices(2, 1, 1);
    brush->Build();
    // The shape is fetched again because Build makes a new one, so the earlier pointer must not be
    // used any more.
    shape = dynamic_cast<TestConvexHullShape*>(brush->GetShape());
    ASSERT_NE(nullptr, shape);
    ExpectVec3Near(Vec3(2, 2, 3), shape->aabb.max);
    brush->Release();

}

TEST_F(BrushTest, EditingMovesTheGeometryInPlace)
{
    struct Case
    {
        const char* what;
        void (*edit)(Brush*);
        Vec3 vertex6;      // the (1, 1, 1) corner afterwards, in the brush's space
        Vec3 globalmin;    // the global box's low corner afterwards
        Vec3 position;     // the brush's position afterwards
        bool convex;       // still a convex solid
    };
    // Each starts from a 2 x 2 x 2 box at (10, 0, 0).
    const std::vector<Case> cases = {
        {"translate vertices", [](Brush* b) { b->TranslateVertices(1, 2, 3); }, Vec3(2, 3, 4), Vec3(10, 1, 2),
         Vec3(10, 0, 0), true},
        {"scale vertices", [](Brush* b) { b->ScaleVertices(2, 3, 4); }, Vec3(2, 3, 4), Vec3(8, -3, -4),
         Vec3(10, 0, 0), true},
        {"scale about the centre", [](Brush* b) { b->TranslateVertices(1, 0, 0); b->Scale(2, 1, 1); },
         Vec3(3, 1, 1), Vec3(9, -1, -1), Vec3(10, 0, 0), true},
        {"rotate does nothing", [](Brush* b) { b->Rotate(0, 90, 0); }, Vec3(1, 1, 1), Vec3(9, -1, -1),
         Vec3(10, 0, 0), true},
        {"set a vertex", [](Brush* b) { b->SetVertex(6, 1, 5, 1); }, Vec3(1, 5, 1), Vec3(9, -1, -1), Vec3(10, 0, 0),
         false},
        {"centre the origin", [](Brush* b) { b->TranslateVertices(4, 0, 0); b->Center(); }, Vec3(1, 1, 1),
         Vec3(13, -1, -1), Vec3(14, 0, 0), true},
        {"freeze the transform", [](Brush* b) { b->FreezeTransform(); }, Vec3(11, 1, 1), Vec3(9, -1, -1),
         Vec3(0, 0, 0), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Brush* brush = Brush::Box(2, 2, 2);
        brush->SetPosition(10, 0, 0);
        // The whole table is worked out from vertex 6 being the (1, 1, 1) corner, so the test
        // stops here if the box numbers its vertices differently.
        ASSERT_EQ(Vec3(1, 1, 1), brush->GetVertex(6));
        // Scaling about the centre, for example: the shifted box covers x from 0 to 2 with its
        // centre at 1, so doubling it gives -1 to 3. The corner ends at 3 and the global minimum
        // at 10 - 1 = 9.
        c.edit(brush);
        ExpectVec3Near(c.vertex6, brush->GetVertex(6), 1e-5f);
        // Center and FreezeTransform keep the geometry where it is in the world. After the shift
        // by 4 the centre is at global 14, which becomes the position while the corner returns to
        // 1. Freezing moves the 10 into the vertices, so the corner reads 11 and the position 0.
        ExpectVec3Near(c.position, brush->GetPosition(true), 1e-5f);
        // Vertices and position are checked straight after the edit, boxes and surfaces only after
        // Build, which brings them up to date.
        brush->Build();
        ExpectVec3Near(c.globalmin, brush->GetAABB().min, 1e-5f);
        // Raising a single corner to y = 5 leaves the four corners of the top face out of one
        // plane, so the check for a convex solid is skipped for that case.
        if (c.convex) ExpectBuiltOutwardFaces(brush);
        // The face surfaces hold the moved corner (the top face is the box's second).
        Face* top = brush->GetFace(1);
        // FindIndice turns the hull's vertex number into the corner's place within this face,
        // which is also its place in the face's surface. A negative result means the face does not
        // use the vertex.
        int corner = top->FindIndice(6);
        ASSERT_GE(corner, 0);
        ExpectVec3Near(c.vertex6, top->surface->GetVertexPosition(corner), 1e-5f);
        brush->Release();
    }
}

TEST_F(BrushTest, CopiesHaveHullsOfTheirOwnAndInstancesToo)
{
    Brush* brush = Brush::Box(2, 2, 2);
    brush->SetPosition(1, 2, 3);
    Ref<Material> stone = Ref<Material>::Adopt(Material::Create());
    brush->SetMaterial(stone);
    Brush* child = Brush::Box(1, 1, 1, brush);
    // The braced list is evaluated before the loop starts, so all three copies exist before the
    // first of them is edited.
    for (Brush* copy : {brush->Copy(), brush->Instance(), brush->Copy(false)})
    {
        ASSERT_NE(nullptr, copy);
        EXPECT_NE(brush->hull.Get(), copy->hull.Get());
        EXPECT_EQ(6, copy->CountFaces());
        // Each copied face must point to its new hull; with the old pointer, work on the copy's
        // face would reach into the source brush.
        EXPECT_EQ(copy->hull.Get(), copy->GetFace(0)->hull);
        EXPECT_EQ(stone.Get(), copy->GetFace(0)->GetMaterial());
        ExpectVec3Near(Vec3(1, 2, 3), copy->GetPosition(true));
        // Moving the copy's corner must leave the source's corner at (1, 1, 1), which proves that
        // the vertices are not shared, even for an instance.
        copy->SetVertex(6, 4, 4, 4);
        ExpectVec3Near(Vec3(1, 1, 1), brush->GetVertex(6));
        copy->Release();
    }
    // The brush still has only the child it was given: copying neither moved that child away nor
    // attached the copies to the brush.
    EXPECT_EQ(1, brush->CountChildren());
    (void)child;
    brush->Release();
}
