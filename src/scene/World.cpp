#include "scene/World.h"

#include "graphics/LightModes.h"

#include <cmath>

#include "core/Debug.h"
#include "core/GCSuspension.h"
#include "core/System.h"
#include "core/Time.h"
#include "core/Watch.h"
#include "graphics/Context.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/LightModes.h"
#include "math/Math.h"
#include "physics/PhysicsDriver.h"
#include "physics/Simulation.h"
#include "scene/LuaHookContainer.h"
#include "scene/OctreeNode.h"
#include "math/PickInfo.h"
#include "scripting/ScriptCall.h"
#include "scripting/ScriptStackGuard.h"
#include "sound/SoundDriver.h"

namespace {
const float DefaultSize = 1024;
// Levels of the octree of a new world; a resized world derives its own from the size.
const int DefaultOctreeLevels = 7;
// The bottom of the world reaches this far below -size/2.
const float BoundsFloorMargin = 10;
// A direction shallower than 45 degrees below the horizon is lowered to it.
const float ShadowDirectionMinimumDrop = -0.70710678f;
const float ShadowDirectionDrop = -0.70710677f;
// The agents the navigation mesh is built for: radius, height and highest step, in world units.
const float NavAgentRadius = 0.5f;
const float NavAgentHeight = 1.8f;
const float NavAgentClimb = 0.5f;

// Levels of the octree of a world of this size: log2 of the rounded size. A
// size that gives no whole positive logarithm (below 2, negative, not a
// number, infinite: scene files carry the size) leaves the root alone.
int OctreeLevels(float size)
{
    float levels = Math::Log2(Math::Round(size));
    return std::isfinite(levels) && levels > 0 ? static_cast<int>(levels) : 0;
}

// Counts one more in count for its lifetime.
struct Counted
{
    explicit Counted(int& count) : count(count) { ++count; }
    ~Counted() { --count; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    int& count;
};

// What a script-function walk hands to its callback: the Lua global to call
// per entity with the extra object, under the error handler it pushes once
// for the whole walk. The stack is restored when the walk ends.
struct ScriptWalk
{
    ScriptWalk(const std::string& functionname, Object* extra) : handler(ScriptCall::PushHandler())
    {
        container.SetUserData(extra);
        container.function = functionname;
    }

    // Made first and ended last: the scripts may release or clear what the walk
    // holds (the world, its entities, the camera, the extra object), which stays
    // until the walk is over.
    GCSuspension suspension{GCSuspension::DeletionsPostponed};
    ScriptStackGuard stack;  // made before the handler, so the size it notes is below it
    int handler;             // stack position of LuaErrorHandler
    LuaHookContainer container;
    Object* viewer = nullptr;  // the camera of a visibility walk, as scripts receive it
};

// An object released during the walk waits for its deletion: scripts hear of it no more (nil).
Object* Unreleased(Object* object)
{
    return object != nullptr && object->GetRefCount() > 0 ? object : nullptr;
}

Object* WalkExtra(const ScriptWalk* walk)
{
    return Unreleased(static_cast<Object*>(walk->container.GetUserData()));
}

void CallScriptForEntity(Entity* entity, void* extra)
{
    ScriptWalk* walk = static_cast<ScriptWalk*>(extra);
    if (Unreleased(entity) == nullptr) return;
    ScriptCall call(walk->handler);
    if (call.Global(walk->container.function)) call.Push(entity).Push(WalkExtra(walk)).Run();
}

// The camera reaches the script as the walk's viewer: it is already an engine object there.
void CallScriptForVisibleEntity(Camera*, Entity* entity, void* extra)
{
    ScriptWalk* walk = static_cast<ScriptWalk*>(extra);
    if (Unreleased(entity) == nullptr) return;
    ScriptCall call(walk->handler);
    if (call.Global(walk->container.function))
        call.Push(Unreleased(walk->viewer)).Push(entity).Push(WalkExtra(walk)).Run();
}
}

World* World::current = nullptr;

World* World::Create()
{
    return new World;
}

World::World()
{
    shadowdirection = Vec3(-0.1f, -1, -0.15f).Normalize();
    size = DefaultSize;
    SetBoundsFromSize();
    octree = Ref<OctreeNode>::Adopt(OctreeNode::Create(bounds, DefaultOctreeLevels));
    MakeNavMesh();
    driver = GraphicsDriver::GetCurrent();
    // Intel adapters start at the lowest light quality.
    if (driver != nullptr && driver->GetVendor() == GraphicsDriver::IntelVendor) SetLightQuality(0);
    PhysicsDriver* physics = PhysicsDriver::GetCurrent();
    if (physics != nullptr)
    {
        simulation.reset(physics->CreateSimulation());
        if (simulation != nullptr) simulation->world = this;
    }
    SetCurrent(this);
    octree->driver = driver;
}

World::~World()
{
    ClearEntities(true, false);
    // Entities released but not yet deleted (collection suspended) outlive the world: they let go of it now.
    while (Entity* entity = entities.Front())
    {
        entity->Withdraw();
        entities.Erase(entity);
        entity->world = nullptr;
    }
    while (Attractor* attractor = attractors.Front())
    {
        attractor->attractorworld = nullptr;
        attractors.Erase(attractor);
    }
    while (CharacterController* controller = controllers.Front())
    {
        controllers.Erase(controller);
        controller->worldlist = nullptr;
    }
    while (Body* body = bodies.Front())
    {
        body->LeaveWorld();
        body->simulation = nullptr;  // deleted below
    }
    simulation.reset();
    navmesh = nullptr;
    octree = nullptr;
    if (current == this) current = nullptr;
}

void World::AddBody(Body* body)
{
    bodies.PushFront(body);
    body->world = this;
    body->worldlist = &bodies;
    body->simulation = simulation.get();
}

void World::SetBoundsFromSize()
{
    float half = size / 2;
    bounds.min = Vec3(-half, -half - BoundsFloorMargin, -half);
    bounds.max = Vec3(half, half, half);
    bounds.Update();
}

std::string World::Debug()
{
    return "{ambientlight=" + ambientlight.Debug() + "}";
}

void World::SetPhysicsDetail(int detail)
{
    if (simulation != nullptr) simulation->SetPhysicsDetail(detail);
}

void World::MakeNavMesh()
{
    navmesh = nullptr;
    navmesh = Ref<WorldNavMesh>::Adopt(
        WorldNavMesh::Create(this, size, size, size, 0, 0, 0, NavAgentRadius, NavAgentHeight, NavAgentClimb));
}

bool World::BuildNavMesh(float maxedgelength, float maxedgeerror)
{
    if (navmesh == nullptr) return true;
    ClearNavMesh();
    if (navmesh->BuildTiles(maxedgelength, maxedgeerror)) return true;
    navmesh->Clear();
    return false;
}

void World::ClearNavMesh()
{
    if (navmesh != nullptr) navmesh->Clear();
}

void World::InvalidateNavMesh(const AABB& box)
{
    if (navmesh != nullptr) navmesh->Invalidate(box);
}

bool World::UpdateNavigation()
{
    while (Entity* entity = navigationqueue.Front())
    {
        navigationqueue.Erase(entity);
        entity->innavigationqueue = false;
        if (navmesh == nullptr) continue;
        for (int tile : entity->navigationtiles) navmesh->InvalidateTile(tile);
        entity->navigationtiles.clear();
        if (entity->GetNavigationMode()) navmesh->Invalidate(entity->GetAABB(Entity::GlobalAABB));
    }
    return navmesh != nullptr && navmesh->Update();
}

bool World::NavMeshReady()
{
    return navmesh == nullptr || !navmesh->IsBuilding();
}

void World::UpdateOctree()
{
    // Taken off the queue before placing, so that placing never touches the queue being emptied.
    while (Entity* entity = octreequeue.Front())
    {
        octreequeue.Erase(entity);
        if (Entity* next = octreequeue.Front()) next->PrefetchMovedState();
        entity->inoctreequeue = false;
        entity->UpdateOctree(true);
    }
}

bool World::Pick(float x0, float y0, float z0, float x1, float y1, float z1, PickInfo& pickinfo, float radius,
                 bool closest, int collisiontype)
{
    return Pick(Vec3(x0, y0, z0), Vec3(x1, y1, z1), pickinfo, radius, closest, collisiontype);
}

bool World::Pick(const Vec3& p0, const Vec3& p1, PickInfo& pickinfo, float radius, bool closest, int collisiontype)
{
    UpdateOctree();
    bool hit = octree->Pick(p0, p1, pickinfo, radius, closest, collisiontype);
    // The terrain is tested only up to the nearer hit; a pick that takes any hit is done.
    if ((!hit || closest) && terrain != nullptr)
    {
        Vec3 end = hit ? pickinfo.position : p1;
        if (terrain->Pick(p0, end, pickinfo, radius, closest, false, collisiontype)) hit = true;
    }
    return hit;
}

template <class List>
void World::WalkLazyList(List& list, bool Entity::*member, const std::string& function, Object* extra, int hookid)
{
    typename List::Walk walk(list);
    while (Entity* entity = walk.Step())
    {
        // Released during this walk: it waits for the end of the suspension and stays listed.
        if (entity->GetRefCount() == 0) continue;
        bool ran = entity->CallFunction(function, extra);
        if (walk.Current() == nullptr) continue;  // it left the list (or was deleted) meanwhile
        if (entity->HasHook(hookid))
        {
            entity->CallHooks<Entity*>(hookid, entity);
            ran = true;
        }
        if (ran || walk.Current() == nullptr) continue;
        entity->*member = false;
        list.Erase(entity);
    }
}

void World::UpdatePhysicsEntities()
{
    WalkLazyList(updatephysicslist, &Entity::inupdatephysicslist, "UpdatePhysics", nullptr, UpdatePhysicsHook);
}

void World::Update()
{
    // The scripts may release the world: it stays until the update ends (declared
    // first, so that it goes last, after the suspensions have ended).
    Ref<World> hold(this);
    int start = Time::Millisecs();
    {
        // The step holds characters, bodies and contacts that its scripts may clear.
        GCSuspension suspension(GCSuspension::DeletionsPostponed);
        if (simulation != nullptr) simulation->Update();
    }
    {
        GCSuspension suspension;
        WalkLazyList(updateworldlist, &Entity::inupdateworldlist, "UpdateWorld", nullptr, UpdateWorldHook);
    }
    SoundDriver* sound = SoundDriver::GetCurrent();
    if (sound != nullptr) sound->Update();
    updatetime = Time::Millisecs() - start;
}

void World::Render()
{
    Ref<World> hold(this);
    {
        LinkedList<Entity, &Entity::lightqueuelink>::Walk walk(lightqueue);
        while (Entity* entity = walk.Step())
        {
            entity->UpdateLightLinks();
            entity->inlightqueue = false;
        }
    }
    lightqueue.Clear();

    GCSuspension suspension;
    int start = Time::Millisecs();
    ++renderframe;
    polygons = 0;
    lightsdrawn = 0;
    batches = 0;
    drawcalls = 0;
    shadowpolygons = 0;
    shadowsrendered = 0;
    UpdateOctree();
    {
        // A camera holds what it gathered, and the world's render holds the cameras:
        // the scripts they call ("Draw", "Render") may clear the world.
        GCSuspension rendering(GCSuspension::DeletionsPostponed);
        LinkedList<SceneCamera, &SceneCamera::cameralink>::Walk walk(cameras);
        while (SceneCamera* camera = walk.Step())
            if (camera->RendersWithWorld()) camera->RenderView();
    }
    if (driver != nullptr) driver->SetShader(nullptr);
    WalkLazyList(postrenderlist, &Entity::inpostrenderlist, "PostRender", Context::GetCurrent(), PostRenderHook);
    rendertime = Time::Millisecs() - start;
}

void World::SetAmbientLight(float r, float g, float b, float a)
{
    ambientlight = Vec4(r, g, b, a);
}

void World::SetAmbientLight(float r, float g, float b)
{
    ambientlight.x = r;
    ambientlight.y = g;
    ambientlight.z = b;
}

void World::SetAmbientLight(float gray)
{
    SetAmbientLight(gray, gray, gray);
}

void World::ForEachVisibleEntityDo(SceneCamera* camera, const std::string& functionname, Object* extra)
{
    if (camera == nullptr) return;
    // The scripts may release or clear the camera: it stays until its setting is back.
    GCSuspension suspension(GCSuspension::DeletionsPostponed);
    // The walk draws nothing that could answer occlusion queries: it issues
    // none and goes by the frustum and the view ranges alone.
    Entity* self = camera->GetEntity();
    bool occlusion = self->GetOcclusionCullingMode();
    self->SetOcclusionCullingMode(false);
    ForEachVisibleEntityDo(*camera, self, functionname, extra);
    self->SetOcclusionCullingMode(occlusion);
}

void World::ForEachVisibleEntityDo(OctreeView& view, VisibleEntityCallback callback, void* extra)
{
    // The callback may release the world (a script): its octree must outlive the walk.
    Ref<World> hold(this);
    UpdateOctree();
    Counted walk(octreewalks);
    octree->ForEachVisibleEntityDo(view, callback, extra);
}

void World::ForEachVisibleEntityDo(OctreeView& view, Object* viewer, const std::string& functionname, Object* extra)
{
    ScriptWalk walk(functionname, extra);
    walk.viewer = viewer;
    ForEachVisibleEntityDo(view, CallScriptForVisibleEntity, &walk);
}

void World::ForEachEntityInAABBDo(const AABB& box, const std::string& functionname, Object* extra)
{
    ScriptWalk walk(functionname, extra);
    ForEachEntityInAABBDo(box, CallScriptForEntity, &walk);
}

void World::ForEachEntityInAABBDo(const AABB& box, EntityCallback callback, void* extra)
{
    Ref<World> hold(this);
    UpdateOctree();
    Counted walk(octreewalks);
    octree->ForEachEntityInAABBDo(box, callback, extra);
}

void World::Clear(bool deleteall)
{
    // Deleting outright in the middle of work that holds entities (a render,
    // a physics step, a walk or scene load that calls scripts) would pull
    // them from under it: those there now go when the work ends.
    ClearEntities(deleteall, deleteall && System::DeletionsPostponed());
}

void World::ClearEntities(bool deleteall, bool postpone)
{
    // The scripts the clear runs ("Delete", "Detach") may release the world
    // and what it still works on: nothing is deleted before the clear ends.
    GCSuspension suspension;
    ClearNavMesh();
    // The terrain goes next: it belongs to the world, and it releases its patches.
    if (terrain != nullptr && terrain->GetRefCount() > 0 && !terrain->Leaving()) terrain->Release();
    //
    // An entity's "Delete" function may clear the world again while a clear is
    // under way. All clears in progress share cleararray, where each entity
    // stands once and which it leaves as it is taken (or destroyed), so none is
    // released or deleted twice; the entity being destroyed is left to its
    // destruction. A nested clear that deletes takes the entries an outer clear
    // has not reached yet as well; one that releases takes only what it adds.
    ClearPass pass(*this);
    size_t first = deleteall ? 0 : cleararray.size();
    for (Entity* entity = entities.Front(); entity != nullptr; entity = decltype(entities)::Next(entity))
    {
        if (entity->clearindex >= 0 || entity->Leaving()) continue;
        // Terrain patches belong to their terrain, which releases them; a terrain that outlived
        // the release above has given up the world's reference already.
        if (entity->GetClass() == Object::TerrainPatchClass) continue;
        if (!deleteall && entity == terrain) continue;
        entity->clearindex = static_cast<int>(cleararray.size());
        cleararray.push_back(entity);
    }
    if (postpone)
    {
        PostponeDeletion(first);
        return;
    }
    for (size_t i = first; i < cleararray.size(); ++i) TakeClearEntry(i, deleteall);
}

void World::TakeClearEntry(size_t index, bool deleteall)
{
    Entity* entity = cleararray[index];
    if (entity == nullptr) return;
    cleararray[index] = nullptr;
    entity->clearindex = -1;
    // Released already and waiting for deletion: one more release or delete would be one too many.
    if (entity->GetRefCount() == 0) return;
    if (deleteall)
    {
        delete entity;
        return;
    }
    // Every entity loses one reference. A child's own is the one its parent
    // holds: a child somebody else holds too gives that one up and leaves its
    // parent (keeping its place), so that its parent's going takes no second
    // one. The same for the held children of this entity that wait for their
    // turn.
    std::vector<Entity*> heldchildren;
    entity->kids.ForEach([&heldchildren](Entity* child) {
        if (child->clearindex >= 0 && child->GetRefCount() > 1) heldchildren.push_back(child);
    });
    for (Entity* child : heldchildren) child->SetParent(nullptr, true);
    if (entity->GetRefCount() > 1) entity->SetParent(nullptr, true);
    entity->Release();
}

void World::PostponeDeletion(size_t first)
{
    for (size_t i = first; i < cleararray.size(); ++i)
    {
        Entity* entity = cleararray[i];
        if (entity == nullptr) continue;
        cleararray[i] = nullptr;
        entity->clearindex = -1;
        postponeddeletions.emplace_back(entity);
    }
    if (deletionpostponed) return;
    deletionpostponed = true;
    System::AfterPostponedDeletions(this, [](Object* world) { static_cast<World*>(world)->DeletePostponed(); });
}

void World::DeletePostponed()
{
    deletionpostponed = false;
    std::vector<Watch<Entity>> due;
    due.swap(postponeddeletions);
    GCSuspension suspension;
    ClearPass pass(*this);
    size_t first = cleararray.size();
    for (Entity* entity : due)
    {
        if (entity == nullptr || entity->clearindex >= 0 || entity->Leaving()) continue;
        entity->clearindex = static_cast<int>(cleararray.size());
        cleararray.push_back(entity);
    }
    for (size_t i = first; i < cleararray.size(); ++i) TakeClearEntry(i, true);
}

World::ClearPass::ClearPass(World& world) : world(world)
{
    ++world.clearpasses;
}

World::ClearPass::~ClearPass()
{
    if (--world.clearpasses != 0) return;
    // An engine error may have ended a pass early: what it did not reach is listed no more.
    for (Entity* entity : world.cleararray)
        if (entity != nullptr) entity->clearindex = -1;
    world.cleararray.clear();
}

void World::SetShadowDirection(const Vec3& direction)
{
    if (direction == shadowdirection) return;
    shadowdirection = direction.Normalize();
    if (shadowdirection.y > ShadowDirectionMinimumDrop)
    {
        shadowdirection.y = Math::Min(shadowdirection.y, ShadowDirectionDrop);
        Vec3 horizontal = Vec3(shadowdirection.x, 0, shadowdirection.z).Normalize() * -ShadowDirectionDrop;
        shadowdirection.x = horizontal.x;
        shadowdirection.z = horizontal.z;
    }
    // The projected shadows of the root entities are aimed again and rendered anew.
    LinkedList<SceneCamera, &SceneCamera::cameralink>::Walk walk(cameras);
    while (SceneCamera* camera = walk.Step())
    {
        Entity* owner = camera->GetProjectedShadowOwner();
        if (owner == nullptr || camera->GetEntity()->Hidden() || owner->parent != nullptr) continue;
        owner->shadowredraw = true;
        owner->UpdateProjectedShadowCamera();
    }
}

Entity* World::FindEntity(const std::string& name)
{
    for (Entity* entity = entities.Front(); entity != nullptr; entity = decltype(entities)::Next(entity))
        if (entity->GetKeyValue("name", "") == name) return entity;
    return nullptr;
}

void World::SetLightQuality(int quality)
{
    if (quality < 0 || quality > 2 || quality == lightquality) return;
    lightquality = quality;
    LinkedList<SceneLight, &SceneLight::lightlink>::Walk walk(lights);
    while (SceneLight* light = walk.Step())
        if (light->GetEntity()->shadowmode != 0) light->InvalidateShadows(LightModes::Static | LightModes::Dynamic);
}

void World::SetSize(float newsize)
{
    if (newsize == size) return;
    if (octreewalks > 0) Debug::Error("The world cannot change its size during an octree walk.");
    size = newsize;
    SetBoundsFromSize();
    // The old tree goes as a whole.
    for (Entity* entity = entities.Front(); entity != nullptr; entity = decltype(entities)::Next(entity))
        entity->octreenode = nullptr;
    octree = nullptr;
    octree = Ref<OctreeNode>::Adopt(OctreeNode::Create(bounds, OctreeLevels(newsize)));
    octree->driver = driver;
    for (Entity* entity = entities.Front(); entity != nullptr; entity = decltype(entities)::Next(entity))
    {
        entity->octreenode = nullptr;
        if (entity->parent == nullptr) entity->UpdateOctree(false);
    }
    UpdateOctree();
    // Tiles built for the old size are gone with their mesh.
    MakeNavMesh();
}
