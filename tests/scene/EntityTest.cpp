// Entities: construction and destruction, hierarchy, key values.
#include "scene/SceneFixture.h"

// Builds small trees of pivots, lights, bones and attractors and checks what each step leaves in
// the state they share: the world's lists and octree, the parents' child order and counts, and the
// bone tables. A detached or moved entity is queued for the octree, and world->UpdateOctree()
// places it, so tests call that before they look for an octree node. Releasing a parent also drops
// its reference to each child, which decides what a test still has to release itself. The first
// test clears the current world and brings its own drivers, while the others work in the world of
// the SceneTest fixture.
TEST(EntityWithoutWorld, HasNoWorldBodyOrLists)
{
    // An entity joins the world that is current when it is created, so this has to come before
    // Pivot::Create.
    World::SetCurrent(nullptr);
    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<TestPhysicsDriver> physics;
    Pivot* pivot = Pivot::Create();
    EXPECT_EQ(nullptr, pivot->world);
    EXPECT_EQ(nullptr, pivot->body);
    EXPECT_FALSE(pivot->inupdateworldlist || pivot->inupdatephysicslist || pivot->inpostrenderlist);
    EXPECT_FALSE(pivot->inoctreequeue);
    pivot->SetPosition(1, 2, 3);
    ExpectVec3Near(Vec3(1, 2, 3), pivot->GetPosition(true), SceneTolerance);
    pivot->Release();
    EXPECT_EQ(0, physics.driver->bodiesmade);
}

TEST_F(SceneTest, NewEntityJoinsTheWorldAtTheFrontWithABody)
{
    Pivot* a = Pivot::Create();
    Pivot* b = Pivot::Create();
    EXPECT_EQ(world, b->world);
    EXPECT_EQ(b, world->GetEntity(0));
    EXPECT_EQ(a, world->GetEntity(1));
    // World::GetEntity answers null for an index outside the list, unlike GetChild, which raises
    // an engine error.
    EXPECT_EQ(nullptr, world->GetEntity(2));
    EXPECT_EQ(nullptr, world->GetEntity(-1));
    ASSERT_NE(nullptr, b->body);
    EXPECT_EQ(1, b->body->collisiontype);
    EXPECT_EQ(b, b->body->entity);
    EXPECT_EQ(b, world->updateworldlist.Front());
    EXPECT_EQ(b, world->updatephysicslist.Front());
    EXPECT_EQ(b, world->postrenderlist.Front());
    // One body for each of the two pivots; the releases below must bring the number back to zero.
    EXPECT_EQ(2, world->bodies.Size());
    b->Release();
    a->Release();
    EXPECT_EQ(0, world->CountEntities());
    EXPECT_EQ(0, world->bodies.Size());
    EXPECT_TRUE(world->updateworldlist.Empty() && world->octreequeue.Empty());
}

TEST_F(SceneTest, DestroyedEntityLeavesEveryListAndTheOctree)
{
    Pivot* pivot = Pivot::Create();
    pivot->SetPickMode(Entity::SpherePick);
    world->UpdateOctree();
    ASSERT_NE(nullptr, pivot->octreenode);
    pivot->SetPosition(5, 0, 0);  // queued again
    EXPECT_TRUE(pivot->inoctreequeue);
    // At this point the pivot is both in an octree node and in the queue, so its destruction has
    // to clear two places.
    pivot->Release();
    EXPECT_TRUE(world->octreequeue.Empty());
    // A node's counters include the nodes below it, so zero at the root means that no node still
    // counts an entity of this view range.
    EXPECT_EQ(0, world->octree->counts[Entity::MaxViewRange]);
    EXPECT_EQ(0, world->CountEntities());
}

TEST_F(SceneTest, DestroyingAParentDetachesAndReleasesItsChildren)
{
    Pivot* parent = Pivot::Create();
    parent->SetPosition(10, 0, 0);
    Pivot* kept = Pivot::Create(parent);
    Pivot* dropped = Pivot::Create(parent);
    kept->SetPosition(1, 0, 0);
    // kept now has two references, dropped only one. The parent's release takes one from each:
    // kept goes from 2 to 1 and lives on, dropped goes from 1 to 0 and is deleted.
    kept->AddRef();
    // Static because a lambda that captures a local could not become a plain function pointer. The
    // separate assignment resets it when the test is repeated in one process.
    static int deletions;
    deletions = 0;
    dropped->AddHook(Object::DeleteHook, reinterpret_cast<HookFunction>(+[](Object*) { ++deletions; }));
    parent->Release();
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(nullptr, kept->parent);
    EXPECT_EQ(1, kept->GetRefCount());
    // Without a parent, local and global are the same: the parent's 10 plus the local 1 gives 11,
    // so the detached child stays where it was.
    ExpectVec3Near(Vec3(11, 0, 0), kept->GetPosition(false), SceneTolerance);
    EXPECT_TRUE(kept->inoctreequeue);
    kept->Release();
}

TEST_F(SceneTest, ParentingRules)
{
    Pivot* p = Pivot::Create();
    Pivot* a = Pivot::Create();
    Pivot* b = Pivot::Create();
    Pivot* grandchild = Pivot::Create();
    EXPECT_ENGINE_ERROR(p->SetParent(p), "Cannot parent an entity to itself.");
    a->SetParent(p);
    b->SetParent(p);
    // New children go to the front, so b, attached last, has index 0.
    EXPECT_EQ(b, p->GetChild(0));
    EXPECT_EQ(a, p->GetChild(1));
    b->SetParent(p);  // the same parent again changes nothing
    EXPECT_EQ(b, p->GetChild(0));
    EXPECT_EQ(2, p->CountChildren());
    EXPECT_ENGINE_ERROR(p->GetChild(-1), "Child index out of range.");
    EXPECT_ENGINE_ERROR(p->GetChild(2), "Child index out of range.");

    // A descendant as parent would make a loop: refused before anything changes.
    grandchild->SetParent(a);
    // grandchild sits two levels below p, so looking only at p's direct children would miss this
    // loop.
    EXPECT_ENGINE_ERROR(p->SetParent(grandchild), "Cannot parent an entity to one of its descendants.");
    EXPECT_ENGINE_ERROR(p->SetParent(a), "Cannot parent an entity to one of its descendants.");
    EXPECT_EQ(nullptr, p->parent);
    EXPECT_EQ(a, grandchild->parent);
    EXPECT_EQ(1, a->CountChildren());

    // Children are never in the octree; detaching queues for placement.
    world->UpdateOctree();
    EXPECT_EQ(nullptr, a->octreenode);
    a->SetParent(nullptr);
    EXPECT_TRUE(a->inoctreequeue);
    world->UpdateOctree();
    EXPECT_NE(nullptr, a->octreenode);
    // Children come before their parents here: releasing a or p first would take the only
    // reference of grandchild or b, and the loop would then release a dead pointer.
    for (Entity* e : {static_cast<Entity*>(grandchild), static_cast<Entity*>(a), static_cast<Entity*>(b),
                      static_cast<Entity*>(p)})
        e->Release();
}

TEST_F(SceneTest, ParentingKeepsGlobalOrLocalPlacement)
{
    Pivot* parent = Pivot::Create();
    parent->SetPosition(5, 0, 0);
    Pivot* child = Pivot::Create();
    child->SetPosition(7, 0, 0);
    // With true the global position stays at 7, so the local one becomes 7 - 5 = 2.
    child->SetParent(parent, true);
    ExpectVec3Near(Vec3(7, 0, 0), child->GetPosition(true), SceneTolerance);
    ExpectVec3Near(Vec3(2, 0, 0), child->GetPosition(false), SceneTolerance);

    Pivot* other = Pivot::Create();
    other->SetPosition(7, 0, 0);
    other->SetPickMode(Entity::SpherePick);
    // With false the local position stays at 7, so the entity moves to 5 + 7 = 12 globally.
    other->SetParent(parent, false);
    ExpectVec3Near(Vec3(12, 0, 0), other->GetPosition(true), SceneTolerance);
    ExpectVec3Near(Vec3(7, 0, 0), other->GetPosition(false), SceneTolerance);
    // Its box moved with it (the sphere's box held at any rotation: half diagonal sqrt(0.75)).
    ExpectVec3Near(Vec3(12, 0, 0), other->GetAABB(Entity::GlobalAABB).center, SceneTolerance);
    // 0.75 is 3 * 0.5 * 0.5, from the pick radius of 0.5: r is about 0.866, and the box ends at
    // about 12.866 in x.
    float r = std::sqrt(0.75f);
    ExpectVec3Near(Vec3(12 + r, r, r), parent->GetAABB(Entity::RecursiveAABB).max, SceneTolerance);
    parent->Release();
}

TEST_F(SceneTest, FindChildSearchesDepthFirstInChildOrder)
{
    Pivot* root = Pivot::Create();
    Pivot* first = Pivot::Create(root);
    Pivot* grandchild = Pivot::Create(first);
    grandchild->SetKeyValue("name", "target");
    EXPECT_EQ(grandchild, root->FindChild("target"));
    Pivot* newer = Pivot::Create(root);
    newer->SetKeyValue("name", "target");
    // newer stands before first in the child order, so it is found before the search goes down
    // into first.
    EXPECT_EQ(newer, root->FindChild("target"));
    EXPECT_EQ(nullptr, root->FindChild("Target"));
    // The search covers descendants only: grandchild carries the name itself and is still not
    // returned.
    EXPECT_EQ(nullptr, grandchild->FindChild("target"));
    root->Release();
}

TEST_F(SceneTest, HiddenIsInheritedAndKeepsEntitiesOutOfTheOctree)
{
    Pivot* parent = Pivot::Create();
    Pivot* child = Pivot::Create(parent);
    world->UpdateOctree();
    ASSERT_NE(nullptr, parent->octreenode);
    parent->Hide();
    EXPECT_TRUE(child->Hidden());
    // Hide() sets the flag of the parent alone; Hidden() also takes the ancestors into account.
    EXPECT_FALSE(child->hidden);
    EXPECT_EQ(nullptr, parent->octreenode);
    // Even a direct request for placement must not bring a hidden entity back into the octree.
    parent->UpdateOctree(true);
    EXPECT_EQ(nullptr, parent->octreenode);
    parent->Show();
    EXPECT_FALSE(child->Hidden());
    world->UpdateOctree();
    EXPECT_NE(nullptr, parent->octreenode);
    parent->Release();
}

TEST_F(SceneTest, KeyValues)
{
    Pivot* pivot = Pivot::Create();
    pivot->SetKeyValue("name", "box");
    pivot->SetKeyValue("b", "2");
    pivot->SetKeyValue("", "ignored");
    EXPECT_EQ(2, pivot->CountKeys());
    // Keys are listed in name order, not in the order they were set: "b" came second but has index
    // 0.
    EXPECT_EQ("b", pivot->GetKeyName(0));
    EXPECT_EQ("name", pivot->GetKeyName(1));
    EXPECT_EQ("", pivot->GetKeyName(2));
    EXPECT_EQ("", pivot->GetKeyName(-1));
    // An empty value removes the key, so the fallback is returned and the count drops from 2 to 1.
    pivot->SetKeyValue("name", "");
    EXPECT_EQ("fallback", pivot->GetKeyValue("name", "fallback"));
    EXPECT_EQ(1, pivot->CountKeys());
    pivot->ClearKeys();
    EXPECT_EQ(0, pivot->CountKeys());
    pivot->Release();
}

TEST_F(SceneTest, RenderableAndLightCountsFollowTheTree)
{
    Pivot* root = Pivot::Create();
    Pivot* middle = Pivot::Create(root);
    FakePointLight* light = new FakePointLight;
    // Set before the light has a parent, so that SetParent has a count to carry up through middle
    // to root.
    light->renderables = 1;
    light->SetParent(middle);
    EXPECT_EQ(1, root->lights);
    EXPECT_EQ(1, middle->renderables);
    EXPECT_EQ(1, root->renderables);
    light->SetPosition(3, 0, 0);  // moving changes no count
    EXPECT_EQ(1, root->lights);
    light->SetParent(nullptr);
    EXPECT_EQ(0, root->lights);
    EXPECT_EQ(0, root->renderables);
    // The count is already 0, so taking one away would make it negative.
    EXPECT_ENGINE_ERROR(root->IncrementRenderableCount(-1), "Renderable entity count error.");
    // Starts again from a known zero, whatever the refused call left in the counter.
    root->renderables = 0;
    middle->IncrementRenderableCount(0);
    // The light was detached above, so the root's release does not reach it; middle still goes
    // with the root.
    light->Release();
    root->Release();
}

TEST_F(SceneTest, CopyAndInstanceOfAPivot)
{
    Pivot* source = Pivot::Create();
    source->SetPosition(1, 2, 3);
    source->SetKeyValue("name", "source");
    source->SetColor(0.5f, 0.25f, 1, 0.75f);
    source->SetViewRange(Entity::FarViewRange);
    source->SetCharacterControllerAngle(25);
    Pivot* a = Pivot::Create(source);
    a->SetKeyValue("name", "a");
    Pivot* b = Pivot::Create(source);
    b->SetKeyValue("name", "b");

    Entity* copy = source->Copy(true);
    ExpectVec3Near(Vec3(1, 2, 3), copy->GetPosition(true), SceneTolerance);
    EXPECT_EQ("source", copy->GetKeyValue("name"));
    EXPECT_EQ(Entity::FarViewRange, copy->GetViewRange());
    EXPECT_FLOAT_EQ(25, copy->GetCharacterControllerAngle());
    EXPECT_FLOAT_EQ(0.75f, copy->GetColor().w);
    ASSERT_EQ(2, copy->CountChildren());
    // The order turns round: source lists b before a, and as each copied child goes to the front,
    // the copy lists a before b.
    EXPECT_EQ("a", copy->GetChild(0)->GetKeyValue("name"));
    EXPECT_EQ("b", copy->GetChild(1)->GetKeyValue("name"));
    EXPECT_EQ(+Object::PivotClass, copy->GetClass());

    Entity* instance = source->Instance(false);
    EXPECT_EQ(0, instance->CountChildren());
    EXPECT_EQ(0, instance->GetPickMode());

    Attractor* attractor = Attractor::Create();
    EXPECT_EQ(nullptr, attractor->Copy(true));
    EXPECT_EQ(nullptr, attractor->Instance(false));
    // source now has three children, one of which cannot be copied. Copy must pass over its null
    // result and still return the other two.
    attractor->SetParent(source);
    Entity* without = source->Copy(true);
    EXPECT_EQ(2, without->CountChildren());  // the attractor is skipped

    for (Entity* e : {without, instance, copy, static_cast<Entity*>(source)}) e->Release();
}

TEST_F(SceneTest, AttractorsRegisterInTheirWorld)
{
    Attractor* attractor = Attractor::Create();
    EXPECT_FLOAT_EQ(10, attractor->GetRange());
    EXPECT_FLOAT_EQ(1, attractor->GetForce());
    EXPECT_TRUE(attractor->GetAlphaMode());
    EXPECT_EQ(+Object::AttractorClass, attractor->GetClass());
    EXPECT_EQ(attractor, world->attractors.Front());
    attractor->Release();
    EXPECT_TRUE(world->attractors.Empty());
}

TEST_F(SceneTest, BonesLeaveTheirRootsBoneTable)
{
    Pivot* root = Pivot::Create();
    root->modelroot = true;
    Bone* bone = Bone::Create(root);
    bone->limb = true;
    bone->boneindex = 2;
    bone->RegisterBones(root);
    // Registering index 2 makes the table three entries long, with entries 0 and 1 left null.
    ASSERT_EQ(3u, root->bones.size());
    EXPECT_EQ(bone, root->bones[2]);
    // Below the table, an empty entry and one past the end: all give null without an error.
    for (int index : {-1, 0, 3}) EXPECT_EQ(nullptr, root->GetBone(index)) << index;
    EXPECT_EQ(bone, root->GetBone(2));
    EXPECT_EQ(root, bone->GetFileRoot());
    // Detached first, so the bone is no longer below root when it is destroyed, yet entry 2 must
    // end up null.
    bone->SetParent(nullptr);
    bone->Release();
    EXPECT_EQ(nullptr, root->bones[2]);

    // An index beyond the table leaves the table alone.
    Bone* far = Bone::Create(root);
    far->boneindex = 10;
    // far was never registered, so its release has to compare index 10 with the table's size of 3
    // before clearing an entry.
    far->Release();
    EXPECT_EQ(3u, root->bones.size());
    root->Release();
}
