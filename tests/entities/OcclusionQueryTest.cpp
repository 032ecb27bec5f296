// Occlusion queries on the OpenGL driver: the query's states and their
// assertions, a camera that culls a box hidden behind a wall drawn into a
// render target, but never a box it stands inside, and whole renders that
// ask queries only where they may pay.
#include <vector>

#include "entities/Camera.h"
#include "entities/Model.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/opengl/OpenGL2OcclusionQuery.h"
#include "scene/OctreeNode.h"
#include "scene/Pivot.h"
#include "scene/World.h"

namespace {
class OcclusionQueryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, window.context);
        driver = GraphicsDriver::GetCurrent();
        world = World::Create();
    }
    void TearDown() override
    {
        world->Release();
        World::SetCurrent(nullptr);
    }

    // Fills the depth buffer of the current target with a wall across the whole
    // view at z = 10, seen by camera, which stays the rendering camera.
    bool DrawWall(Camera* camera)
    {
        Ref<Surface> wall = Ref<Surface>::Adopt(driver->CreateSurface());
        const float corners[4][2] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
        for (const auto& corner : corners) wall->AddVertex(corner[0], corner[1], 10, 0, 0, -1);
        wall->AddTriangle(0, 1, 2);
        wall->AddTriangle(0, 2, 3);
        Ref<Shader> shader = Ref<Shader>::Adopt(Shader::Load("Shaders/Misc/occlusionquery.shader"));
        if (shader == nullptr) return false;
        driver->renderingcamera = camera;
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        wall->Enable();
        shader->Enable();
        shader->SetMat4("entitymatrix", Mat4());
        wall->Draw(1);
        wall->Disable();
        return true;
    }

    // A renderable sphere-picked pivot.
    static Pivot* Box(float x, float y, float z, float radius, bool occlusionculling)
    {
        Pivot* pivot = Pivot::Create();
        pivot->SetPickMode(Entity::SpherePick);
        pivot->SetPickRadius(radius);
        pivot->SetPosition(x, y, z);
        pivot->IncrementRenderableCount(1);
        pivot->SetOcclusionCullingMode(occlusionculling);
        return pivot;
    }

    ShaderFolder shaders;
    WindowContext window{64, 64};
    GraphicsDriver* driver = nullptr;
    World* world = nullptr;
};

// The state once the GL has the answer.
int SettledState(OcclusionQuery* query)
{
    glFinish();
    return query->GetState();
}
}

TEST_F(OcclusionQueryTest, StatesResultsAndTheProtocolsAssertions)
{
    Ref<OcclusionQuery> query = Ref<OcclusionQuery>::Adopt(driver->CreateOcclusionQuery());
    ASSERT_NE(nullptr, query);
    EXPECT_EQ(OcclusionQuery::NotIssued, query->GetState());
    EXPECT_EQ(100, query->GetResult());
    query->Reset();
    EXPECT_EQ(OcclusionQuery::NotIssued, query->GetState());
    EXPECT_EQ(1000, query->GetResult());

    query->Begin();
    EXPECT_EQ(OcclusionQuery::InProgress, query->GetState());
    EXPECT_ENGINE_ERROR(query->Begin(), "Assert failed.");
    EXPECT_ENGINE_ERROR(driver->CreateOcclusionQuery(), "Assert failed.");
    query->End();
    EXPECT_TRUE(OpenGL2OcclusionQuery::AnyActive() == false);
    EXPECT_EQ(OcclusionQuery::Available, SettledState(query));
    EXPECT_EQ(0, query->GetResult()) << "nothing was drawn";
    EXPECT_EQ(OcclusionQuery::Available, query->GetState()) << "read once and for all";
    EXPECT_ENGINE_ERROR(query->End(), "Assert failed.");
}

TEST_F(OcclusionQueryTest, ABoxBehindAWallIsCulledAtTheNextTest)
{
    Ref<Buffer> target = Ref<Buffer>::Adopt(Buffer::Create(64, 64, 1, 1));
    ASSERT_NE(nullptr, target);
    target->Enable();
    Camera* camera = Camera::Create();
    ASSERT_NE(nullptr, camera);
    // A render sets the camera's matrices (before the boxes exist, so it queries none of them).
    camera->Render();
    Pivot* box = Box(0, 0, 20, 0.5f, true);
    // A box before the wall: its samples pass, so an empty answer above means hidden, not undrawn.
    Pivot* front = Box(0, 0, 5, 0.5f, true);
    Pivot* inside = Box(0, 0, 0, 3, true);

    // The target is cleared and a wall across the whole view at z = 10 fills the depth buffer.
    target->Clear();
    ASSERT_TRUE(DrawWall(camera));

    // First test, in the world's first render frame: no answer yet, so both are
    // drawn and their queries queued.
    world->renderframe = 1;
    EXPECT_FALSE(camera->CullsEntity(box));
    EXPECT_FALSE(camera->CullsEntity(front));
    EXPECT_FALSE(camera->CullsEntity(inside));
    EXPECT_EQ(2u, camera->pendingqueries.size()) << "the camera inside the box resets its query instead";
    camera->RenderOcclusionQueries();
    driver->renderingcamera = nullptr;
    EXPECT_EQ(2, camera->occlusionqueriesissued);
    OcclusionQuery* frontquery = front->GetOcclusionQuery(*camera);
    ASSERT_NE(nullptr, frontquery);
    EXPECT_EQ(OcclusionQuery::Available, SettledState(frontquery));
    EXPECT_EQ(1, frontquery->GetResult());
    OcclusionQuery* query = box->GetOcclusionQuery(*camera);
    ASSERT_NE(nullptr, query);
    EXPECT_EQ(OcclusionQuery::Available, SettledState(query));
    EXPECT_EQ(0, query->GetResult()) << "no sample of the box passed the wall";

    // The next test trusts the answer; the camera inside a box always sees it.
    EXPECT_TRUE(camera->CullsEntity(box));
    EXPECT_FALSE(camera->CullsEntity(front));
    EXPECT_FALSE(camera->CullsEntity(inside));
    // Asking outside a render leaves the queries out.
    EXPECT_FALSE(box->GetCulled(camera));

    // The queries go with the camera: the owners' tables forget them.
    EXPECT_EQ(1, box->queries.Size());
    camera->Release();
    EXPECT_EQ(0, box->queries.Size());
    EXPECT_EQ(0, inside->queries.Size());
    box->Release();
    front->Release();
    inside->Release();
    target->Disable();
}

TEST_F(OcclusionQueryTest, AQueuedQueryOfAGoneEntityIsNotIssued)
{
    Camera* camera = Camera::Create();
    ASSERT_NE(nullptr, camera);
    Pivot* box = Box(0, 0, 20, 0.5f, true);
    world->renderframe = 1;
    EXPECT_FALSE(camera->CullsEntity(box));
    ASSERT_EQ(1u, camera->pendingqueries.size());
    box->Release();
    EXPECT_EQ(0u, camera->pendingqueries.size());
    camera->RenderOcclusionQueries();
    EXPECT_EQ(0, camera->occlusionqueriesissued);
    EXPECT_EQ(nullptr, camera->occlusionqueries.Front());
    camera->Release();
}

TEST_F(OcclusionQueryTest, TheVisibilityWalkSkipsOctreeNodesHiddenBehindAWall)
{
    Ref<Buffer> target = Ref<Buffer>::Adopt(Buffer::Create(64, 64, 1, 1));
    ASSERT_NE(nullptr, target);
    target->Enable();
    Camera* camera = Camera::Create();
    ASSERT_NE(nullptr, camera);
    camera->Render();
    // Both sit whole in the octree's smallest nodes (8 units): one behind the wall, one before it.
    Pivot* behind = Box(4, -1, 20, 0.5f, false);
    Pivot* before = Box(4, -1, 5, 0.5f, false);
    world->UpdateOctree();
    ASSERT_NE(world->octree.Get(), behind->octreenode);

    target->Clear();
    ASSERT_TRUE(DrawWall(camera));

    // The first walk knows nothing yet: both are drawn, the nodes' queries go out.
    world->renderframe = 1;
    camera->CollectVisibleEntities();
    EXPECT_EQ(1, behind->drawframe);
    EXPECT_EQ(1, before->drawframe);
    EXPECT_FALSE(camera->pendingqueries.empty());
    camera->RenderOcclusionQueries();
    driver->renderingcamera = nullptr;
    glFinish();

    // The next walk does not enter the nodes behind the wall.
    world->renderframe = 2;
    camera->CollectVisibleEntities();
    EXPECT_EQ(1, behind->drawframe);
    EXPECT_EQ(2, before->drawframe);
    camera->Release();
    behind->Release();
    before->Release();
    target->Disable();
}

TEST_F(OcclusionQueryTest, AHiddenBoxIsDrawnAgainOnceTheWallIsGone)
{
    Ref<Buffer> target = Ref<Buffer>::Adopt(Buffer::Create(64, 64, 1, 1));
    ASSERT_NE(nullptr, target);
    target->Enable();
    Camera* camera = Camera::Create();
    ASSERT_NE(nullptr, camera);
    camera->Render();
    Pivot* behind = Box(4, -1, 20, 0.5f, false);
    world->UpdateOctree();

    // One frame of the walk and its queries over the depth of a wall, or of nothing.
    auto frame = [&](int number, bool wall) {
        target->Clear();
        if (wall)
            EXPECT_TRUE(DrawWall(camera));
        else
            driver->renderingcamera = camera;
        world->renderframe = number;
        camera->CollectVisibleEntities();
        camera->RenderOcclusionQueries();
        driver->renderingcamera = nullptr;
        glFinish();
    };
    // Hidden for long: its subtree is culled.
    for (int number = 1; number <= 40; ++number) frame(number, true);
    EXPECT_EQ(1, behind->drawframe) << "culled from the second frame on";
    // The wall goes: the frame after the first one without it draws the box.
    frame(41, false);
    frame(42, false);
    EXPECT_EQ(42, behind->drawframe);
    camera->Release();
    behind->Release();
    target->Disable();
}

TEST_F(OcclusionQueryTest, RendersAskQueriesOnlyOnceTheyMayPayAndGoOnWhileTheyHideSomething)
{
    Camera* camera = Camera::Create();
    ASSERT_NE(nullptr, camera);
    camera->SetRange(0.1f, 100);
    Model* wall = Model::Box(40, 40, 0.5f);
    wall->SetPosition(0, 0, 8);
    // Whole in one of the octree's smallest nodes, as in the test above.
    Model* box = Model::Box();
    box->SetPosition(4, -1, 20);
    auto render = [&]() {
        window.context->Enable();
        world->Render();
        glFinish();
    };

    // A cheap scene: queries would cost more than all they could cull, so no render asks one,
    // and the box behind the wall is drawn (the depth test hides it).
    for (int i = 0; i < 4; ++i) render();
    EXPECT_EQ(nullptr, camera->occlusionqueries.Front()) << "no query made";
    EXPECT_EQ(world->renderframe, box->drawframe);

    // Enough polygons behind the wall that culling them pays: a grid of 71 x 71 squares.
    const int side = 72;
    Model* heavy = Model::Create();
    Surface* grid = heavy->AddSurface();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) grid->AddVertex(x * 0.1f - 3.5f, y * 0.1f - 3.5f, 0, 0, 0, -1);
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x)
        {
            int corner = y * side + x;
            grid->AddTriangle(corner, corner + side, corner + 1);
            grid->AddTriangle(corner + 1, corner + side, corner + side + 1);
        }
    heavy->SetPosition(0, 0, 24);
    ASSERT_GE(2 * (side - 1) * (side - 1), Camera::OcclusionQueriesPayFromPolygons);

    // The render that first draws it asks nothing yet; the one after it asks, and from the
    // one after that on the answers cull it: they go on being asked though little is drawn.
    render();
    EXPECT_EQ(world->renderframe, heavy->drawframe);
    render();
    int asked = world->renderframe;
    EXPECT_NE(nullptr, camera->occlusionqueries.Front());
    EXPECT_GT(camera->occlusionqueriesissued, 0);
    for (int i = 0; i < 20; ++i) render();
    EXPECT_EQ(asked, heavy->drawframe) << "culled from the render after the first answers";
    EXPECT_EQ(asked, box->drawframe);
    EXPECT_LT(camera->polygonsdrawn, Camera::OcclusionQueriesPayFromPolygons);
    EXPECT_GT(camera->occlusionqueriesissued, 0);

    // The wall goes: the render after the first one without it draws what was behind it.
    wall->Hide();
    render();
    render();
    EXPECT_EQ(world->renderframe, heavy->drawframe);
    EXPECT_EQ(world->renderframe, box->drawframe);
    heavy->Release();
    box->Release();
    wall->Release();
    camera->Release();
}

// A field of small boxes whose renders pay for queries: once a render has
// drawn it, each node asked holds enough boxes (384 polygons' worth, at the
// 12 triangles a box) to outweigh its query's box; the smaller ones are drawn.
TEST_F(OcclusionQueryTest, AFieldOfSmallBoxesAsksOnlyTheNodesThatHoldEnoughOfThem)
{
    Camera* camera = Camera::Create();
    ASSERT_NE(nullptr, camera);
    camera->SetRange(0.1f, 1000);
    camera->SetPosition(0, 60, -40);
    camera->SetRotation(45, 0, 0);
    const int side = 32;
    std::vector<Model*> boxes{Model::Box()};
    for (int i = 1; i < side * side; ++i) boxes.push_back(boxes[0]->Instance());
    for (int i = 0; i < side * side; ++i)
        boxes[i]->SetPosition(static_cast<float>(i % side * 2 - side), 0, static_cast<float>(i / side * 2));
    EXPECT_EQ(1, camera->occlusionqueryminentities) << "before any render, every node is worth its query";
    for (int i = 0; i < 3; ++i)
    {
        window.context->Enable();
        world->Render();
        glFinish();
    }
    ASSERT_GE(camera->polygonsdrawn, Camera::OcclusionQueriesPayFromPolygons);
    EXPECT_EQ(12 * camera->instancesdrawn, camera->polygonsdrawn);
    const int worth = Camera::OcclusionQueryPolygons / 12;
    EXPECT_EQ(worth, camera->occlusionqueryminentities);
    // A node gets its query when it is first asked.
    int asked = 0;
    for (OcclusionQuery* query = camera->occlusionqueries.Front(); query != nullptr;
         query = CameraQueryList::Next(query))
    {
        auto* node = dynamic_cast<OctreeNode*>(query->owner);
        ASSERT_NE(nullptr, node) << "no box asks a query of its own";
        ++asked;
        EXPECT_GE(node->HeldEntities(), worth);
    }
    EXPECT_GT(asked, 0) << "the nodes that hold enough are asked";
    for (Model* box : boxes) box->Release();
    camera->Release();
}
