// Cameras without a graphics API: settings, frustum corners, culling, the
// conversions between points and pixels, picks, gathering what the camera
// sees and the world's render of its cameras.
#include <cmath>

#include "entities/Camera.h"
#include "entities/Light.h"
#include "graphics/Buffer.h"
#include "geometry/ConvexHull.h"
#include "math/Math.h"
#include "scene/EntityScriptFixture.h"
#include "scripting/Interpreter.h"

namespace {
// A render target of a fixed size for Project and UnProject: a CPU buffer.
class SizedTarget : public Buffer
{
public:
    SizedTarget(int width, int height) : width(width), height(height)
    {
        previous = GraphicsDriver::GetCurrent()->currentbuffer;
        GraphicsDriver::GetCurrent()->currentbuffer = this;
    }
    ~SizedTarget() override { GraphicsDriver::GetCurrent()->currentbuffer = previous; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    void SetMask(bool, bool, bool, bool) override {}
    void GetPixels(char*, int) override {}
    void Clear(int) override {}
    bool SetColorTexture(Texture*, int, int) override { return false; }
    bool SetDepthTexture(Texture*, int) override { return false; }
    void Blit(Buffer*, int) override {}

private:
    int width;
    int height;
    Buffer* previous;
};

Camera* NewCamera()
{
    Camera* camera = Camera::Create();
    EXPECT_NE(nullptr, camera);
    return camera;
}

// A renderable pivot with a sphere box of the radius at the position.
Pivot* Thing(float x, float y, float z, float radius = 0.5f)
{
    Pivot* pivot = Pivot::Create();
    pivot->SetPickMode(Entity::SpherePick);
    pivot->SetPickRadius(radius);
    pivot->SetPosition(x, y, z);
    pivot->IncrementRenderableCount(1);
    return pivot;
}
}

class CameraTest : public SceneTest
{
};

TEST_F(CameraTest, ANewCamerasSettings)
{
    Camera* camera = NewCamera();
    EXPECT_EQ(Object::CameraClass, camera->GetClass());
    EXPECT_EQ("Camera", camera->GetClassName());
    EXPECT_FLOAT_EQ(90, camera->GetFOV());
    EXPECT_FLOAT_EQ(0.1f, camera->GetRange().x);
    EXPECT_FLOAT_EQ(1000, camera->GetRange().y);
    EXPECT_EQ(1, camera->GetZoom());
    EXPECT_EQ(Camera::Perspective, camera->GetProjectionMode());
    EXPECT_EQ(Camera::Filled, camera->GetPolygonMode());
    EXPECT_EQ(Camera::NormalRender, camera->GetRenderMode());
    EXPECT_EQ(1, camera->GetLightingMode());
    EXPECT_EQ(1, camera->GetMultisampleMode());
    EXPECT_TRUE(camera->GetOcclusionCullingMode());
    EXPECT_EQ(camera, world->cameras.Front());
    EXPECT_EQ(24, camera->boxsurface->CountVertices());
    EXPECT_EQ(12, camera->boxsurface->CountTriangles());
    EXPECT_EQ(24, camera->wireboxsurface->CountIndices());

    // The world no longer knows a camera that is gone.
    camera->Release();
    EXPECT_EQ(nullptr, world->cameras.Front());
}

TEST_F(CameraTest, FieldOfViewZoomAndMultisampling)
{
    Camera* camera = NewCamera();
    struct Case
    {
        float fov;
        float zoom;
    };
    const Case cases[] = {{60, 1.7320508f}, {90, 1}, {120, 0.57735026f}, {30, 3.7320508f}};
    for (const Case& test : cases)
    {
        camera->SetFOV(test.fov);
        EXPECT_NEAR(test.zoom, camera->GetZoom(), 1e-5f) << test.fov;
        EXPECT_NEAR(test.fov, camera->GetFOV(), 1e-3f) << test.fov;
        EXPECT_NEAR(1 / test.zoom, camera->projectionscale, 1e-5f) << test.fov;
    }
    // The same zoom again leaves the frustum alone.
    camera->SetZoom(2);
    Vec3 corner = camera->frustum->GetVertex(6);
    camera->frustum->SetVertex(6, 1, 2, 3);
    camera->SetZoom(2);
    EXPECT_TRUE(camera->frustum->GetVertex(6) == Vec3(1, 2, 3));
    camera->SetZoom(1);
    EXPECT_FALSE(camera->frustum->GetVertex(6) == corner);

    // A copy renders with the source's projection scale and reports its own zoom.
    Camera* copy = static_cast<Camera*>(camera->Copy(false));
    camera->SetZoom(2);
    Camera* second = static_cast<Camera*>(camera->Copy(false));
    EXPECT_EQ(1, second->GetZoom());
    EXPECT_FLOAT_EQ(0.5f, second->projectionscale);
    EXPECT_EQ(1, copy->GetZoom());

    struct Samples
    {
        int requested;
        int stored;  // the CPU driver's textures take 1 sample at most
    };
    const Samples samples[] = {{64, 0}, {3, 0}, {16, 1}, {2, 1}, {0, 0}};
    for (const Samples& test : samples)
    {
        camera->SetMultisampleMode(test.requested);
        EXPECT_EQ(test.stored, camera->GetMultisampleMode()) << test.requested;
    }
    copy->Release();
    second->Release();
    camera->Release();
}

TEST_F(CameraTest, FrustumCornersInBothModes)
{
    SizedTarget target(200, 100);
    Camera* camera = NewCamera();
    camera->SetRange(1, 10);
    camera->SetPosition(5, 0, 0);
    // Perspective: half-extents depth x aspect x scale and depth x scale (aspect 1 until a render).
    const Vec3 perspective[8] = {{4, -1, 1}, {6, -1, 1}, {15, -10, 10}, {-5, -10, 10},
                                 {4, 1, 1},  {6, 1, 1},  {15, 10, 10},  {-5, 10, 10}};
    for (int i = 0; i < 8; ++i) ExpectVec3Near(perspective[i], camera->frustum->GetVertex(i), 1e-4f);
    ExpectVec3Near(Vec3(-5, -10, 1), camera->GetAABB().min, 1e-4f);
    ExpectVec3Near(Vec3(15, 10, 10), camera->GetAABB().max, 1e-4f);

    // Orthographic: the target's size over the zoom, the same at both depths.
    camera->SetZoom(10);
    camera->SetProjectionMode(Camera::Orthographic);
    const Vec3 orthographic[8] = {{-5, -5, 1}, {15, -5, 1}, {15, -5, 10}, {-5, -5, 10},
                                  {-5, 5, 1},  {15, 5, 1},  {15, 5, 10},  {-5, 5, 10}};
    for (int i = 0; i < 8; ++i) ExpectVec3Near(orthographic[i], camera->frustum->GetVertex(i), 1e-4f);

    // Another mode leaves the corners as they were.
    camera->SetProjectionMode(7);
    for (int i = 0; i < 8; ++i) ExpectVec3Near(orthographic[i], camera->frustum->GetVertex(i), 1e-4f);
    camera->Release();
}

TEST_F(CameraTest, ProjectAndUnProjectRoundTrip)
{
    SizedTarget target(320, 240);
    Camera* camera = NewCamera();
    camera->SetPosition(3, -2, 7);
    camera->SetRotation(20, 35, 10);
    const Vec3 points[] = {{3, -2, 17}, {0, 0, 30}, {10, 5, 20}, {-4, 1, 12}};
    for (int mode : {Camera::Perspective, Camera::Orthographic})
    {
        camera->SetProjectionMode(mode);
        camera->SetZoom(mode == Camera::Perspective ? 1.5f : 8);
        for (const Vec3& point : points)
        {
            Vec3 screen = camera->Project(point);
            SCOPED_TRACE(mode);
            ExpectVec3Near(point, camera->UnProject(screen), 1e-3f);
        }
    }
    // A point straight ahead lands in the centre of the target at its depth.
    camera->SetRotation(0, 0, 0);
    camera->SetProjectionMode(Camera::Perspective);
    ExpectVec3Near(Vec3(160, 120, 10), camera->Project(Vec3(3, -2, 17)), 1e-3f);
    // Up is up the screen: y grows downwards.
    EXPECT_LT(camera->Project(Vec3(3, 0, 17)).y, 120);
    camera->Release();
}

TEST_F(CameraTest, CullingByFrustumAndViewRange)
{
    Camera* camera = NewCamera();
    camera->SetOcclusionCullingMode(false);
    struct Case
    {
        Vec3 position;
        int viewrange;
        bool culled;
    };
    // The camera looks along +z; the world's ranges are 50, 250 and 1000.
    const Case cases[] = {
        {{0, 0, 20}, Entity::MaxViewRange, false},
        {{0, 0, -20}, Entity::MaxViewRange, true},  // behind
        {{200, 0, 20}, Entity::MaxViewRange, true},  // beside
        {{0, 0, 50}, Entity::NearViewRange, false},  // exactly at the range
        {{0, 0, 51}, Entity::NearViewRange, true},
        {{0, 0, 250}, Entity::MediumViewRange, false},
        {{0, 0, 251}, Entity::MediumViewRange, true},
        {{0, 0, 999}, Entity::FarViewRange, false},
        {{0, 0, 1001}, Entity::FarViewRange, true},
        {{0, 0, 999}, Entity::UnlimitedViewRange, false},
        {{0, 0, 1000.3f}, Entity::MaxViewRange, false},  // the far range plus the box radius
    };
    for (const Case& test : cases)
    {
        Pivot* thing = Thing(test.position.x, test.position.y, test.position.z);
        thing->SetViewRange(test.viewrange);
        EXPECT_EQ(test.culled, camera->CullsEntity(thing))
            << test.position.ToString() << " view range " << test.viewrange;
        thing->Release();
    }
    EXPECT_EQ(static_cast<int>(sizeof(cases) / sizeof(cases[0])), camera->entitiestested);
    EXPECT_TRUE(camera->CullsEntity(nullptr));

    // An orthographic camera does not cull by distance.
    camera->SetProjectionMode(Camera::Orthographic);
    Pivot* near = Thing(0, 0, 51);
    near->SetViewRange(Entity::NearViewRange);
    EXPECT_FALSE(camera->CullsEntity(near));
    near->Release();
    camera->Release();
}

TEST_F(CameraTest, PickRunsFromTheNearToTheFarRange)
{
    SizedTarget target(100, 100);
    Camera* camera = NewCamera();
    camera->SetRange(2, 100);
    struct Case
    {
        float z;
        bool hit;
    };
    const Case cases[] = {{1, false}, {10, true}, {99, true}, {102, false}};
    for (const Case& test : cases)
    {
        Pivot* thing = Thing(0, 0, test.z, 0.2f);
        PickInfo pick;
        EXPECT_EQ(test.hit, camera->Pick(50, 50, pick)) << test.z;
        if (test.hit)
        {
            EXPECT_EQ(thing, pick.entity) << test.z;
        }
        thing->Release();
    }
    camera->Release();
}

TEST_F(CameraTest, TheWorldRendersItsShownCamerasNewestFirst)
{
    Camera* first = NewCamera();
    Camera* second = NewCamera();
    Camera* hidden = NewCamera();
    Camera* flat = NewCamera();
    hidden->Hide();
    flat->SetProjectionMode(Camera::NoProjection);
    world->Render();
    world->Render();
    for (Camera* camera : {first, second}) EXPECT_EQ(2, static_cast<CpuCamera*>(camera)->renders);
    for (Camera* camera : {hidden, flat}) EXPECT_EQ(0, static_cast<CpuCamera*>(camera)->renders);
    for (Camera* camera : {first, second, hidden, flat}) camera->Release();
}

TEST_F(CameraTest, LightsShareTheShadowModesEntitiesTest)
{
    EXPECT_EQ(1, Light::Static);
    EXPECT_EQ(2, Light::Dynamic);
    EXPECT_EQ(4, Light::Buffered);
    // Assigned, the value is the one entities test: a light flag keeps only the static bit.
    int saved = Light::Static;
    Light::Static = 8;
    Pivot* lightlike = Pivot::Create();
    lightlike->light = true;
    lightlike->SetShadowMode(8 | 2);
    EXPECT_EQ(8, lightlike->GetShadowMode());
    Light::Static = saved;
    lightlike->Release();
}

class CameraGatheringTest : public EntityScriptTest
{
};

namespace {
std::vector<std::string> hooklog;
void DrawHookCalled(Entity*)
{
    hooklog.push_back("draw");
}
void DrawEachHookCalled(Entity*, Camera* camera)
{
    hooklog.push_back(camera != nullptr ? "each " + camera->GetKeyValue("name") : "each none");
}
}

TEST_F(CameraGatheringTest, DrawRunsOncePerFrameAndDrawEachForEveryCamera)
{
    folder.Write("scripts/drawn.lua", "function Script:Draw(camera) draws = (draws or 0) + 1 lastcamera = camera end\n"
                                      "function Script:DrawEach() eaches = (eaches or 0) + 1 end\n");
    Pivot* entity = Pivot::Create();
    entity->SetPosition(0, 0, 10);
    ASSERT_TRUE(entity->SetScript("scripts/drawn.lua", false));
    hooklog.clear();
    entity->AddHook(Object::DrawHook, reinterpret_cast<HookFunction>(DrawHookCalled));
    entity->AddHook(Object::DrawEachHook, reinterpret_cast<HookFunction>(DrawEachHookCalled));
    Pivot* child = Pivot::Create(entity);
    child->SetScript("scripts/drawn.lua", false);
    Pivot* behind = Pivot::Create();
    behind->SetPosition(0, 0, -10);
    behind->SetScript("scripts/drawn.lua", false);

    Camera* cameras[3];
    for (int k = 0; k < 3; ++k)
    {
        cameras[k] = Camera::Create();
        cameras[k]->SetKeyValue("name", "c" + std::to_string(k));
    }
    world->Render();
    // Three cameras: "Draw" once per frame for the entity and its child, "DrawEach" every time.
    EXPECT_EQ("2", Evaluate("tostring(draws)"));
    EXPECT_EQ("6", Evaluate("tostring(eaches)"));
    EXPECT_EQ((std::vector<std::string>{"draw", "each c2", "each c1", "each c0"}), hooklog);
    EXPECT_EQ("true", Evaluate("tostring(lastcamera == nil or lastcamera:GetClassName() == 'Camera')"));
    world->Render();
    EXPECT_EQ("4", Evaluate("tostring(draws)"));

    // The script form of the walk sees what the camera sees.
    Interpreter::ExecuteString("seen = 0 function Count(camera, entity) seen = seen + 1 end");
    world->ForEachVisibleEntityDo(cameras[0], "Count");
    EXPECT_EQ("1", Evaluate("tostring(seen)"));
    EXPECT_FALSE(entity->GetCulled(cameras[0]));
    EXPECT_TRUE(behind->GetCulled(cameras[0]));
    for (Camera* camera : cameras) camera->Release();
    behind->Release();
    entity->Release();
}

// The script walk draws nothing that could answer occlusion queries: it
// looks with the camera's occlusion culling off and gives the setting back.
TEST_F(CameraGatheringTest, TheScriptWalkLooksWithOcclusionCullingOff)
{
    Pivot* seen = Thing(0, 0, 10);
    Camera* camera = Camera::Create();
    Interpreter::ExecuteString("modes = '' "
                               "function Note(camera, entity) modes = modes .. tostring(camera:GetOcclusionCullingMode()) .. ' ' end");
    for (bool setting : {true, false})
    {
        camera->SetOcclusionCullingMode(setting);
        world->ForEachVisibleEntityDo(camera, "Note");
        EXPECT_EQ(setting, camera->GetOcclusionCullingMode());
    }
    EXPECT_EQ("false false ", Evaluate("modes"));
    camera->Release();
    seen->Release();
}

TEST_F(CameraGatheringTest, AnEntityReleasedByItsOwnDrawGoesAfterTheRender)
{
    folder.Write("scripts/vanish.lua", "function Script:Draw(camera) self.entity:Release() end\n");
    Pivot* entity = Pivot::Create();
    entity->SetPosition(0, 0, 10);
    Pivot::Create(entity)->IncrementRenderableCount(1);
    entity->SetOcclusionCullingMode(true);
    ASSERT_TRUE(entity->SetScript("scripts/vanish.lua", false));
    Pivot* other = Pivot::Create();
    other->SetPosition(1, 0, 10);
    other->IncrementRenderableCount(1);
    Camera* camera = Camera::Create();
    int before = world->CountEntities();
    world->Render();
    // The entity and the child it owned are gone once the render is over; the render saw the rest.
    EXPECT_EQ(before - 2, world->CountEntities());
    EXPECT_EQ(world->renderframe, other->drawframe);
    world->Render();
    camera->Release();
    other->Release();
}
