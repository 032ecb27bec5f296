// Entity construction and destruction, hooks and key values.
#include "scene/Entity.h"

#include <vector>

#include "core/Debug.h"
#include "graphics/GraphicsDriver.h"
#include "physics/Body.h"
#include "physics/PhysicsDriver.h"
#include "physics/Shape.h"
#include "scene/Bone.h"
#include "scene/OctreeNode.h"
#include "scene/World.h"
#include "scripting/Component.h"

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
    graphicsdriver = driver;
    physicsdriver = PhysicsDriver::GetCurrent();
    if (world != nullptr)
    {
        if (physicsdriver != nullptr)
        {
            body = physicsdriver->CreateBody();
            if (body != nullptr)
            {
                world->AddBody(body);
                body->entity = this;
                body->SetCollisionType(collisiontype);
            }
        }
        RejoinUpdateLists();
    }
    UpdateOctree(false);
}

Entity::~Entity()
{
    if (inlightqueue)
    {
        if (world != nullptr) world->lightqueue.Erase(this);
        inlightqueue = false;
    }
    shadowcaster = false;
    RemoveFromOctree();
    if (clearindex >= 0 && world != nullptr && clearindex < static_cast<int>(world->cleararray.size()))
        world->cleararray[clearindex] = nullptr;
    clearindex = -1;
    ClearLightLinks();
    SetShadowMode(0);
    LeaveUpdateLists();

    // The script still exists while it is told.
    CallFunction("Delete");
    CallFunction("Release");
    CallFunction("Detach");
    // Those functions may have attached a script, which joins the lists again.
    LeaveUpdateLists();

    if (component != nullptr)
    {
        component->entity = nullptr;
        component->Release();
    }
    component = nullptr;
    delete body;
    body = nullptr;
    if (shape != nullptr) shape->Release();
    shape = nullptr;
    RemoveFromOctree();

    std::vector<Entity*> snapshot;
    snapshot.reserve(kids.Size());
    kids.ForEach([&snapshot](Entity* child) { snapshot.push_back(child); });
    for (Entity* child : snapshot)
    {
        child->SetParent(nullptr, true);
        child->Release();
    }
    SetParent(nullptr, false);
    RemoveFromOctree();
    if (world != nullptr) world->entities.Erase(this);

    if (inoctreequeue)
    {
        if (world != nullptr)
        {
            Debug::Assert(!world->octreequeue.Empty());
            world->octreequeue.Erase(this);
        }
        inoctreequeue = false;
    }
    if (innavigationqueue)
    {
        if (world != nullptr) world->navigationqueue.Erase(this);
        innavigationqueue = false;
    }
    navigationtiles.clear();
    RemoveFromOctree();

    // Bones registered here must not point back at a root that is gone.
    for (Bone* bone : bones)
        if (bone != nullptr && bone->skeletonroot == this) bone->skeletonroot = nullptr;
    bones.clear();
    world = nullptr;
}

void Entity::AddHook(int id, HookFunction function)
{
    if (world != nullptr)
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
    if (world == nullptr) return;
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
    delete this;
}

void Entity::SetMass(float mass)
{
    this->mass = mass;
    if (body != nullptr) body->SetMass(mass);
}

void Entity::SetCollisionType(int type)
{
    collisiontype = type;
    if (body != nullptr) body->SetCollisionType(type);
}

void Entity::SetShape(Shape* shape)
{
    SetShape(shape, Mat4());
}

void Entity::SetShape(Shape* newshape, const Mat4& offset)
{
    if (newshape == shape) return;
    if (newshape != nullptr) newshape->AddRef();
    if (shape != nullptr) shape->Release();
    shape = newshape;
    if (body != nullptr) body->SetShape(shape, offset);
}

bool Entity::Active()
{
    return body != nullptr && body->Active();
}
