// Entity lifetime: what destruction tells scripts and hooks and in which order,
// what a dying entity's scripts still see, the references an entity holds, and
// Free.
#include <functional>

#include "core/System.h"
#include "scene/EntityScriptFixture.h"
#include "scripting/Component.h"

namespace {
// Each destruction function appends "<name>.<function>" to the Lua list "told".
const char* const TellingScript =
    "function Script:Tell(what) table.insert(told, self.entity:GetKeyValue('name') .. '.' .. what) end\n"
    "function Script:Delete() self:Tell('Delete') end\n"
    "function Script:Release() self:Tell('Release') end\n"
    "function Script:Detach() self:Tell('Detach') end\n";

// Moves its dying entity and picks, which places whatever waits in the octree queue.
const char* const RestlessScript =
    "function Script:Delete()\n"
    "  self.entity:SetPosition(3, 0, 0)\n"
    "  World:GetCurrent():Pick(Vec3(-10, 0, 0), Vec3(10, 0, 0), PickInfo(), 0, true)\n"
    "end\n";

// The script's Tell function puts the "name" key in front of its entries, so a pivot needs its
// name before it is destroyed. A child made with a parent is destroyed along with it and needs no
// Release of its own.
Pivot* NamedPivot(const std::string& name, Entity* parent = nullptr)
{
    Pivot* pivot = Pivot::Create(parent);
    pivot->SetKeyValue("name", name);
    return pivot;
}

// Writes to the same Lua list as the scripts, so that calls from C++ and from Lua end up in one
// order. The text is pasted between single quotes and must hold no quote or backslash.
void TellHook(const char* text)
{
    Interpreter::ExecuteString(std::string("table.insert(told, '") + text + "')");
}

// An entity count of 0 would not reveal a dead entity still waiting in a queue or counted in the
// octree, so the queues, the update and render lists and the octree's count for each view range
// are checked as well.
void ExpectWorldEmpty(World* world)
{
    EXPECT_EQ(0, world->CountEntities());
    EXPECT_TRUE(world->octreequeue.Empty());
    EXPECT_TRUE(world->lightqueue.Empty());
    EXPECT_TRUE(world->updateworldlist.Empty());
    EXPECT_TRUE(world->updatephysicslist.Empty());
    EXPECT_TRUE(world->postrenderlist.Empty());
    for (int range = 0; range < OctreeNode::ViewRangeCount; ++range) EXPECT_EQ(0, world->octree->counts[range]);
}
}

TEST_F(EntityScriptTest, DestructionTellsTheScriptThenTheChildrenThenTheDeleteHooks)
{
    folder.Write("scripts/tell.lua", TellingScript);
    Pivot* parent = NamedPivot("parent");
    Pivot* child = NamedPivot("child", parent);
    ASSERT_TRUE(parent->SetScript("scripts/tell.lua", false));
    ASSERT_TRUE(child->SetScript("scripts/tell.lua", false));
    // The unary plus turns the captureless lambda into a plain function pointer, which
    // reinterpret_cast can then convert to HookFunction.
    parent->AddHook(Object::DeleteHook, reinterpret_cast<HookFunction>(+[](Object*) { TellHook("parent.hook"); }));
    child->AddHook(Object::DeleteHook, reinterpret_cast<HookFunction>(+[](Object*) { TellHook("child.hook"); }));
    // The list has to exist before the release, because table.insert raises an error on nil.
    Interpreter::ExecuteString("told = {}");
    // Releasing the parent is enough to destroy both. Its script is finished before the child is
    // touched, but its delete hook waits until the child, hook included, is done.
    parent->Release();
    EXPECT_EQ("parent.Delete parent.Release parent.Detach child.Delete child.Release child.Detach child.hook "
              "parent.hook",
              Evaluate("table.concat(told, ' ')"));
    ExpectWorldEmpty(world);
}

TEST_F(EntityScriptTest, TheDeleteFunctionSeesItsEntityInTheWorldAndTreeButNoLongerPickable)
{
    folder.Write("scripts/look.lua",
                 "function Script:Delete()\n"
                 "  local e, w = self.entity, World:GetCurrent()\n"
                 "  seen = table.concat({w:CountEntities(), e:CountChildren(), e:GetShadowMode(),\n"
                 "                       tostring(w:Pick(Vec3(-10, 0, 0), Vec3(10, 0, 0), PickInfo(), 0, true))}, ' ')\n"
                 "end\n");
    Pivot* entity = Pivot::Create();
    Pivot* child = Pivot::Create(entity);
    for (Pivot* pivot : {entity, child}) pivot->SetPickMode(Entity::SpherePick);
    // Set to 1 so that the 0 seen by the script proves the mode was reset before Delete ran.
    entity->SetShadowMode(1);
    ASSERT_TRUE(entity->SetScript("scripts/look.lua", false));
    PickInfo info;
    // The same ray as in the script. It has to hit while the entity lives, or the later "false"
    // would prove nothing.
    ASSERT_TRUE(world->Pick(Vec3(-10, 0, 0), Vec3(10, 0, 0), info, 0, true));
    entity->Release();
    // Counted, with its child, shadow mode 0, and the pick through its place hits nothing.
    EXPECT_EQ("2 1 0 false", Evaluate("seen"));
    ExpectWorldEmpty(world);
}

// However an entity goes, what its scripts and its children's scripts do to it
// while it goes leaves nothing of it behind in the world.
TEST_F(EntityScriptTest, ScriptsThatMoveADyingEntityLeaveNothingOfItInTheWorld)
{
    folder.Write("scripts/restless.lua", RestlessScript);
    const std::vector<std::pair<const char*, std::function<void(World*, Entity*)>>> ways = {
        {"released", [](World*, Entity* entity) { entity->Release(); }},
        {"freed with a reference left", [](World*, Entity* entity) {
             // With a count of 2, a Release would leave the entity alive; Free has to destroy it
             // all the same.
             entity->AddRef();
             entity->Free();
         }},
        {"deleted by Clear(true)", [](World* world, Entity*) { world->Clear(true); }},
    };
    for (const auto& [way, destroy] : ways)
    {
        SCOPED_TRACE(way);
        Pivot* parent = Pivot::Create();
        Pivot* child = Pivot::Create(parent);
        for (Pivot* pivot : {parent, child})
        {
            pivot->SetPickMode(Entity::SpherePick);
            ASSERT_TRUE(pivot->SetScript("scripts/restless.lua", false));
        }
        // Places both pivots in the octree before the destruction starts. The move to x = 3 and
        // the pick in their Delete functions are then what could put them back.
        world->UpdateOctree();
        destroy(world, parent);
        ExpectWorldEmpty(world);
    }
}

TEST_F(EntityScriptTest, AnEntityHoldsOneReferenceOfItsComponent)
{
    folder.Write("scripts/first.lua", "");
    folder.Write("scripts/second.lua", "");
    Pivot* pivot = Pivot::Create();
    ASSERT_TRUE(pivot->SetScript("scripts/first.lua", false));
    Component* first = pivot->GetComponent();
    // The test's own reference, which keeps the component readable after the entity has dropped
    // it.
    first->AddRef();
    EXPECT_EQ(2, first->GetRefCount());
    // Replacing the script takes the old component from 2 to 1 and clears its entity pointer, so
    // whoever still holds it cannot reach an entity it no longer belongs to.
    ASSERT_TRUE(pivot->SetScript("scripts/second.lua", false));
    EXPECT_EQ(1, first->GetRefCount());
    EXPECT_EQ(nullptr, first->entity);
    Component* second = pivot->GetComponent();
    second->AddRef();
    // The same two effects, this time because the entity dies and not because its script is
    // replaced.
    pivot->Release();
    EXPECT_EQ(1, second->GetRefCount());
    EXPECT_EQ(nullptr, second->entity);
    first->Release();
    second->Release();
}

TEST_F(SceneTest, AnEntityHoldsOneReferenceOfItsShapeAndItsBodyNone)
{
    Shape* shape = Shape::Box();
    Pivot* pivot = Pivot::Create();
    pivot->SetShape(shape);
    EXPECT_EQ(2, shape->GetRefCount());
    // The body points at the shape as well, yet the count is 2: one for the test and one for the
    // pivot.
    EXPECT_EQ(shape, pivot->body->shape.Get());
    pivot->SetShape(shape);  // the same shape again changes nothing
    EXPECT_EQ(2, shape->GetRefCount());
    Entity* copy = pivot->Copy(false);
    EXPECT_EQ(shape, copy->GetShape());
    EXPECT_EQ(3, shape->GetRefCount());
    copy->Release();
    EXPECT_EQ(2, shape->GetRefCount());
    // The body's pointer carries no reference, so it has to be cleared together with the entity's;
    // otherwise it could outlive the shape.
    pivot->SetShape(nullptr);
    EXPECT_EQ(1, shape->GetRefCount());
    EXPECT_EQ(nullptr, pivot->body->shape.Get());
    // Gives the pivot a reference again, so that its destruction has one to return: 2 back to 1.
    pivot->SetShape(shape);
    pivot->Release();
    EXPECT_EQ(1, shape->GetRefCount());
    EXPECT_EQ(0, world->bodies.Size());
    shape->Release();
}

TEST_F(SceneTest, FreeDestroysAtOnceWhateverTheCount)
{
    // A lambda without captures can reach a static but not an ordinary local. It is set to 0
    // separately because a static keeps its value when the test is repeated in one process.
    static int deletions;
    deletions = 0;
    Pivot* pivot = Pivot::Create();
    pivot->AddRef();
    pivot->AddHook(Object::DeleteHook, reinterpret_cast<HookFunction>(+[](Object*) { ++deletions; }));
    pivot->Free();
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(0, world->CountEntities());
}

TEST_F(SceneTest, FreeLeavesAnEntityWaitingForDeletionToTheReleaseQueue)
{
    static int deletions;
    deletions = 0;
    Pivot* pivot = Pivot::Create();
    pivot->AddHook(Object::DeleteHook, reinterpret_cast<HookFunction>(+[](Object*) { ++deletions; }));
    System::GCSuspend();
    pivot->Release();  // waits for the end of the suspension
    // The entity is already queued. Destroying it here would leave the queue with a dead pointer,
    // so the hook has to stay silent until GCResume and then run once.
    pivot->Free();
    EXPECT_EQ(0, deletions);
    System::GCResume();
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(0, world->CountEntities());
}
