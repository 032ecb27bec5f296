#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "math/AABB.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "scene/Attractor.h"
#include "scene/Entity.h"
#include "scene/SceneCamera.h"
#include "scene/SceneEmitter.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"
#include "scene/SceneTerrain.h"
#include "scene/WorldNavMesh.h"
#include "core/LinkedList.h"
#include "core/Watch.h"
#include "physics/Body.h"
#include "physics/CharacterController.h"

class Camera;
class GraphicsDriver;
class OctreeNode;
class OctreeView;
class PickInfo;
class Simulation;

// One scene: every entity made while it is current, sorted into lists by the
// per-frame work they may need, the octree that places root entities, the
// physics simulation and the navigation mesh. Creating a world makes it current. The world keeps plain
// pointers: entities leave its lists in their destructors.
class World : public Object
{
public:
    // Native walk callbacks.
    using EntityCallback = void (*)(Entity* entity, void* extra);
    using VisibleEntityCallback = void (*)(Camera* camera, Entity* entity, void* extra);

    // A new world, current at once, with one reference.
    static World* Create();
    static World* GetCurrent() { return current; }
    // Null leaves no world current; no reference changes hands.
    static void SetCurrent(World* world) { current = world; }

    World();
    // Clear(true), then the simulation and the octree.
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    std::string GetClassName() const override { return "World"; }
    // "{ambientlight=...}".
    std::string Debug() override;

    virtual void SetPhysicsDetail(int detail);
    // Clears the navigation mesh, then builds every tile of it (in parallel,
    // waiting for all) with these contour settings: the longest contour edge
    // in cells (truncated) and the largest simplification error. False, with
    // the mesh cleared again, when a tile fails; true without a mesh.
    virtual bool BuildNavMesh(float maxedgelength = 12, float maxedgeerror = 1.3f);
    virtual void ClearNavMesh();
    // Queues every tile near the box for a rebuild.
    virtual void InvalidateNavMesh(const AABB& box);
    // The entities queued for the navigation update queue the tiles they were
    // gathered into and the tiles near their boxes; then one step of the
    // mesh's rebuild (NavMesh::Update): true when it started or swapped in a tile.
    virtual bool UpdateNavigation();
    // True while no tile of the navigation mesh is being built.
    virtual bool NavMeshReady();
    virtual void SetGravity(float x, float y, float z) { gravity = Vec3(x, y, z); }
    virtual Vec3 GetGravity() { return gravity; }
    // Places every entity waiting in the octree queue.
    virtual void UpdateOctree();
    virtual int CountEntities() { return entities.Size(); }
    // Index 0 is the newest entity; null out of range.
    virtual Entity* GetEntity(int index) { return entities.Get(index); }
    virtual bool Pick(float x0, float y0, float z0, float x1, float y1, float z1, PickInfo& pickinfo,
                      float radius = 0, bool closest = false, int collisiontype = 0);
    virtual bool Pick(const Vec3& p0, const Vec3& p1, PickInfo& pickinfo, float radius = 0, bool closest = false,
                      int collisiontype = 0);
    // Physics, the entities' "UpdateWorld" functions and hooks, the sound driver.
    virtual void Update();
    // Cameras, then the entities' "PostRender" functions and hooks.
    virtual void Render();
    virtual void SetAmbientLight(float r, float g, float b, float a);
    virtual void SetAmbientLight(float r, float g, float b);
    virtual void SetAmbientLight(float gray);
    virtual Vec4 GetAmbientLight() { return ambientlight; }
    // Calls the Lua global functionname(camera, entity, extra) for each entity the camera
    // sees, with the camera's occlusion culling off for the walk; a null camera sees nothing.
    // An entity, camera or extra object that a script releases meanwhile is passed over (or
    // given as nil) and deleted after the walk; the same for the box walk.
    virtual void ForEachVisibleEntityDo(SceneCamera* camera, const std::string& functionname,
                                        Object* extra = nullptr);
    // callback(camera, entity, extra) for each entity a view of the octree may draw.
    void ForEachVisibleEntityDo(OctreeView& view, VisibleEntityCallback callback, void* extra);
    // viewer: the view's camera as scripts receive it.
    void ForEachVisibleEntityDo(OctreeView& view, Object* viewer, const std::string& functionname,
                                Object* extra = nullptr);
    // Calls the Lua global functionname(entity, extra) for each entity whose box meets box.
    virtual void ForEachEntityInAABBDo(const AABB& box, const std::string& functionname, Object* extra = nullptr);
    virtual void ForEachEntityInAABBDo(const AABB& box, EntityCallback callback, void* extra);
    // Releases one reference of every entity, newest first, or deletes them all
    // (deleteall). May be called again from inside (an entity's "Delete"
    // function): no entity is released or deleted twice. Deleting waits for
    // the end of the engine's work in progress that holds entities (a render,
    // a physics step, a walk or scene load that calls scripts): the entities
    // of the world at the call go then.
    virtual void Clear(bool deleteall = false);
    virtual void SetShadowDirection(const Vec3& direction);
    // The newest entity whose key "name" equals name.
    virtual Entity* FindEntity(const std::string& name);
    // 0 to 2; other values are ignored. A new quality marks the shadows of
    // every light that casts them for a redraw.
    virtual void SetLightQuality(int quality);
    virtual int GetLightQuality() { return lightquality; }
    virtual void SetSize(float size);
    virtual float GetSize() { return size; }
    virtual void SetTessellationQuality(float quality) { tessellationquality = quality; }
    virtual float GetTessellationQuality() { return tessellationquality; }
    // Takes a new body into the list of bodies and gives it the world's
    // simulation; the body leaves the list when it is detached or destroyed.
    void AddBody(Body* body);

    // The physics step's walk of the physics-update list: "UpdatePhysics"
    // functions and physics-update hooks; an entity with neither leaves the list.
    void UpdatePhysicsEntities();

    // The lazy-list walk: calls function (with extra) and the hooks of hookid on
    // every entity of list; an entity that has neither leaves the list.
    template <class List>
    void WalkLazyList(List& list, bool Entity::*member, const std::string& function, Object* extra, int hookid);

    GraphicsDriver* driver = nullptr;
    Vec4 ambientlight{0.25f, 0.25f, 0.25f, 1};
    int renderframe = 0;  // World::Render calls so far
    std::unique_ptr<Simulation> simulation;  // made when a physics driver is current
    Ref<OctreeNode> octree;                  // the root
    SceneTerrain* terrain = nullptr;         // the world's one terrain; set and cleared by the terrain
    Ref<WorldNavMesh> navmesh;               // made for the world's size; null without a registered maker
    AABB bounds;

    LinkedList<Entity, &Entity::updateworldlink> updateworldlist;
    LinkedList<Entity, &Entity::updatephysicslink> updatephysicslist;
    LinkedList<Entity, &Entity::postrenderlink> postrenderlist;
    LinkedList<Entity, &Entity::entitieslink> entities;
    LinkedList<Attractor, &Attractor::attractorlink> attractors;
    // Every camera, lights included, newest first; each joins and leaves it itself.
    LinkedList<SceneCamera, &SceneCamera::cameralink> cameras;
    // Every model, newest first; each joins and leaves it itself. A kept inventory: nothing in the engine walks it.
    LinkedList<SceneModel, &SceneModel::modellink> models;
    // Every particle emitter, newest first; each joins and leaves it itself. Kept as the model list is.
    LinkedList<SceneEmitter, &SceneEmitter::emitterlink> emitters;
    // Every light, and the lights of each kind, newest first; each joins and leaves them itself.
    LinkedList<SceneLight, &SceneLight::lightlink> lights;
    LinkedList<SceneLight, &SceneLight::kindlink> directionallights;
    LinkedList<SceneLight, &SceneLight::kindlink> pointlights;
    LinkedList<SceneLight, &SceneLight::kindlink> spotlights;
    BodyList bodies;
    CharacterControllerList controllers;  // updated in this order every physics step; newest first
    float viewrange[3]{50, 250, 1000};  // distances of the near, medium and far view ranges
    LinkedList<Entity, &Entity::octreequeuelink> octreequeue;
    LinkedList<Entity, &Entity::navigationqueuelink> navigationqueue;  // entities whose navigation data changed
    Vec3 gravity{0, -25, 0};
    int rendertime = 0;  // milliseconds of the last Render
    int updatetime = 0;  // milliseconds of the last Update
    int polygons = 0;
    int batches = 0;
    int drawcalls = 0;
    int shadowpolygons = 0;
    int lightsdrawn = 0;
    int shadowsrendered = 0;
    std::vector<Entity*> cleararray;  // work array of the clears in progress; an entity leaves it when taken
    Vec3 shadowdirection;
    LinkedList<Entity, &Entity::lightqueuelink> lightqueue;
    int lightquality = 1;
    float size = 1024;
    float tessellationquality = 2;

private:
    // One Clear in progress; the last to end empties cleararray.
    struct ClearPass
    {
        explicit ClearPass(World& world);
        ~ClearPass();
        ClearPass(const ClearPass&) = delete;
        ClearPass& operator=(const ClearPass&) = delete;
        World& world;
    };

    int octreewalks = 0;  // octree walks in progress (the tree must stay while they run)
    int clearpasses = 0;  // Clear calls in progress
    // Entities a clear is to delete once the engine's work that holds entities ends.
    std::vector<Watch<Entity>> postponeddeletions;
    bool deletionpostponed = false;  // the deletion of postponeddeletions is due

    // Clear, deleting at once or, with postpone, once the engine's work in progress ends.
    void ClearEntities(bool deleteall, bool postpone);
    // Releases or deletes the entity of cleararray[index] (when it is still there).
    void TakeClearEntry(size_t index, bool deleteall);
    // Moves the entries of cleararray from first on to postponeddeletions.
    void PostponeDeletion(size_t first);
    void DeletePostponed();

    // bounds from size: x and z from -size/2 to size/2, y 10 lower at the bottom.
    void SetBoundsFromSize();
    // A new, unbuilt navigation mesh for the size (the old one goes first).
    void MakeNavMesh();

    static World* current;
};
