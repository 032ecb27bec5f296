// Projected shadows on a driver that reports them (the CPU test driver with
// the flag raised): the objects a root gets once, the camera's placement
// over the box and along the world's shadow direction, the queueing by a
// viewing camera and what sets the redraw flag again, the clip planes and
// texture matrix of the shadow model, and the geometry that models give it
// to fall on.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/GCSuspension.h"
#include "entities/Brush.h"
#include "entities/EntityProjectedShadow.h"
#include "entities/Light.h"
#include "entities/Model.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Material.h"
#include "graphics/Surface.h"
#include "scene/SceneFixture.h"

class ProjectedShadowTest : public SceneTest
{
protected:
    ProjectedShadowTest() { graphics.driver->projectedshadows = true; }

    static EntityProjectedShadow* ShadowOf(Entity* entity)
    {
        return static_cast<EntityProjectedShadow*>(entity->projectedshadow.get());
    }
    static CpuCamera* CameraOf(Entity* entity) { return static_cast<CpuCamera*>(ShadowOf(entity)->camera.Get()); }

    int CountCameras()
    {
        int count = 0;
        for (SceneCamera* camera = world->cameras.Front(); camera != nullptr; camera = LinkedList<SceneCamera, &SceneCamera::cameralink>::Next(camera))
            ++count;
        return count;
    }

    // A viewing camera 10 units behind the origin, looking at it.
    Camera* Viewer()
    {
        Camera* camera = Camera::Create();
        camera->SetPosition(0, 0, -10);
        return camera;
    }
};

TEST_F(ProjectedShadowTest, ARootGetsItsObjectsOnceAndAChildNone)
{
    Model* caster = Model::Box();
    Model* child = Model::Box(caster);
    caster->SetShadowMode(Light::Dynamic);
    EntityProjectedShadow* shadow = ShadowOf(caster);
    ASSERT_NE(nullptr, shadow);
    Camera* camera = shadow->camera;
    ASSERT_NE(nullptr, camera);
    EXPECT_TRUE(camera->projectedshadowcamera);
    EXPECT_EQ(caster, camera->shadowowner);
    EXPECT_EQ(caster, camera->GetProjectedShadowOwner());
    EXPECT_EQ(Camera::Orthographic, camera->GetProjectionMode());
    EXPECT_EQ(1, camera->renderables);
    EXPECT_EQ(world, camera->world);
    EXPECT_EQ(nullptr, camera->parent);
    ASSERT_NE(nullptr, shadow->model);
    EXPECT_EQ(caster, shadow->model->shadowowner);
    EXPECT_EQ(0, shadow->model->GetPickMode()) << "not pickable";
    EXPECT_EQ(0, shadow->model->GetShadowMode()) << "casts no shadow itself";
    ASSERT_EQ(1u, shadow->model->surfaces.size());
    Material* material = shadow->model->surfaces[0]->GetMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_TRUE(material->GetSortMode());
    EXPECT_EQ(GraphicsDriver::Alpha, material->GetBlendMode());
    EXPECT_TRUE(caster->shadowredraw);

    // Another mode with the Dynamic bit keeps the objects; one without hides them.
    caster->SetShadowMode(Light::Dynamic | Light::Static);
    EXPECT_EQ(shadow, ShadowOf(caster));
    EXPECT_EQ(camera, shadow->camera);
    caster->SetShadowMode(Light::Static);
    EXPECT_TRUE(camera->Hidden());
    EXPECT_TRUE(shadow->model->Hidden());
    EXPECT_FALSE(shadow->Active());
    // Back to Dynamic: the same objects are shown again.
    caster->SetShadowMode(Light::Dynamic);
    EXPECT_EQ(camera, shadow->camera);
    EXPECT_FALSE(camera->Hidden());
    EXPECT_FALSE(shadow->model->Hidden());

    // A child's projected shadow would be its root's: it drops to mode 0 instead.
    child->SetShadowMode(Light::Dynamic);
    EXPECT_EQ(0, child->GetShadowMode());
    EXPECT_EQ(nullptr, child->projectedshadow);

    // A mode without the Dynamic bit makes nothing.
    Model* still = Model::Box();
    still->SetShadowMode(Light::Static);
    EXPECT_EQ(nullptr, still->projectedshadow);
    still->Release();
    caster->Release();
}

TEST_F(ProjectedShadowTest, DriversWithoutTheCapabilityMakeNothing)
{
    graphics.driver->projectedshadows = false;
    Model* caster = Model::Box();
    int cameras = CountCameras();
    caster->SetShadowMode(Light::Dynamic);
    EXPECT_EQ(nullptr, caster->projectedshadow);
    EXPECT_EQ(cameras, CountCameras());
    caster->Release();
}

TEST_F(ProjectedShadowTest, TheObjectsGoWithTheirOwnerAndTheOwnerSurvivesThem)
{
    Model* caster = Model::Box();
    caster->SetShadowMode(Light::Dynamic);
    Camera* camera = ShadowOf(caster)->camera;
    Model* model = ShadowOf(caster)->model;
    EXPECT_EQ(1, camera->GetRefCount());
    EXPECT_EQ(1, model->GetRefCount());
    // A world clear may take the shadow model first: the owner forgets it and leaves the Dynamic mode.
    model->Release();
    EXPECT_EQ(nullptr, ShadowOf(caster)->model);
    EXPECT_EQ(0, caster->GetShadowMode());
    EXPECT_TRUE(camera->Hidden());
    camera->Release();
    EXPECT_EQ(nullptr, ShadowOf(caster)->camera);
    caster->Release();

    // An owner that goes takes its camera and model along.
    Model* other = Model::Box();
    other->SetShadowMode(Light::Dynamic);
    int cameras = CountCameras();
    other->Release();
    EXPECT_EQ(cameras - 1, CountCameras());
}

// A world clear takes the creator's references the shadow holds, as it takes
// every entity's, or deletes its objects whatever their count. While
// collection is suspended (a world's update or render, a script's GCSuspend)
// what it released waits for deletion, and the owner may go before its
// objects: the shadow gives back only the references no clear took.
TEST_F(ProjectedShadowTest, AWorldClearTakesTheObjectsWhicheverGoesFirst)
{
    struct Case
    {
        const char* name;
        bool held;  // the owner has a second reference, as a script's
        void (*steps)(Model* caster, World* world);
    };
    const Case cases[] = {
        {"a deleting clear", false, [](Model*, World* w) { w->Clear(true); }},
        {"a clear while the owner is held elsewhere", true,
         [](Model* c, World* w) {
             w->Clear();
             EXPECT_EQ(nullptr, ShadowOf(c)->camera);
             EXPECT_EQ(nullptr, ShadowOf(c)->model);
             EXPECT_EQ(0, c->GetShadowMode());
             EXPECT_EQ(1, w->CountEntities()) << "the owner alone";
             c->Release();
         }},
        {"a clear while collection is suspended, then a deleting one", true,
         [](Model*, World* w) {
             GCSuspension suspension;
             w->Clear();
             w->Clear(true);
         }},
        {"the owner released while collection is suspended, then a clear", false,
         [](Model* c, World* w) {
             GCSuspension suspension;
             c->Release();
             w->Clear();
         }},
        {"a deleting clear from the owner's drawing, with its shadow rendered after it", false,
         [](Model* c, World* w) {
             Camera* viewer = Camera::Create();
             viewer->SetPosition(0, 0, -10);
             auto clear = +[](Entity* e) { e->world->Clear(true); };
             c->AddHook(Object::DrawHook, reinterpret_cast<HookFunction>(clear));
             w->Render();
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Model* caster = Model::Box();
        caster->SetShadowMode(Light::Dynamic);
        if (test.held) caster->AddRef();
        test.steps(caster, world);
        EXPECT_EQ(0, world->CountEntities());
    }
}

TEST_F(ProjectedShadowTest, TheCameraSitsOnTheBoxAndLooksAlongTheShadowDirection)
{
    Model* caster = Model::Box(2, 4, 2);
    caster->SetPosition(3, 1, -2);
    caster->SetShadowMode(Light::Dynamic);
    Camera* camera = ShadowOf(caster)->camera;
    AABB box = caster->GetAABB(Entity::RecursiveAABB);
    struct Case
    {
        const char* name;
        Vec3 direction;  // as given to the world
    };
    const Case cases[] = {{"the default direction", world->shadowdirection},
                          {"straight down", Vec3(0, -1, 0)},
                          {"slanted", Vec3(1, -2, 0.5f)}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        world->SetShadowDirection(test.direction);
        ExpectVec3Near(box.center, camera->GetPosition(true), SceneTolerance);
        Vec3 axis = Vec3(camera->mat.k.x, camera->mat.k.y, camera->mat.k.z).Normalize();
        ExpectVec3Near(world->shadowdirection, axis, 1e-3f);
        EXPECT_NEAR(-box.radius, camera->GetRange().x, SceneTolerance);
        EXPECT_NEAR(box.radius + 2, camera->GetRange().y, SceneTolerance);
    }

    // The camera follows the caster's box.
    caster->SetPosition(-5, 0, 0);
    box = caster->GetAABB(Entity::RecursiveAABB);
    ExpectVec3Near(box.center, camera->GetPosition(true), SceneTolerance);
    caster->Release();
}

TEST_F(ProjectedShadowTest, AViewerQueuesTheShadowOnceUntilSomethingRedrawsIt)
{
    Camera* viewer = Viewer();
    Model* caster = Model::Box();
    caster->SetShadowMode(Light::Dynamic);
    CpuCamera* shadowcamera = CameraOf(caster);

    struct Step
    {
        const char* name;
        void (*change)(Model* caster, World* world);
        int renders;  // of the shadow camera after the next world render
    };
    const Step steps[] = {
        {"a new shadow", [](Model*, World*) {}, 1},
        {"nothing changed", [](Model*, World*) {}, 1},
        {"an animation frame", [](Model* m, World*) { m->SetAnimationFrame(0); }, 2},
        {"a move of the root", [](Model* m, World*) { m->Move(0, 0.5f, 0); }, 3},
        {"a new shadow direction", [](Model*, World* w) { w->SetShadowDirection(Vec3(0.3f, -1, 0)); }, 4},
        {"the same shadow direction", [](Model*, World* w) { w->SetShadowDirection(w->shadowdirection); }, 4},
        {"a shadow mode with the Dynamic bit", [](Model* m, World*) {
             m->SetShadowMode(0);
             m->SetShadowMode(Light::Dynamic);
         },
         5},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change(caster, world);
        world->Render();
        EXPECT_EQ(step.renders, shadowcamera->renders);
        EXPECT_FALSE(caster->shadowredraw);
        EXPECT_TRUE(viewer->projectedshadowowners.empty()) << "the queue is rendered and emptied";
    }

    // World::Render renders only the viewing cameras: the shadow camera only when a viewer queues its owner.
    viewer->Hide();
    caster->shadowredraw = true;
    world->Render();
    EXPECT_EQ(5, shadowcamera->renders);
    // A hidden caster's camera does not follow a new direction, but the flag is raised for later.
    caster->SetShadowMode(Light::Static);
    world->SetShadowDirection(Vec3(-0.3f, -1, 0));
    Vec3 axis = Vec3(shadowcamera->mat.k.x, shadowcamera->mat.k.y, shadowcamera->mat.k.z).Normalize();
    EXPECT_GT((axis - world->shadowdirection).Length(), 0.1f);
    caster->Release();
    viewer->Release();
}

TEST_F(ProjectedShadowTest, TheShadowModelIsCutToTheCamerasBoxAndMapsOntoThePicture)
{
    Model* caster = Model::Box(2);
    caster->SetPosition(1, 2, 3);
    caster->SetShadowMode(Light::Dynamic);
    EntityProjectedShadow* shadow = ShadowOf(caster);
    caster->UpdateProjectedShadow();
    Camera* camera = shadow->camera;
    float s = caster->GetAABB(Entity::RecursiveAABB).radius * 1.1f;
    EXPECT_NEAR(EntityProjectedShadow::CasterBufferSize / s, camera->GetZoom(), 1e-3f);
    ExpectVec4Near(Vec4(1, 1, 1, 0), camera->GetClearColor(), 1e-6f);

    // The camera sits at the box centre: each plane lies its own distance away from it, facing out.
    Vec3 centre = camera->GetPosition(true);
    const float distances[6] = {-s / 2, -s / 2, -s / 2, -s / 2, -s, -s - 2};
    // Out along the camera's -x, x, -y, y, z and -z axes each point lies just beyond its plane.
    Vec3 x = Vec3(camera->mat.i.x, camera->mat.i.y, camera->mat.i.z).Normalize();
    Vec3 y = Vec3(camera->mat.j.x, camera->mat.j.y, camera->mat.j.z).Normalize();
    Vec3 z = Vec3(camera->mat.k.x, camera->mat.k.y, camera->mat.k.z).Normalize();
    const Vec3 outward[6] = {x * -1, x, y * -1, y, z, z * -1};
    for (int n = 0; n < 6; ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_TRUE(shadow->model->clipplaneenabled[n]);
        const Plane& plane = shadow->model->clipplanes[n];
        EXPECT_NEAR(distances[n], plane.DistanceToPoint(centre), 1e-3f);
        EXPECT_GT(plane.DistanceToPoint(centre + outward[n] * (-distances[n] + 0.01f)), 0);
        EXPECT_LT(plane.DistanceToPoint(centre + outward[n] * (-distances[n] - 0.01f)), 0);
    }

    // The texture matrix takes the centre to the middle of the picture and the square's edge half across it.
    const Mat4& texture = shadow->model->texturematrix;
    ExpectVec3Near(Vec3(0, 0, 0), Transform::Point(centre, texture, Transform::Identity()) * Vec3(1, 1, 0), 1e-4f);
    Vec3 edge = Transform::Point(centre + x * (s / 2), texture, Transform::Identity());
    EXPECT_NEAR(0.5f, edge.x, 1e-4f);
    EXPECT_NEAR(0, edge.y, 1e-4f);
    caster->Release();
}

TEST_F(ProjectedShadowTest, SceneGeometryModelsUnderTheCameraReceiveTheirCastingSurfaces)
{
    // A ground slab of scene geometry under the caster, one far away, and one that casts no shadows.
    Model* ground = Model::Box(20, 1, 20);
    ground->SetPosition(0, -1, 0);
    ground->scenegeometry = true;
    Model* plain = Model::Box(20, 1, 20);
    plain->SetPosition(0, -1, 0);
    Model* distant = Model::Box(2, 1, 2);
    distant->SetPosition(500, -1, 0);
    distant->scenegeometry = true;
    Model* caster = Model::Box(1);
    caster->SetPosition(0, 1, 0);
    caster->scenegeometry = true;  // its own geometry never receives its shadow
    world->SetShadowDirection(Vec3(0, -1, 0));
    caster->SetShadowMode(Light::Dynamic);
    EntityProjectedShadow* shadow = ShadowOf(caster);
    Surface* surface = shadow->surface;
    ASSERT_NE(nullptr, surface);

    struct Case
    {
        const char* name;
        bool casting;  // the ground's material casts shadows
        bool received;
    };
    const Case cases[] = {{"a casting ground", true, true}, {"a ground whose material casts none", false, false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Ref<Material> material = Ref<Material>::Adopt(Material::Create());
        material->SetShadowMode(test.casting);
        ground->surfaces[0]->SetMaterial(material);
        caster->UpdateProjectedShadow();
        EXPECT_EQ(test.received, surface->CountTriangles() > 0);
        // Every gathered vertex is one of the ground's, in global space: none of the caster
        // (above y = 0), none of the distant slab (x = 500).
        for (int v = 0; v < surface->CountVertices(); ++v)
        {
            Vec3 p = surface->GetVertexPosition(v);
            EXPECT_GE(p.y, -1.5f - SceneTolerance);
            EXPECT_LE(p.y, -0.5f + SceneTolerance);
            EXPECT_LE(std::fabs(p.x), 10 + SceneTolerance);
        }
    }
    // The model's boxes follow what it gathered.
    ground->surfaces[0]->SetMaterial(nullptr);
    caster->UpdateProjectedShadow();
    ASSERT_GT(surface->CountTriangles(), 0) << "a surface without a material receives";
    EXPECT_LT(shadow->model->GetAABB(Entity::GlobalAABB).min.y, -0.4f);

    for (Model* model : {caster, distant, plain, ground}) model->Release();
}

TEST_F(ProjectedShadowTest, BrushesReceiveOnTheFacesTurnedTowardsTheShadow)
{
    // A box brush under the caster, the shadow falling straight down: its top
    // face turns against the shadow's direction, its bottom face away from
    // it; a material that casts no shadows keeps every face out.
    Brush* ground = Brush::Box(20, 1, 20);
    ASSERT_NE(nullptr, ground);
    ground->SetPosition(0, -1, 0);
    Model* caster = Model::Box(1);
    caster->SetPosition(0, 1, 0);
    world->SetShadowDirection(Vec3(0, -1, 0));
    caster->SetShadowMode(Light::Dynamic);
    Surface* surface = ShadowOf(caster)->surface;
    ASSERT_NE(nullptr, surface);

    caster->UpdateProjectedShadow();
    // Faces by the heights of their corners, in global space (the world's
    // shadow direction leans a little, so a side face may come along).
    int top = 0, bottom = 0;
    for (int t = 0; t < surface->CountTriangles(); ++t)
    {
        float highest = -1e9f, lowest = 1e9f;
        for (int k = 0; k < 3; ++k)
        {
            float y = surface->GetVertexPosition(surface->GetTriangleVertex(t, k)).y;
            highest = std::max(highest, y);
            lowest = std::min(lowest, y);
        }
        if (lowest > -0.5f - SceneTolerance) ++top;
        if (highest < -1.5f + SceneTolerance) ++bottom;
    }
    EXPECT_EQ(2, top) << "the top face's two triangles";
    EXPECT_EQ(0, bottom) << "the bottom face is turned away";

    Ref<Material> material = Ref<Material>::Adopt(Material::Create());
    material->SetShadowMode(false);
    ground->SetMaterial(material);
    caster->UpdateProjectedShadow();
    EXPECT_EQ(0, surface->CountTriangles());
    caster->Release();
    ground->Release();
}
