// Worlds: creation, the lazy update lists, clearing, sizes, settings, object streams.
#include <algorithm>
#include <functional>
#include <memory>

#include "core/BankStream.h"
#include "core/GCSuspension.h"
#include "core/System.h"
#include "scene/SceneFixture.h"
#include "files/DriverRegistry.h"
#include "support/TestSoundDriver.h"

namespace {
// Log of the hooks' calls in the order they ran. It is shared by the tests, so each one that reads
// it clears it first.
std::vector<std::string> calls;

void UpdateHook(Entity* entity)
{
    calls.push_back("update " + entity->GetKeyValue("name"));
}

// The entity that ReleaseVictimHook is to release. The hook sets it back to null, so a second walk
// cannot release the same entity again.
Entity* victim = nullptr;
void ReleaseVictimHook(Entity*)
{
    calls.push_back("releasing");
    if (victim != nullptr) victim->Release();
    victim = nullptr;
}

// The caller gets the reference the pivot was made with and has to release it, unless the world's
// Clear does so.
Pivot* Named(const std::string& name)
{
    Pivot* pivot = Pivot::Create();
    pivot->SetKeyValue("name", name);
    return pivot;
}
}

TEST_F(SceneTest, NewWorldDefaults)
{
    EXPECT_EQ(world, World::GetCurrent());
    EXPECT_EQ(1024, world->GetSize());
    // Half the size, 512, reaches out on each side, but the floor lies 10 units lower: -512 - 10 =
    // -522.
    ExpectVec3Near(Vec3(-512, -522, -512), world->bounds.min, SceneTolerance);
    ExpectVec3Near(Vec3(512, 512, 512), world->bounds.max, SceneTolerance);
    ExpectVec3Near(Vec3(0, -25, 0), world->GetGravity(), SceneTolerance);
    Vec4 ambient = world->GetAmbientLight();
    EXPECT_FLOAT_EQ(0.25f, ambient.x);
    EXPECT_FLOAT_EQ(1, ambient.w);
    EXPECT_EQ(1, world->GetLightQuality());
    EXPECT_EQ(7, world->octree->levels);
    EXPECT_EQ(0, world->polygons + world->batches + world->drawcalls);
    ASSERT_NE(nullptr, world->simulation);
    EXPECT_EQ(world, world->simulation->world);
    EXPECT_EQ("World", world->GetClassName());
    EXPECT_EQ("{ambientlight=" + world->GetAmbientLight().Debug() + "}", world->Debug());
}

TEST(WorldLifetime, DestroyedWorldIsNoLongerCurrent)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    World* world = World::Create();
    Pivot* kept = Pivot::Create();
    World::SetCurrent(world);
    // This is the last reference, so the world is destroyed here. It has to take itself out of the
    // current slot, or GetCurrent would return a dead pointer.
    world->Release();
    EXPECT_EQ(nullptr, World::GetCurrent());
    // Clear(true) deleted the entity with its world.
    (void)kept;
}

TEST(WorldLifetime, EntitiesReleasedWhileCollectionIsSuspendedSurviveTheirWorldSafely)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<TestPhysicsDriver> physics;
    World* world = World::Create();
    Pivot* parent = Pivot::Create();
    Pivot::Create(parent);
    // From here on a Release that drops the last reference only queues the object. Its memory
    // stays valid until GCResume.
    System::GCSuspend();
    parent->Release();  // queued, still in the world's lists when the world goes
    // The world is deleted directly, ahead of the entity that waits in the queue. That order is
    // what this test is about.
    delete world;
    // The world lets go of the waiting entity and its body; deleting them afterwards touches no world.
    EXPECT_EQ(nullptr, parent->world);
    // The body belongs to the waiting entity and lives on with it; only its links to the world and
    // the simulation are cut.
    ASSERT_NE(nullptr, parent->body);
    EXPECT_EQ(nullptr, parent->body->world);
    EXPECT_EQ(nullptr, parent->body->simulation);
    // This deletes the waiting entity, so parent must not be used after it. The checks on its
    // members have to come before.
    System::GCResume();
    EXPECT_EQ(nullptr, World::GetCurrent());
}

TEST(WorldLifetime, IntelGraphicsStartsAtLightQualityZero)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    // The vendor must be set before World::Create, which picks the starting light quality from it:
    // 0 here, 1 in NewWorldDefaults.
    graphics.driver->vendor = 3;
    World* world = World::Create();
    EXPECT_EQ(0, world->GetLightQuality());
    EXPECT_EQ(graphics.driver, world->driver);
    Pivot* pivot = Pivot::Create();
    // World, pivot and octree each keep the driver that was current when they were made.
    EXPECT_EQ(graphics.driver, pivot->driver);
    EXPECT_EQ(graphics.driver, world->octree->driver);
    world->Release();
    World::SetCurrent(nullptr);
}

TEST_F(SceneTest, LazyUpdateListDropsEntitiesWithNothingToDo)
{
    calls.clear();
    Pivot* idle = Named("idle");
    Pivot* busy = Named("busy");
    busy->AddHook(Object::UpdateWorldHook, reinterpret_cast<HookFunction>(UpdateHook));
    world->Update();
    EXPECT_EQ(std::vector<std::string>{"update busy"}, calls);
    // A new entity starts in the list, and the first walk that finds no work for it takes it out.
    // Later updates then cost nothing for idle entities.
    EXPECT_FALSE(idle->inupdateworldlist);
    EXPECT_TRUE(busy->inupdateworldlist);
    EXPECT_EQ(std::vector<Entity*>{busy}, Members(world->updateworldlist));
    EXPECT_EQ(1, static_cast<TestPhysicsSimulation*>(world->simulation.get())->updates);

    // Adding the hook must put the entity back in the list, or the hook would never run.
    idle->AddHook(Object::UpdateWorldHook, reinterpret_cast<HookFunction>(UpdateHook));
    calls.clear();
    world->Update();
    // An entity that comes back goes to the front, so idle now runs before busy although it was
    // made first.
    EXPECT_EQ((std::vector<std::string>{"update idle", "update busy"}), calls);
    idle->Release();
    busy->Release();
}

TEST_F(SceneTest, UpdateEndsWithTheSoundDriver)
{
    TestSoundDriver sound;
    SoundDriver::SetCurrent(&sound);
    // The count of activations stays at 1, so setting the same driver twice does not start it
    // twice.
    SoundDriver::SetCurrent(&sound);  // already current: nothing happens
    EXPECT_EQ(1, sound.activations);
    world->Update();
    world->Update();
    EXPECT_EQ(2, sound.updates);
    // Channels come from a pool filled on first use; a free channel goes back to it.
    Channel* first = sound.AcquireChannel();
    Channel* second = sound.AcquireChannel();
    // The test driver has two channels to give. A third request returns null, which a caller has
    // to expect.
    EXPECT_EQ(nullptr, sound.AcquireChannel());
    EXPECT_EQ(2, sound.CountChannelsInUse());
    first->Free();
    // The freed channel is handed out again, the same object as before, so a pointer kept after
    // Free may refer to somebody else's sound.
    EXPECT_EQ(first, sound.AcquireChannel());
    (void)second;
    // The driver lives on this function's stack, so it must stop being current before the test
    // returns.
    SoundDriver::SetCurrent(nullptr);
    EXPECT_EQ(1, sound.releases);
    EXPECT_EQ(nullptr, DriverRegistry<SoundDriver>::Current());
}

TEST(PhysicsDriverBase, ResponseTableAndContactLists)
{
    TestPhysicsDriver driver;
    EXPECT_EQ(Collision::Collide, driver.GetCollisionResponse(Collision::Character, Collision::Scene));
    // The order of the two types does not matter: one setting answers for both, as the pair 8, 3
    // set below and read back as 3, 8 shows too.
    EXPECT_EQ(Collision::Collide, driver.GetCollisionResponse(Collision::Scene, Collision::Character));
    EXPECT_EQ(Collision::Trigger, driver.GetCollisionResponse(Collision::Fluid, Collision::Character));
    EXPECT_EQ(Collision::None, driver.GetCollisionResponse(Collision::Scene, Collision::Scene));
    EXPECT_EQ(Collision::None, driver.GetCollisionResponse(0, Collision::Prop));
    // Types outside the table read as None instead of reaching past its ends, and setting one is
    // ignored in the same way.
    EXPECT_EQ(Collision::None, driver.GetCollisionResponse(-5, 1000));
    driver.SetCollisionResponse(8, 3, 0);
    EXPECT_EQ(Collision::None, driver.GetCollisionResponse(3, 8));
    driver.SetCollisionResponse(100, 1, 1);  // outside the table: ignored
    EXPECT_EQ("", driver.GetName());
    ASSERT_NE(nullptr, driver.picksphere);
    EXPECT_FLOAT_EQ(0.5f, driver.picksphere->aabb.max.x);
}

TEST_F(SceneTest, ContactsNeedBodiesWithEntities)
{
    Pivot* a = Pivot::Create();
    Pivot* b = Pivot::Create();
    TestPhysicsDriver& driver = *physics.driver;
    for (int i = 0; i < 3; ++i) driver.AddCollision(a->body.get(), b->body.get(), Vec3(i, 0, 0), Vec3(0, 1, 0), 1, 5);
    EXPECT_EQ(3, driver.collisioncounts[5]);
    // Setting the count to zero is how a list is emptied. The vector keeps its three records, and
    // new contacts overwrite them from the start.
    driver.collisioncounts[5] = 0;
    driver.AddCollision(a->body.get(), b->body.get(), Vec3(9, 0, 0), Vec3(0, 1, 0), 1, 5);
    EXPECT_EQ(1, driver.collisioncounts[5]);
    // One contact is valid but three records remain, the last two of them old. Readers must go by
    // collisioncounts, not by the size of the vector.
    EXPECT_EQ(3u, driver.collisionlists[5].size());
    EXPECT_FLOAT_EQ(9, driver.collisionlists[5][0].position.x);
    // A detached body has no entity any more, so its contact is dropped and list 5 stays at 1. The
    // world's list of bodies is down to the one of b.
    a->body->Detach();
    driver.AddCollision(a->body.get(), b->body.get(), Vec3(), Vec3(), 1, 5);
    driver.AddCollision(b->body.get(), b->body.get(), Vec3(), Vec3(), 1, 32);
    EXPECT_EQ(1, driver.collisioncounts[5]);
    EXPECT_EQ(1, world->bodies.Size());
    a->Release();
    b->Release();
    EXPECT_EQ(0, world->bodies.Size());
}

TEST_F(SceneTest, EntityReleasedDuringTheWalkIsPassedOverAndDeletedAfterIt)
{
    calls.clear();
    Pivot* later = Named("later");  // further down the list than the releaser
    later->AddHook(Object::UpdateWorldHook, reinterpret_cast<HookFunction>(UpdateHook));
    // A lambda converted to a plain function pointer cannot capture, but it can use a static. The
    // static is initialized only once, so the line below resets it for a repeated run.
    static bool deleted;
    deleted = false;
    later->AddHook(Object::DeleteHook, reinterpret_cast<HookFunction>(+[](Object*) { deleted = true; }));
    Pivot* releaser = Named("releaser");
    releaser->AddHook(Object::UpdateWorldHook, reinterpret_cast<HookFunction>(ReleaseVictimHook));
    victim = later;
    // The releaser was made last and runs first. Its hook drops the last reference to later while
    // the walk still has that entity ahead of it.
    world->Update();
    // "update later" is missing: the walk passes over a released entity and does not call its
    // hooks.
    EXPECT_EQ(std::vector<std::string>{"releasing"}, calls);
    EXPECT_TRUE(deleted);
    // The list must hold no trace of the deleted entity, or the next walk would follow a dead
    // pointer.
    EXPECT_EQ(std::vector<Entity*>{releaser}, Members(world->updateworldlist));
    releaser->Release();
}

TEST_F(SceneTest, EntityCreatedDuringTheWalkWaitsForTheNextOne)
{
    static std::vector<Pivot*> made;
    made.clear();
    calls.clear();
    Pivot* maker = Named("maker");
    // The unary plus turns the lambda into a function pointer, which reinterpret_cast needs as its
    // operand.
    maker->AddHook(Object::UpdateWorldHook, reinterpret_cast<HookFunction>(+[](Entity*) {
                       Pivot* pivot = Named("new");
                       pivot->AddHook(Object::UpdateWorldHook, reinterpret_cast<HookFunction>(UpdateHook));
                       made.push_back(pivot);
                   }));
    world->Update();
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(1u, made.size());
    // The first new pivot gets its turn now, while the maker's hook makes another one that waits
    // again. So one call is logged, although made holds two pivots for the loop below to release.
    world->Update();
    EXPECT_EQ(std::vector<std::string>{"update new"}, calls);
    maker->Release();
    for (Pivot* p : made) p->Release();
}

TEST_F(SceneTest, PostRenderListTakesBackAnEntityGivenAHookLater)
{
    calls.clear();
    Pivot* pivot = Named("late");
    world->Render();
    // Like the update list, the post-render list drops an entity without a hook. The AddHook below
    // brings it back for the next frame.
    EXPECT_FALSE(pivot->inpostrenderlist);
    EXPECT_EQ(1, world->renderframe);
    pivot->AddHook(Object::PostRenderHook, reinterpret_cast<HookFunction>(UpdateHook));
    world->Render();
    EXPECT_EQ(std::vector<std::string>{"update late"}, calls);
    EXPECT_TRUE(pivot->GetCulled());  // not drawn in this frame
    // An entity counts as culled unless its drawframe equals the world's current frame. Setting it
    // by hand stands in for being drawn.
    pivot->drawframe = world->renderframe;
    EXPECT_FALSE(pivot->GetCulled());
    pivot->Release();
}

TEST_F(SceneTest, RenderPlacesQueuedEntities)
{
    Pivot* pivot = Pivot::Create();
    // A new entity is only queued for the octree; it has no lasting place there until a render
    // works through the queue.
    EXPECT_TRUE(pivot->inoctreequeue);
    world->Render();
    EXPECT_FALSE(pivot->inoctreequeue);
    EXPECT_NE(nullptr, pivot->octreenode);
    pivot->Release();
}

TEST_F(SceneTest, FindEntityAndIndices)
{
    Pivot* older = Named("twin");
    Pivot* newer = Named("twin");
    Pivot* anonymous = Pivot::Create();
    // The search runs from the newest entity to the oldest, so of two equal names the younger one
    // wins.
    EXPECT_EQ(newer, world->FindEntity("twin"));
    EXPECT_EQ(anonymous, world->FindEntity(""));
    EXPECT_EQ(nullptr, world->FindEntity("nobody"));
    EXPECT_EQ(3, world->CountEntities());
    for (Pivot* p : {older, newer, anonymous}) p->Release();
}

TEST_F(SceneTest, ClearReleasesOrDeletes)
{
    Pivot* held = Pivot::Create();
    // The extra reference makes two. Clear takes one of them, so held survives with a count of 1,
    // while the parent and its child go.
    held->AddRef();
    Pivot* parent = Pivot::Create();
    Pivot::Create(parent);
    world->Clear();
    EXPECT_EQ(1, world->CountEntities());
    EXPECT_EQ(held, world->GetEntity(0));
    EXPECT_EQ(1, held->GetRefCount());
    held->AddRef();
    // With true the count does not matter: held has two references again and is deleted all the
    // same. The pointer is dead after this.
    world->Clear(true);
    EXPECT_EQ(0, world->CountEntities());
}

// Clear releases one reference of every entity, newest first, children too.
// A child's own reference is the one its parent holds, so whatever the ages
// of parents and children, and whether the clear runs inside the engine's work
// (deletions waiting for its end) or not, every entity loses exactly one:
// those nobody else holds all go, the held ones stay, a held child as a root.
TEST_F(SceneTest, ClearReleasesEveryEntityOnce)
{
    struct Node
    {
        int parent;  // index of the parent in the case's list, -1 for a root
        bool held;   // somebody holds a reference besides its own
    };
    struct Case
    {
        const char* name;
        std::vector<Node> nodes;  // in the order they are made
    };
    // The position in a list sets the age. In {{1, false}, {-1, false}} entity 0 is made first and
    // then put under entity 1, so the child is older than its parent.
    const Case cases[] = {
        {"roots", {{-1, false}, {-1, true}}},
        {"a child younger than its parent", {{-1, false}, {0, false}}},
        {"a child older than its parent", {{1, false}, {-1, false}}},
        {"three generations, the middle one youngest", {{2, false}, {-1, false}, {1, false}}},
        {"a held child younger than its parent", {{-1, false}, {0, true}}},
        {"a held child older than its parent", {{1, true}, {-1, false}}},
        {"a held parent", {{-1, true}, {0, false}}},
        {"a held parent and a held child", {{-1, true}, {0, true}}},
        {"a held grandchild below a held child", {{-1, false}, {0, true}, {1, true}}},
        {"a held grandchild older than its elders", {{2, true}, {-1, false}, {1, false}}},
    };
    // Static because the hook below is a lambda without captures. It keeps addresses for
    // comparison only; the objects behind them are gone.
    static std::vector<Object*> deleted;
    auto note = reinterpret_cast<HookFunction>(+[](Object* object) { deleted.push_back(object); });
    for (bool duringwork : {false, true})
    {
        for (const Case& c : cases)
        {
            std::string name = std::string(c.name) + (duringwork ? " (during the engine's work)" : "");
            deleted.clear();
            std::vector<Pivot*> made;
            // All pivots are made before any parent is set, because a parent may stand later in
            // the list than its child.
            for (size_t i = 0; i < c.nodes.size(); ++i) made.push_back(Pivot::Create());
            for (size_t i = 0; i < c.nodes.size(); ++i)
            {
                if (c.nodes[i].parent >= 0) made[i]->SetParent(made[static_cast<size_t>(c.nodes[i].parent)]);
                if (c.nodes[i].held) made[i]->AddRef();
                made[i]->AddHook(Object::DeleteHook, note);
            }
            {
                // The pointer stays empty in the plain run. In the other one the suspension ends
                // with this block, which carries out the waiting deletions before the checks
                // below.
                std::unique_ptr<GCSuspension> work(
                    duringwork ? new GCSuspension(GCSuspension::DeletionsPostponed) : nullptr);
                world->Clear();
            }
            std::vector<Pivot*> held;
            for (size_t i = 0; i < c.nodes.size(); ++i)
            {
                // The address is compared, not followed. An entity that is gone must be skipped
                // before the lines that call its methods.
                bool gone = std::count(deleted.begin(), deleted.end(), made[i]) != 0;
                EXPECT_EQ(!c.nodes[i].held, gone) << name << ": entity " << i;
                if (gone) continue;
                held.push_back(made[i]);
                // A held entity had two references and lost exactly one. Without its parent, which
                // may be gone, it has to be a root.
                EXPECT_EQ(1, made[i]->GetRefCount()) << name << ": entity " << i;
                EXPECT_EQ(nullptr, made[i]->GetParent()) << name << ": entity " << i;
            }
            EXPECT_EQ(static_cast<int>(held.size()), world->CountEntities()) << name;
            for (Pivot* survivor : held) survivor->Release();
            // A count above the number of nodes would mean an entity deleted twice, a smaller one
            // that an entity leaked.
            EXPECT_EQ(c.nodes.size(), deleted.size()) << name << ": each deleted once";
            EXPECT_EQ(0, world->CountEntities()) << name;
        }
    }
}

// Deleting in the middle of the engine's work that holds entities (a
// script's clear during a render, a physics step, a walk or a load) waits for
// the work's end, and takes the entities there at the call, not those made
// after it.
TEST_F(SceneTest, ClearDeletingDuringTheEnginesWorkWaitsForItsEnd)
{
    Pivot* held = Pivot::Create();
    held->AddRef();
    Pivot::Create(Pivot::Create());
    Pivot* later = nullptr;
    {
        GCSuspension work(GCSuspension::DeletionsPostponed);
        world->Clear(true);
        world->Clear(true);  // twice: each entity goes once
        // The held pivot, the parent and its child are all still there, since the deletions wait
        // for the end of the block.
        EXPECT_EQ(3, world->CountEntities());
        // Clear(true) does not take references while it waits, so the count of 2 is unchanged and
        // the entity stays usable until the work ends.
        EXPECT_EQ(2, held->GetRefCount());
        later = Pivot::Create();
    }
    // Only the pivot made after both calls is left: a waiting clear covers the entities present
    // when it was called.
    ASSERT_EQ(1, world->CountEntities());
    EXPECT_EQ(later, world->GetEntity(0));
    // Work that survives deletions (the update's walk) sees them at once, as always.
    {
        // Without DeletionsPostponed the suspension does not hold up Clear(true), so later is
        // already deleted while walk still exists.
        GCSuspension walk;
        world->Clear(true);
        EXPECT_EQ(0, world->CountEntities());
    }
}

TEST_F(SceneTest, ClearSkipsEntitiesAlreadyWaitingForDeletion)
{
    Pivot* released = Pivot::Create();
    Pivot* other = Pivot::Create();
    System::GCSuspend();
    released->Release();
    // The released entity is already in the queue. Deleting it here as well would leave the queue
    // with a dead pointer and a second deletion.
    world->Clear(true);
    EXPECT_EQ(1, world->CountEntities());  // the released one stays until the queue deletes it
    EXPECT_EQ(released, world->GetEntity(0));
    System::GCResume();
    EXPECT_EQ(0, world->CountEntities());
    (void)other;
}

TEST_F(SceneTest, SetSizeRebuildsTheOctree)
{
    Pivot* root = Pivot::Create();
    root->SetPosition(100, 0, 100);
    Pivot::Create(root);
    // Places the root in the old octree first, so that SetSize has an entity to move over to the
    // new one.
    world->UpdateOctree();
    // The size is the current one, so nothing is rebuilt and the 7 levels of a new world stay.
    world->SetSize(1024);
    EXPECT_EQ(7, world->octree->levels);
    world->SetSize(2048);
    ExpectVec3Near(Vec3(-1024, -1034, -1024), world->bounds.min, SceneTolerance);
    ExpectVec3Near(Vec3(1024, 1024, 1024), world->bounds.max, SceneTolerance);
    // A rebuild takes the whole part of the base-2 logarithm: 2048 is 2 to the 11th, so 11. For
    // 1000, between 2 to the 9th and 2 to the 10th, it is 9.
    EXPECT_EQ(11, world->octree->levels);
    EXPECT_NE(nullptr, root->octreenode);
    EXPECT_EQ(1, world->octree->counts[3]);
    world->SetSize(1000);
    EXPECT_EQ(9, world->octree->levels);

    // Sizes without a whole positive logarithm (a scene file may hold any float) give a root alone.
    for (float size : {-8.0f, std::nanf(""), 0.0f, INFINITY})
    {
        world->SetSize(size);
        EXPECT_EQ(0, world->octree->levels) << size;
        // With no levels below it the octree's root has to take the entities itself, so the pivot
        // is still placed and not lost.
        EXPECT_EQ(world->octree, root->octreenode) << size;
    }
    root->Release();
}

TEST_F(SceneTest, Settings)
{
    world->SetLightQuality(3);
    world->SetLightQuality(-1);
    // Neither 3 nor -1 remains: after both calls the quality is 1, as in a new world.
    EXPECT_EQ(1, world->GetLightQuality());
    world->SetLightQuality(2);
    EXPECT_EQ(2, world->GetLightQuality());

    world->SetShadowDirection(Vec3(0, -1, 0));
    ExpectVec3Near(Vec3(0, -1, 0), world->shadowdirection, SceneTolerance);
    world->SetShadowDirection(Vec3(1, 0, 0));
    // A level direction is bent downwards: (1, 0, 0) comes out as (1, -1, 0) divided by the square
    // root of 2.
    ExpectVec3Near(Vec3(0.70710677f, -0.70710677f, 0), world->shadowdirection, 1e-6f);

    world->SetAmbientLight(0.5f);
    world->SetAmbientLight(0.1f, 0.2f, 0.3f);
    // The form with three values fills in w as 1.
    EXPECT_FLOAT_EQ(1, world->GetAmbientLight().w);
    EXPECT_FLOAT_EQ(0.3f, world->GetAmbientLight().z);
    world->SetPhysicsDetail(3);
    EXPECT_EQ(3, static_cast<TestPhysicsSimulation*>(world->simulation.get())->detail);
    EXPECT_TRUE(world->BuildNavMesh());
}

TEST(PickInfoRecord, NewRecordAndDebugText)
{
    PickInfo info;
    // Triangle indices start at 0, so a record without a hit needs -1.
    EXPECT_EQ(-1, info.triangle);
    EXPECT_EQ(nullptr, info.entity);
    EXPECT_EQ("PickInfo", info.GetClassName());
    EXPECT_EQ("{position=" + Vec3().Debug() + ",normal=" + Vec3().Debug() +
                  ",entity=0x00000000,surface=0x00000000,triangle=-1}",
              info.Debug());
}

TEST_F(SceneTest, ObjectStreamsOfPivots)
{
    Pivot* root = Pivot::Create();
    root->SetPosition(1, 2, 3);
    root->SetRotation(0, 30, 0);
    root->SetScale(2);
    Pivot* child = Pivot::Create(root);
    child->SetPosition(4, 0, 0);
    BankStream stream(nullptr, true);
    // Write does not put the class id in front of the root's record, but ReadObject expects one
    // there to choose what to create. The caller has to write it.
    stream.WriteInt(root->GetClass());
    root->Write(&stream);
    stream.Seek(0);
    Object* object = Object::ReadObject(&stream);
    Pivot* read = dynamic_cast<Pivot*>(object);
    ASSERT_NE(nullptr, read);
    ExpectVec3Near(Vec3(1, 2, 3), read->GetPosition(), SceneTolerance);
    ExpectVec3Near(Vec3(2, 2, 2), read->GetScale(), SceneTolerance);
    ExpectVec3Near(Vec3(0, 30, 0), read->GetRotation(), 1e-3f);
    // Children are part of their parent's record, so one Write and one read carry the whole tree.
    // Releasing read later takes its child along.
    ASSERT_EQ(1, read->CountChildren());
    ExpectVec3Near(Vec3(4, 0, 0), read->GetChild(0)->GetPosition(), SceneTolerance);
    read->Release();
    root->Release();

    // A child count with no records behind it, and unknown class ids, are errors.
    BankStream bad(nullptr, true);
    bad.WriteInt(16);
    bad.Seek(0);
    EXPECT_ENGINE_ERROR(Object::ReadObject(&bad), "Invalid class id 16");
    EXPECT_EQ(0, world->CountEntities());
}

TEST_F(SceneTest, DamagedObjectStreamsEndWithTheirFixedTexts)
{
    // An id whose objects are plain Objects, no entities.
    const int NotAnEntityClass = 1000;
    // The registration is shared by the whole process. The last line of the test removes it, so
    // that later tests find the id unknown again.
    Object::RegisterClass(NotAnEntityClass, []() { return new Object; });
    // A pivot's record with no children, after its class id.
    auto pivot = [](Stream& stream, int children) {
        // The order must match what the reader expects: class id, matrix, box, number of children.
        // Each child follows as a complete record of the same kind.
        stream.WriteInt(Object::PivotClass);
        Mat4().Write(&stream);
        AABB().Write(&stream);
        stream.WriteInt(children);
    };
    struct Case
    {
        const char* name;
        std::function<void(Stream&)> write;
        std::string text;  // what the plain reader ends with
    };
    const Case cases[] = {
        {"record cut short",
         [](Stream& stream) {
             // The record stops after the matrix, so the reader runs out of bytes where the box
             // should be.
             stream.WriteInt(Object::PivotClass);
             Mat4().Write(&stream);
         },
         "Object stream cut short."},
        {"negative child count", [&](Stream& stream) { pivot(stream, -1); }, "Invalid child count in object stream."},
        // Past the end the next class id reads as 0.
        {"more children than bytes", [&](Stream& stream) { pivot(stream, 5); }, "Invalid class id 0"},
        {"child of an unknown class",
         [&](Stream& stream) {
             pivot(stream, 1);
             stream.WriteInt(16);
         },
         "Invalid class id 16"},
        {"child that is no entity",
         [&](Stream& stream) {
             pivot(stream, 1);
             // The id is known and an object is created, but a plain Object cannot be a child, so
             // the reader has to refuse it after making it.
             stream.WriteInt(NotAnEntityClass);
             stream.WriteInt(0);
             stream.WriteInt(0);
         },
         "Invalid child in object stream."},
        {"children nested too deeply",
         [&](Stream& stream) {
             // Levels 0 to 257 make 258 pivots, each the only child of the one before. The last
             // one says 0 children, so the depth is the only thing wrong with the stream.
             for (int level = 0; level <= 257; ++level) pivot(stream, level < 257 ? 1 : 0);
         },
         "Object stream nested too deeply."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BankStream stream(nullptr, true);
        c.write(stream);
        stream.Seek(0);
        {
            PrintCapture capture;
            EXPECT_ENGINE_ERROR(Object::ReadObject(&stream), c.text);
            // The plain reader prints the error twice, once with the prefix and once bare. The
            // checked one below reports the same damage by returning null and prints nothing.
            EXPECT_EQ((std::vector<std::string>{"Error: " + c.text, c.text}), capture.Lines());
        }
        stream.Seek(0);
        PrintCapture capture;
        EXPECT_EQ(nullptr, Object::ReadObjectChecked(&stream));
        EXPECT_TRUE(capture.Lines().empty());
        // The reader fails after it has already made some entities. Both calls have to delete
        // those again, or they would stay in the world without an owner.
        EXPECT_EQ(0, world->CountEntities()) << "nothing left behind";
    }
    Object::RegisterClass(NotAnEntityClass, nullptr);
}

TEST_F(SceneTest, EntityDebugText)
{
    Pivot* pivot = Pivot::Create();
    std::string text = pivot->Debug();
    EXPECT_EQ(0u, text.find("{0xhexaddress=" + Object::GetAddress(pivot) + ",position="));
    std::string tail = ",parent=0x00000000,kids={}}";
    // Finding the tail exactly its own length before the end means that the text ends with it.
    EXPECT_EQ(text.size() - tail.size(), text.rfind(tail));
    Pivot* child = Pivot::Create(pivot);
    EXPECT_NE(std::string::npos, pivot->Debug().find("kids={[0]=" + Object::GetAddress(child) + "}}"));
    pivot->Release();
}
