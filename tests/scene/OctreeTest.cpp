// The octree: node lookup, counters, box queries, visibility walks and picks.
#include <algorithm>
#include <map>
#include <set>

#include "core/System.h"
#include "scene/SceneFixture.h"

namespace {
// A camera stand-in for the visibility walk.
class TestView : public OctreeView
{
public:
    explicit TestView(World* world) : world(world) {}
    Camera* GetCamera() override { return nullptr; }
    World* GetWorld() override { return world; }
    Vec3 GetViewPosition() override { return position; }
    int GetProjectionMode() override { return projectionmode; }
    float GetFarRange() override { return farrange; }
    bool IntersectsAABB(const AABB&) override { return true; }
    bool CullsEntity(Entity*) override { return false; }
    bool AsksOcclusionQueries() override { return occlusion; }
    bool IsPlainCamera() override { return true; }
    bool IsLight() override { return false; }
    float GetNearRange() override { return 0.1f; }
    CameraQueryList& GetOcclusionQueries() override { return queries; }
    void QueueOcclusionQuery(OcclusionQuery* query) override { queued.push_back(query); }
    bool TakesFirstOcclusionQuery() override { return firstqueries-- > 0; }
    int GetOcclusionQueryMinEntities() override { return minentities; }

    World* world;
    bool occlusion = false;
    std::vector<OcclusionQuery*> queued;
    int firstqueriesperframe = 1 << 30;
    int firstqueries = 0;  // left to take in this frame
    int minentities = 1;
    CameraQueryList queries;
    Vec3 position;
    int projectionmode = 1;
    float farrange = 1000;
};

// A query answered by the test: the result it is given arrives when the test issues it.
class AnsweredQuery : public OcclusionQuery
{
public:
    void Reset() override
    {
        state = NotIssued;
        result = 1;
    }
    void Begin() override {}
    void End() override {}
    int GetResult() override { return result; }
    int GetState() override { return state; }

    int state = NotIssued;
    int result = 1;
};

class AnsweringGraphicsDriver : public CpuGraphicsDriver
{
public:
    OcclusionQuery* CreateOcclusionQuery() override { return new AnsweredQuery; }
};

void Collect(Camera*, Entity* entity, void* extra)
{
    static_cast<std::vector<Entity*>*>(extra)->push_back(entity);
}

void CollectInBox(Entity* entity, void* extra)
{
    static_cast<std::vector<Entity*>*>(extra)->push_back(entity);
}

std::vector<Entity*> Visible(World* world, TestView& view)
{
    std::vector<Entity*> seen;
    world->ForEachVisibleEntityDo(view, Collect, &seen);
    return seen;
}

bool Contains(const std::vector<Entity*>& list, Entity* entity)
{
    return std::find(list.begin(), list.end(), entity) != list.end();
}

Pivot* Drawable(float x, float y, float z)
{
    Pivot* pivot = Pivot::Create();
    pivot->renderables = 1;
    pivot->SetPickMode(Entity::SpherePick);
    pivot->SetPosition(x, y, z);
    return pivot;
}
}

TEST(Octree, FindNodeProbesChildrenInOrderUpToTheContainingOne)
{
    OctreeNode* root = OctreeNode::Create(AABB(Vec3(0, 0, 0), Vec3(8, 8, 8)), 2);
    // In child (1, 0, 1): probed after (0,0,0), (0,0,1), (0,1,0), (0,1,1), (1,0,0).
    OctreeNode* node = root->FindNode(AABB(Vec3(5, 1, 5), Vec3(5.5f, 1.5f, 5.5f)));
    ASSERT_NE(nullptr, node->parent);
    EXPECT_EQ(root, node->parent->parent);
    OctreeNode* level1 = node->parent;
    EXPECT_EQ(level1, root->PeekChild(1, 0, 1));
    EXPECT_NE(nullptr, root->PeekChild(0, 1, 1));
    EXPECT_EQ(nullptr, root->PeekChild(1, 1, 0));
    EXPECT_EQ(2, node->bounds.size.x);
    ExpectVec3Near(Vec3(4, 0, 4), level1->bounds.min, SceneTolerance);
    EXPECT_EQ(0, node->levels);

    // A box across a split plane stays above it, however small.
    EXPECT_EQ(root, root->FindNode(AABB(Vec3(3.9f, 1, 1), Vec3(4.1f, 1.1f, 1.1f))));
    EXPECT_EQ(root->PeekChild(0, 0, 0), root->FindNode(AABB(Vec3(1.9f, 1, 1), Vec3(2.1f, 1.1f, 1.1f))));
    EXPECT_EQ(node, root->FindNode(Vec3(5.2f, 1.2f, 5.2f)));
    root->Release();
}

TEST(Octree, ChildBoxes)
{
    AABB box(Vec3(-2, 0, 4), Vec3(2, 8, 6));
    AABB child = OctreeNode::CalcChildAABB(box, 1, 0, 1);
    ExpectVec3Near(Vec3(0, 0, 5), child.min, SceneTolerance);
    ExpectVec3Near(Vec3(2, 4, 6), child.max, SceneTolerance);
    ExpectVec3Near(Vec3(1, 2, 5.5f), child.center, SceneTolerance);
}

TEST_F(SceneTest, CountersFollowInsertionsRemovalsAndViewRanges)
{
    Pivot* a = Drawable(100, 100, 100);
    world->UpdateOctree();
    OctreeNode* node = a->octreenode;
    ASSERT_NE(nullptr, node);
    EXPECT_NE(world->octree, node);
    EXPECT_EQ(1, world->octree->counts[3]);
    EXPECT_EQ(1, node->counts[3]);
    a->SetViewRange(Entity::NearViewRange);
    EXPECT_EQ(node, a->octreenode);
    for (OctreeNode* n = node; n != nullptr; n = n->parent)
    {
        EXPECT_EQ(1, n->counts[0]);
        EXPECT_EQ(0, n->counts[3]);
    }
    EXPECT_EQ(a, node->entities[0].Front());
    // Out-of-range view ranges would index past the lists: refused.
    a->SetViewRange(5);
    a->SetViewRange(-1);
    EXPECT_EQ(Entity::NearViewRange, a->GetViewRange());
    a->Release();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(0, world->octree->counts[i]);
}

TEST_F(SceneTest, PointLightsCountOnceAndReachDescendantNodes)
{
    FakePointLight* light = new FakePointLight;
    light->SetViewRange(Entity::UnlimitedViewRange);
    light->SetPickMode(Entity::SpherePick);
    light->SetPosition(0.1f, 0.1f, 0.1f);  // across the root's split planes: held by the root
    world->UpdateOctree();
    OctreeNode* root = world->octree;
    ASSERT_EQ(root, light->octreenode);
    EXPECT_EQ(1, root->counts[4]);
    EXPECT_EQ(1, root->lights.Size());
    Pivot* other = Drawable(100, 100, 100);
    world->UpdateOctree();
    for (OctreeNode* n = other->octreenode; n != root; n = n->parent) EXPECT_EQ(1, n->ancestorlights);
    std::vector<Entity*> found;
    root->ForEachLightInAABBDo(AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)), CollectInBox, &found);
    EXPECT_EQ(std::vector<Entity*>{light}, found);
    light->Release();
    EXPECT_EQ(0, root->counts[4]);
    EXPECT_EQ(0, root->lights.Size());
    for (OctreeNode* n = other->octreenode; n != root; n = n->parent) EXPECT_EQ(0, n->ancestorlights);
    other->Release();
}

TEST_F(SceneTest, BoxQueriesSkipUnlimitedViewRange)
{
    Pivot* inside = Drawable(10, 10, 10);
    Pivot* outside = Drawable(-100, 10, 10);
    Pivot* unlimited = Drawable(10, 10, 11);
    unlimited->SetViewRange(Entity::UnlimitedViewRange);
    std::vector<Entity*> found;
    world->ForEachEntityInAABBDo(AABB(Vec3(0, 0, 0), Vec3(20, 20, 20)), CollectInBox, &found);
    EXPECT_EQ(std::vector<Entity*>{inside}, found);
    for (Pivot* p : {inside, outside, unlimited}) p->Release();
}

TEST_F(SceneTest, VisibilityWalkBandsByDistance)
{
    Pivot* near = Drawable(0, 0, 0);
    near->SetViewRange(Entity::NearViewRange);
    Pivot* unlimited = Drawable(1, 0, 0);
    unlimited->SetViewRange(Entity::UnlimitedViewRange);
    Pivot* max = Drawable(2, 0, 0);
    world->UpdateOctree();
    ASSERT_EQ(world->octree, near->octreenode);  // at the root's split planes

    TestView view(world);
    // The root's box holds the camera: distance 0, every band.
    EXPECT_EQ(3u, Visible(world, view).size());

    // The same entities in a node whose nearest point is 50 or 49.9 units away.
    Pivot* inner = Drawable(200, 200, 200);
    inner->SetViewRange(Entity::NearViewRange);
    world->UpdateOctree();
    OctreeNode* node = inner->octreenode;
    ASSERT_NE(world->octree, node);
    view.position = node->bounds.max + Vec3(50, 0, 0);
    view.position.y = node->bounds.center.y;
    view.position.z = node->bounds.center.z;
    std::vector<Entity*> seen = Visible(world, view);
    EXPECT_FALSE(Contains(seen, inner));
    view.position.x -= 0.1f;
    EXPECT_TRUE(Contains(Visible(world, view), inner));

    // Far beyond every range only the unlimited entity shows; without perspective, ranges 3 and 4.
    view.position = Vec3(0, 0, 5000);
    seen = Visible(world, view);
    EXPECT_EQ(std::vector<Entity*>{unlimited}, seen);
    view.projectionmode = 2;
    seen = Visible(world, view);
    EXPECT_TRUE(Contains(seen, unlimited));
    EXPECT_TRUE(Contains(seen, max));
    EXPECT_FALSE(Contains(seen, near));
    EXPECT_FALSE(Contains(seen, inner));

    // Hidden entities and entities with nothing to draw are never reported.
    view.projectionmode = 1;
    view.position = Vec3(0, 0, 0);
    max->Hide();
    near->renderables = 0;
    seen = Visible(world, view);
    EXPECT_FALSE(Contains(seen, max));
    EXPECT_FALSE(Contains(seen, near));
    for (Pivot* p : {near, unlimited, max, inner}) p->Release();
}

TEST_F(SceneTest, VisibilityWalkReportsEntitiesWaitingForDeletion)
{
    // Released while collection is suspended (a script during the render): alive until the suspension ends.
    Pivot* pivot = Drawable(0, 0, 0);
    world->UpdateOctree();
    TestView view(world);
    System::GCSuspend();
    pivot->Release();
    EXPECT_EQ(std::vector<Entity*>{pivot}, Visible(world, view));
    System::GCResume();
    EXPECT_TRUE(Visible(world, view).empty());
}

TEST_F(SceneTest, PicksThroughTheOctree)
{
    Pivot* a = Drawable(10, 0, 0);
    Pivot* b = Drawable(20, 0, 0);
    Pivot* far = Drawable(200, 0, 0);
    PickInfo info;
    EXPECT_TRUE(world->Pick(Vec3(0, 0, 0), Vec3(300, 0, 0), info, 0, true));
    EXPECT_EQ(a, info.entity);
    ExpectVec3Near(Vec3(9.5f, 0, 0), info.position, SceneTolerance);
    ExpectVec3Near(Vec3(-1, 0, 0), info.normal, SceneTolerance);
    // Backwards the nearest is the far one.
    EXPECT_TRUE(world->Pick(300, 0, 0, 0, 0, 0, info, 0, true));
    EXPECT_EQ(far, info.entity);
    // A sphere swept with radius 1 meets the first entity one unit earlier.
    EXPECT_TRUE(world->Pick(Vec3(0, 0, 0), Vec3(300, 0, 0), info, 1, true));
    ExpectVec3Near(Vec3(8.5f, 0, 0), info.position, SceneTolerance);
    EXPECT_FALSE(world->Pick(Vec3(0, 5, 0), Vec3(300, 5, 0), info));
    EXPECT_GT(physics.driver->shapepicks, 0);
    for (Pivot* p : {a, b, far}) p->Release();
}

TEST_F(SceneTest, ClosestPickAtTheStartEndsAtOnce)
{
    Pivot* a = Drawable(0, 0, 0);
    Pivot* b = Drawable(0, 0, 0.2f);
    PickInfo info;
    // The start lies inside both spheres: the first tested is hit at the start.
    EXPECT_TRUE(world->Pick(Vec3(0, 0, 0.1f), Vec3(0, 0, 10), info, 0, true));
    ExpectVec3Near(Vec3(0, 0, 0.1f), info.position, SceneTolerance);
    a->Release();
    b->Release();
}

TEST_F(SceneTest, EntityPicks)
{
    Pivot* parent = Pivot::Create();
    parent->SetPickMode(Entity::SpherePick);
    Pivot* child = Pivot::Create(parent);
    child->SetPickMode(Entity::SpherePick);
    child->SetPosition(5, 0, 0);
    PickInfo info;
    EXPECT_TRUE(parent->Pick(Vec3(-2, 0, 0), Vec3(2, 0, 0), info, 0, true));
    ExpectVec3Near(Vec3(-0.5f, 0, 0), info.position, SceneTolerance);
    EXPECT_EQ(parent, info.entity);
    EXPECT_TRUE(parent->Pick(Vec3(-2, 0, 0), Vec3(2, 0, 0), info, 0.5f, true));
    ExpectVec3Near(Vec3(-1, 0, 0), info.position, SceneTolerance);

    // Without closest the first hit ends the pick; the children are not tried.
    EXPECT_TRUE(parent->Pick(Vec3(-2, 0, 0), Vec3(10, 0, 0), info, 0, false, true));
    EXPECT_EQ(parent, info.entity);
    // Collision type -1 skips the entity itself but not its children.
    EXPECT_TRUE(parent->Pick(Vec3(-2, 0, 0), Vec3(10, 0, 0), info, 0, true, true, -1));
    EXPECT_EQ(child, info.entity);
    ExpectVec3Near(Vec3(4.5f, 0, 0), info.position, SceneTolerance);
    // A type that does not collide with the entity's (Prop with Trigger) misses it.
    EXPECT_FALSE(parent->Pick(Vec3(-2, 0, 0), Vec3(10, 0, 0), info, 0, true, true, Collision::Trigger));
    EXPECT_TRUE(parent->Pick(Vec3(-2, 0, 0), Vec3(10, 0, 0), info, 0, true, true, Collision::Scene));
    // Types outside the response table never collide.
    parent->SetCollisionType(1000);
    EXPECT_FALSE(parent->Pick(Vec3(-2, 0, 0), Vec3(2, 0, 0), info, 0, true, false, Collision::Prop));
    // A hidden child is skipped.
    child->Hide();
    EXPECT_FALSE(parent->Pick(Vec3(-2, 0, 0), Vec3(10, 0, 0), info, 0, true, true, -1));
    parent->Release();
}

TEST_F(SceneTest, SphereOfNoSizeIsNeverHit)
{
    // Scaling the segment by the sphere's diameter would divide by zero.
    Pivot* point = Pivot::Create();
    point->SetPickMode(Entity::SpherePick);
    point->SetPickRadius(0);
    PickInfo info;
    for (bool closest : {false, true})
    {
        EXPECT_FALSE(point->Pick(Vec3(-2, 0, 0), Vec3(2, 0, 0), info, 0, closest));
        EXPECT_FALSE(world->Pick(Vec3(-2, 0, 0), Vec3(2, 0, 0), info, 0, closest));
    }
    EXPECT_EQ(nullptr, info.entity);
    // Swept by a radius it is a sphere again.
    EXPECT_TRUE(world->Pick(Vec3(-2, 0, 0), Vec3(2, 0, 0), info, 0.5f, true));
    ExpectVec3Near(Vec3(-0.5f, 0, 0), info.position, SceneTolerance);
    point->Release();
}

TEST_F(SceneTest, OctreeQueueHoldsEachEntityOnce)
{
    Pivot* pivot = Pivot::Create();
    world->UpdateOctree();
    pivot->UpdateOctree(false);
    pivot->UpdateOctree(false);
    EXPECT_EQ(1, world->octreequeue.Size());
    Pivot* child = Pivot::Create(pivot);
    child->UpdateOctree(true);
    EXPECT_EQ(nullptr, child->octreenode);
    pivot->Release();
}

TEST_F(SceneTest, MovedEntitiesChangeNodes)
{
    Pivot* pivot = Drawable(100, 100, 100);
    world->UpdateOctree();
    OctreeNode* first = pivot->octreenode;
    pivot->SetPosition(-100, 100, 100);
    world->UpdateOctree();
    EXPECT_NE(first, pivot->octreenode);
    EXPECT_TRUE(pivot->octreenode->bounds.ContainsAABB(pivot->recursiveaabb));
    EXPECT_EQ(0, first->counts[3]);
    pivot->Release();
}

// Wherever an entity goes, and whatever it comes back to, it is held by the
// node a fresh walk down from the root finds for its box, and the box walks
// and picks find it there: moves across nodes and back, a move inside its
// node, a box grown and shrunk in place, turns (alone, which keep the box, and
// with a kid out to the side, which swing it), hiding, a parent and a new octree.
TEST_F(SceneTest, EveryChangeLeavesTheEntityInTheNodeItsBoxBelongsIn)
{
    Pivot* pivot = Drawable(100, 100, 100);
    Pivot* holder = Pivot::Create();
    struct Change
    {
        const char* what;
        void (*apply)(Pivot* pivot, Pivot* holder);
    };
    const Change changes[] = {
        {"placed", [](Pivot*, Pivot*) {}},
        {"moved to another node", [](Pivot* p, Pivot*) { p->SetPosition(-100, 100, 100); }},
        {"moved back", [](Pivot* p, Pivot*) { p->SetPosition(100, 100, 100); }},
        {"moved inside its node", [](Pivot* p, Pivot*) { p->Move(0.001f, 0, 0); }},
        {"moved back inside its node", [](Pivot* p, Pivot*) { p->SetPosition(100, 100, 100); }},
        {"grown", [](Pivot* p, Pivot*) { p->SetPickRadius(40); }},
        {"turned while grown", [](Pivot* p, Pivot*) { p->Turn(0, 1, 0); }},
        {"shrunk back", [](Pivot* p, Pivot*) { p->SetPickRadius(0.5f); }},
        {"turned", [](Pivot* p, Pivot*) { p->Turn(0, 1, 0); }},
        {"hidden", [](Pivot* p, Pivot*) { p->Hide(); }},
        {"moved while hidden", [](Pivot* p, Pivot*) { p->SetPosition(-100, 100, 100); }},
        {"shown", [](Pivot* p, Pivot*) { p->Show(); }},
        {"given a parent", [](Pivot* p, Pivot* h) { p->SetParent(h); }},
        {"moved under its parent", [](Pivot* p, Pivot*) { p->SetPosition(100, 100, 100, true); }},
        {"set free", [](Pivot* p, Pivot*) { p->SetParent(nullptr); }},
        {"moved away", [](Pivot* p, Pivot*) { p->SetPosition(-100, -100, -100); }},
        {"in a world of a new size", [](Pivot* p, Pivot*) { p->world->SetSize(2048); }},
        {"moved back", [](Pivot* p, Pivot*) { p->SetPosition(100, 100, 100); }},
        {"given a kid out to the side", [](Pivot* p, Pivot*) { Drawable(160, 100, 100)->SetParent(p); }},
        {"turned with its kid", [](Pivot* p, Pivot*) { p->Turn(0, 90, 0); }},
        {"turned on with its kid", [](Pivot* p, Pivot*) { p->Turn(0, 90, 0); }},
        {"left by its kid and turned", [](Pivot* p, Pivot*) {
             p->kids.Front()->Release();
             p->Turn(0, 90, 0);
         }},
        {"turned alone again", [](Pivot* p, Pivot*) { p->Turn(0, 90, 0); }},
    };
    for (const Change& change : changes)
    {
        change.apply(pivot, holder);
        world->UpdateOctree();
        SCOPED_TRACE(change.what);
        if (pivot->Hidden() || pivot->parent != nullptr)
        {
            EXPECT_EQ(nullptr, pivot->octreenode);
            continue;
        }
        ASSERT_NE(nullptr, pivot->octreenode);
        EXPECT_EQ(world->octree->FindNode(pivot->recursiveaabb), pivot->octreenode);
        std::vector<Entity*> found;
        world->ForEachEntityInAABBDo(pivot->recursiveaabb, CollectInBox, &found);
        EXPECT_TRUE(Contains(found, pivot));
        PickInfo info;
        Vec3 centre = pivot->GetPosition(true);
        EXPECT_TRUE(world->Pick(centre + Vec3(0, 50, 0), centre - Vec3(0, 50, 0), info));
        EXPECT_EQ(pivot, info.entity.Get());
    }
    holder->Release();
    pivot->Release();
}

TEST_F(SceneTest, SizeCannotChangeDuringAnOctreeWalk)
{
    Pivot* pivot = Drawable(10, 10, 10);
    static World* resized;
    resized = world;
    AABB box(Vec3(0, 0, 0), Vec3(20, 20, 20));
    EXPECT_ENGINE_ERROR(world->ForEachEntityInAABBDo(box, +[](Entity*, void*) { resized->SetSize(2048); }, nullptr),
                        "The world cannot change its size during an octree walk.");
    EXPECT_EQ(1024, world->GetSize());
    // The walk is over, errors included: the size may change again.
    world->SetSize(2048);
    EXPECT_EQ(11, world->octree->levels);
    pivot->Release();
}

// Octree nodes answering occlusion queries: hidden and unanswered nodes are asked
// every frame, so a subtree that shows is drawn again at the next frame, while a
// node seen in its last answer draws its box again only every few frames.
class OctreeOcclusionTest : public testing::Test
{
protected:
    OctreeOcclusionTest() : world(World::Create()), view(world) { view.occlusion = true; }
    ~OctreeOcclusionTest() override
    {
        world->Release();
        World::SetCurrent(nullptr);
    }

    // One frame: the walk, then every queued query answered with result.
    std::vector<Entity*> Frame(int result)
    {
        ++world->renderframe;
        view.queued.clear();
        view.firstqueries = view.firstqueriesperframe;
        std::vector<Entity*> seen = Visible(world, view);
        for (OcclusionQuery* query : view.queued)
        {
            static_cast<AnsweredQuery*>(query)->state = OcclusionQuery::Available;
            static_cast<AnsweredQuery*>(query)->result = result;
        }
        return seen;
    }

    ScopedCurrent<AnsweringGraphicsDriver> graphics;
    ScopedCurrent<TestPhysicsDriver> physics;
    World* world;
    // The nodes' queries are in its list until the world goes.
    TestView view;
};

TEST_F(OctreeOcclusionTest, HiddenNodesAreAskedEveryFrameAndVisibleOnesInTurn)
{
    Pivot* inner = Drawable(200, 200, 200);
    world->UpdateOctree();
    ASSERT_NE(world->octree, inner->octreenode);
    view.position = Vec3(-100, -100, -100);

    // Unanswered: every node on the way is asked, and the entity shows; the answer is hidden.
    EXPECT_TRUE(Contains(Frame(0), inner));
    size_t nodes = view.queued.size();
    ASSERT_GT(nodes, 1u);
    // Hidden: the subtree is culled at its top node, which is asked again every frame.
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_FALSE(Contains(Frame(frame < 2 ? 0 : 1), inner)) << frame;
        EXPECT_EQ(1u, view.queued.size()) << frame;
    }
    // Its answer turned visible: the entity shows at the next frame.
    EXPECT_TRUE(Contains(Frame(1), inner));
    for (int frame = 0; frame < 4; ++frame) Frame(1);
    // Visible: every node on the way draws its box once in every four frames.
    std::map<OcclusionQuery*, int> asked;
    for (int frame = 0; frame < 8; ++frame)
    {
        EXPECT_TRUE(Contains(Frame(1), inner));
        EXPECT_LT(view.queued.size(), nodes) << "never all at once";
        for (OcclusionQuery* query : view.queued) ++asked[query];
    }
    EXPECT_EQ(nodes, asked.size());
    for (const auto& entry : asked) EXPECT_EQ(2, entry.second);
    inner->Release();
}

TEST_F(OctreeOcclusionTest, NodesSeenForLongAreAskedAgainOnlyOnceTheCameraMoves)
{
    Pivot* inner = Drawable(200, 200, 200);
    world->UpdateOctree();
    view.position = Vec3(-100, -100, -100);
    Frame(1);
    size_t nodes = view.queued.size();
    ASSERT_GT(nodes, 1u);
    for (int frame = 0; frame < 64; ++frame) Frame(1);

    // Settled: no node draws its box while the camera stays, nor after a step
    // that is small beside its distance to them.
    for (const Vec3& position : {Vec3(-100, -100, -100), Vec3(-101, -100, -100)})
    {
        view.position = position;
        for (int frame = 0; frame < 8; ++frame)
        {
            EXPECT_TRUE(Contains(Frame(0), inner));
            EXPECT_TRUE(view.queued.empty()) << frame;
        }
    }

    // A longer move: every node is asked again in its turn...
    view.position = Vec3(-300, -100, -100);
    std::set<OcclusionQuery*> asked;
    for (int frame = 0; frame < 4; ++frame)
    {
        Frame(1);
        asked.insert(view.queued.begin(), view.queued.end());
    }
    EXPECT_EQ(nodes, asked.size());
    // ... and after the next one, a hidden answer culls the entity.
    view.position = Vec3(-100, -100, -100);
    for (int frame = 0; frame < 4; ++frame) Frame(0);
    EXPECT_FALSE(Contains(Frame(0), inner));
    inner->Release();
}

TEST_F(OctreeOcclusionTest, ARenderAsksOnlySoManyNodesForTheFirstTime)
{
    Pivot* inner = Drawable(200, 200, 200);
    world->UpdateOctree();
    view.position = Vec3(-100, -100, -100);
    Frame(1);
    const size_t nodes = view.queued.size();
    ASSERT_GT(nodes, 2u);
    inner->Release();
    world->renderframe += 2;  // the answers above are too old to count
    inner = Drawable(200, 200, 200);
    world->UpdateOctree();

    // One new node a frame: the way down is asked a node further each frame,
    // the nodes not asked yet show, and the answers in keep their turns.
    view.firstqueriesperframe = 1;
    std::set<OcclusionQuery*> asked;
    for (size_t frame = 0; frame < nodes; ++frame)
    {
        EXPECT_TRUE(Contains(Frame(1), inner)) << frame;
        for (OcclusionQuery* query : view.queued) asked.insert(query);
        EXPECT_EQ(frame + 1, asked.size()) << frame;
    }
    Frame(1);
    EXPECT_EQ(nodes, asked.size());
    // Every node asked: hidden answers cull the entity as they would have.
    for (int frame = 0; frame < 4; ++frame) Frame(0);
    EXPECT_FALSE(Contains(Frame(0), inner));
    inner->Release();
}

TEST_F(OctreeOcclusionTest, SubtreesOfTooFewEntitiesAreDrawnWithoutAsking)
{
    // One entity in one corner, a pile of three in the opposite one: no node holds both but the root.
    Pivot* lone = Drawable(200, 200, 200);
    std::vector<Pivot*> pile;
    for (int i = 0; i < 3; ++i) pile.push_back(Drawable(-200, -200, -200));
    world->UpdateOctree();
    view.position = Vec3(0, 300, 0);
    view.minentities = 3;

    // Every node asked holds three entities or more; the lone entity's way asks none.
    Frame(0);
    ASSERT_FALSE(view.queued.empty());
    for (OcclusionQuery* query : view.queued)
    {
        auto* node = dynamic_cast<OctreeNode*>(query->owner);
        ASSERT_NE(nullptr, node);
        EXPECT_GE(node->HeldEntities(), 3);
    }
    // Hidden answers cull the pile; the lone entity, never asked about, shows.
    std::vector<Entity*> seen = Frame(0);
    EXPECT_TRUE(Contains(seen, lone));
    EXPECT_FALSE(Contains(seen, pile[0]));

    // With the threshold at one its way is asked and culled in turn.
    view.minentities = 1;
    Frame(0);
    EXPECT_FALSE(Contains(Frame(0), lone));
    lone->Release();
    for (Pivot* pivot : pile) pivot->Release();
}

namespace {
// The node of the top level (a child of the root) on the way down to the entity.
OctreeNode* TopNodeAbove(World* world, Entity* entity)
{
    OctreeNode* node = entity->octreenode;
    while (node != nullptr && node->parent != world->octree.Get()) node = node->parent;
    return node;
}
}

TEST_F(OctreeOcclusionTest, AnAnswerOnItsWayCountsAsVisible)
{
    Pivot* inner = Drawable(200, 200, 200);
    world->UpdateOctree();
    ASSERT_NE(world->octree, inner->octreenode);
    view.position = Vec3(-100, -100, -100);
    Frame(0);
    ASSERT_FALSE(Contains(Frame(0), inner)) << "hidden at the top node";
    ASSERT_EQ(1u, view.queued.size());

    // The top node's box was drawn again and its answer is not in yet.
    for (int state : {OcclusionQuery::InProgress, OcclusionQuery::Pending})
    {
        SCOPED_TRACE(state);
        auto* query = static_cast<AnsweredQuery*>(view.queued[0]);
        query->state = state;
        query->result = 0;
        ++world->renderframe;
        view.queued.clear();
        EXPECT_TRUE(Contains(Visible(world, view), inner));
        EXPECT_EQ(0u, std::count(view.queued.begin(), view.queued.end(), query)) << "not asked again while out";
        view.queued.assign(1, query);
    }
    inner->Release();
}

TEST_F(OctreeOcclusionTest, ACameraWithinItsNearRangeAndAHundredthOfANodeSeesIntoIt)
{
    Pivot* inner = Drawable(200, 200, 200);
    world->UpdateOctree();
    OctreeNode* top = TopNodeAbove(world, inner);
    ASSERT_NE(nullptr, top);
    ASSERT_NE(world->octree, inner->octreenode);
    view.position = Vec3(-100, -100, -100);
    Frame(0);
    ASSERT_FALSE(Contains(Frame(0), inner)) << "hidden at the top node";

    // Outside the node's box by more than the near range (0.1) but less than 1.01 of it.
    const AABB& box = top->bounds;
    view.position = Vec3(box.min.x - 0.1005f, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2);
    EXPECT_TRUE(Contains(Frame(0), inner));
    // Farther out, the node's hidden answer holds again.
    view.position.x = box.min.x - 0.102f;
    Frame(0);
    EXPECT_FALSE(Contains(Frame(0), inner));
    inner->Release();
}

