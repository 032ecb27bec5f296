// Entity construction and destruction, hooks and key values.
#include "scene/Entity.h"

#include <vector>

#include "core/Debug.h"
#include "core/Watch.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Material.h"
#include "physics/Body.h"
#include "physics/PhysicsDriver.h"
#include "physics/Shape.h"
#include "scene/Joint.h"
#include "scene/Bone.h"
#include "scene/OctreeNode.h"
#include "scene/World.h"
#include "scripting/Component.h"
#include "sound/Source.h"

namespace {
// Puts entity at the front of one of its world's lazy lists unless its flag says it is there.
template <class List>
void JoinList(List& list, bool& member, Entity* entity)
{
    if (member) return;
    member = true;
    list.PushFront(entity);
}
}

bool Entity::drawing = false;

Entity::Entity()
{
    driver = GraphicsDriver::GetCurrent();
    hascollision = true;
    hasdraw = true;
    hasdraweach = true;
    world = World::GetCurrent();
    if (world != nullptr) world->entities.PushFront(this);
    physicsdriver = PhysicsDriver::GetCurrent();
    if (world != nullptr)
    {
        if (physicsdriver != nullptr)
        {
            body.reset(physicsdriver->CreateBody());
            if (body != nullptr)
            {
                world->AddBody(body.get());
                body->entity = this;
                body->SetCollisionType(collisiontype);
                NoteBodyNeeds();
            }
        }
        RejoinUpdateLists();
    }
    UpdateOctree(false);
}

// The constructor in reverse, each step once. The scripts told below, and the
// children's scripts while the children go, may move the entity or attach a new
// script to it: leaving keeps every list, queue and octree node from taking it
// back, so what it leaves first stays left.
Entity::~Entity()
{
    leaving = true;
    // The kind's own destructor has run: the scripts told below (and those of
    // the children, which reach this entity) see an entity and nothing more.
    NarrowScriptHandle("Entity");
    // Nothing finds it for per-frame work, picks or box walks any more; the
    // world's entity list still counts it.
    Withdraw();
    if (clearindex >= 0 && world != nullptr && clearindex < static_cast<int>(world->cleararray.size()))
        world->cleararray[clearindex] = nullptr;
    clearindex = -1;
    ClearLightLinks();
    SetShadowMode(0);
    projectedshadow.reset();
    DropController();
    // Each follower stops, which takes it out of the list.
    while (CharacterController* follower = followers.Front()) follower->Stop();

    // The script still exists while it is told; the order of the three is the script API's.
    CallFunction("Delete");
    CallFunction("Release");
    CallFunction("Detach");

    // While the body still holds the library body the constraints refer to.
    DeleteJoints();
    if (component != nullptr) component->entity = nullptr;
    component = nullptr;
    body.reset();
    shape = nullptr;
    ReleaseEmittedSounds();
    SetMaterial(nullptr);
    // Queries of a gone entity would name it to their cameras: they go with it.
    queries.Clear();

    // Bones registered here must not point back at a root that is gone. Before
    // the children go: the table's bones are often among them.
    for (Bone* bone : bones)
        if (bone != nullptr && bone->skeletonroot == this) bone->skeletonroot = nullptr;
    bones.clear();

    // Each child keeps its global placement and loses the reference its parent held.
    // A child's destruction runs its scripts, which may destroy its siblings too: watched.
    // A child released to nothing already waits for its deletion (the work that
    // released it is not over): that release took the parent's reference.
    std::vector<Watch<Entity>> snapshot;
    snapshot.reserve(kids.Size());
    kids.ForEach([&snapshot](Entity* child) { snapshot.emplace_back(child); });
    for (Entity* child : snapshot)
    {
        if (child == nullptr || child->parent != this) continue;
        child->SetParent(nullptr, true);
        if (child->GetRefCount() > 0) child->Release();
    }
    SetParent(nullptr, false);

    if (world != nullptr) world->entities.Erase(this);
    world = nullptr;
}

void Entity::DeleteJoints()
{
    // A joint's destruction runs its scripts, which may release other joints
    // of this entity: each is taken from the list as it stands, and a joint
    // that goes meanwhile has left it.
    while (!joints.empty())
    {
        Joint* joint = joints.back();
        joints.pop_back();
        joint->Unlink(this);
        // A joint without one of its entities has nothing left to do: it goes
        // at once, although scripts hold it (their handles are emptied). One
        // released already waits for its deletion, without its constraint.
        joint->Free();
    }
}

void Entity::Withdraw()
{
    if (world != nullptr)
    {
        if (inlightqueue) world->lightqueue.Erase(this);
        if (inoctreequeue)
        {
            Debug::Assert(!world->octreequeue.Empty());
            world->octreequeue.Erase(this);
        }
        if (innavigationqueue) world->navigationqueue.Erase(this);
    }
    inlightqueue = false;
    inoctreequeue = false;
    innavigationqueue = false;
    navigationtiles.clear();
    RemoveFromOctree();
    LeaveUpdateLists();
}

void Entity::AddHook(int id, HookFunction function)
{
    if (world != nullptr && !leaving)
    {
        if (id == UpdateWorldHook) JoinList(world->updateworldlist, inupdateworldlist, this);
        if (id == UpdatePhysicsHook) JoinList(world->updatephysicslist, inupdatephysicslist, this);
        // A post-render hook brings the entity back like a post-render script does.
        if (id == PostRenderHook) JoinList(world->postrenderlist, inpostrenderlist, this);
    }
    Object::AddHook(id, function);
}

void Entity::RejoinUpdateLists()
{
    if (world == nullptr || leaving) return;
    JoinList(world->updateworldlist, inupdateworldlist, this);
    JoinList(world->updatephysicslist, inupdatephysicslist, this);
    JoinList(world->postrenderlist, inpostrenderlist, this);
}

void Entity::LeaveUpdateLists()
{
    if (world != nullptr)
    {
        if (inupdateworldlist) world->updateworldlist.Erase(this);
        if (inupdatephysicslist) world->updatephysicslist.Erase(this);
        if (inpostrenderlist) world->postrenderlist.Erase(this);
    }
    inupdateworldlist = false;
    inupdatephysicslist = false;
    inpostrenderlist = false;
}

void Entity::SetKeyValue(const std::string& key, const std::string& value)
{
    if (key.empty()) return;
    if (value.empty())
        keys.erase(key);
    else
        keys[key] = value;
}

std::string Entity::GetKeyValue(const std::string& key, const std::string& defaultvalue)
{
    auto found = keys.find(key);
    return found == keys.end() ? defaultvalue : found->second;
}

std::string Entity::GetKeyName(int index)
{
    if (index < 0 || index >= CountKeys()) return "";
    auto it = keys.begin();
    std::advance(it, index);
    return it->first;
}

void Entity::Free()
{
    // Deleting whatever the count is the operation's point: an entity leaves the
    // scene now, though scripts still hold it (their handles are dropped with the
    // object). The references the engine holds are settled by the destructor (the
    // parent's goes with the child list; worlds keep plain pointers). Released
    // already, the entity waits for the end of a collection suspension to be
    // deleted; deleting it here as well would delete it twice.
    if (GetRefCount() == 0) return;
    delete this;
}
