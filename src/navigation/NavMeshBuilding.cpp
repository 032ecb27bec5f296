// Building the navigation mesh's tiles: the geometry of a tile gathered on the
// main thread, its build on a worker thread, at most as many at once as the
// worker limit allows, and the swap into the Detour mesh on the main thread;
// whole builds, single tiles and the incremental rebuilds of queued tiles.
#include <algorithm>

#include "core/ClampToInteger.h"
#include "core/Debug.h"
#include "graphics/Surface.h"
#include "navigation/NavMesh.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "scene/Entity.h"
#include "scene/World.h"
#include "terrain/TerrainPatch.h"

namespace {
// A tile gathers (and rasterizes) what lies within twice the agent radius of its box on x and z.
const float GatherRadii = 2;

struct Gathering
{
    NavTile* tile;
    std::vector<NavGeom>* records;
};

// A record of the entity's triangles joins the tile's input, unless it has none.
void Keep(Entity* entity, NavGeom record, Gathering& gathering)
{
    if (record.CountTriangles() == 0) return;
    gathering.records->push_back(std::move(record));
    // The world's navigation update rebuilds this tile when the entity changes.
    std::vector<int>& tiles = entity->navigationtiles;
    int index = gathering.tile->GetIndex();
    if (std::find(tiles.begin(), tiles.end(), index) == tiles.end()) tiles.push_back(index);
}

// The ground of a terrain patch, or the entity's collision triangles placed by
// its world matrix and then its children's in the order of its child list;
// nothing of an entity out of navigation mode or below it.
void GatherEntity(Entity* entity, Gathering& gathering)
{
    if (!entity->GetNavigationMode()) return;
    if (entity->GetClass() == Object::TerrainPatchClass)
    {
        // The ground of the patch; its children are not visited.
        Keep(entity, NavGeom::FromTerrainPatch(static_cast<TerrainPatch*>(entity)), gathering);
        return;
    }
    Body* body = entity->body.get();
    Shape* shape = body != nullptr ? body->shape.Get() : nullptr;
    Surface* surface = shape != nullptr ? shape->GetSurface() : nullptr;
    if (surface != nullptr) Keep(entity, NavGeom::FromSurface(surface, entity->GetMatrix(true)), gathering);
    for (Entity* child = entity->kids.Front(); child != nullptr; child = Entity::KidList::Next(child))
        GatherEntity(child, gathering);
}

void GatherCallback(Entity* entity, void* extra)
{
    GatherEntity(entity, *static_cast<Gathering*>(extra));
}

// An error inside the library's build (memory) fails that tile alone.
void RunBuild(NavTile* tile)
{
    try
    {
        tile->Build();
    }
    catch (...)
    {
        tile->DropData();
    }
}

// The worker thread of one tile build.
int BuildEntry(void* argument)
{
    NavTile* tile = static_cast<NavTile*>(argument);
    RunBuild(tile);
    tile->finished = true;
    tile->owner->signal.Notify();
    return 0;
}
}

std::vector<NavGeom> NavMesh::Gather(NavTile* tile)
{
    std::vector<NavGeom> records;
    if (world == nullptr) return records;
    float margin = GatherRadii * agentradius;
    AABB box = tile->box;
    box.min.x -= margin;
    box.min.z -= margin;
    box.max.x += margin;
    box.max.z += margin;
    box.Update();
    Gathering gathering{tile, &records};
    world->ForEachEntityInAABBDo(box, GatherCallback, &gathering);
    return records;
}

bool NavMesh::StartBuild(NavTile* tile, const ContourSettings* settings, std::vector<NavGeom> records)
{
    if (records.empty())
    {
        // Nothing to build: the tile's old data leaves the Detour mesh.
        tile->Reset();
        tile->AddToNavMesh();
        return false;
    }
    tile->Prepare();
    if (settings != nullptr) tile->SetContourSettings(settings->maxedgelength, settings->maxedgeerror);
    tile->geometry = std::move(records);
    tile->finished = false;
    Thread* thread = startthread(BuildEntry, tile);
    if (thread == nullptr)
    {
        // No thread to be had: the caller's thread builds it.
        RunBuild(tile);
        tile->AddToNavMesh();
        return false;
    }
    tile->thread = Ref<Thread>::Adopt(thread);
    running.push_back(tile);
    peakbuilds = std::max(peakbuilds, CountBuilds());
    return true;
}

void NavMesh::Collect(NavTile* tile, bool add)
{
    tile->thread->Wait();
    tile->thread = nullptr;
    running.erase(std::remove(running.begin(), running.end(), tile), running.end());
    buildinglist.erase(std::remove(buildinglist.begin(), buildinglist.end(), tile), buildinglist.end());
    if (add) tile->AddToNavMesh();
}

void NavMesh::CollectSome()
{
    while (true)
    {
        bool collected = false;
        for (size_t n = 0; n < running.size();)
        {
            NavTile* tile = running[n];
            if (!tile->finished)
            {
                ++n;
                continue;
            }
            Collect(tile, true);
            collected = true;
            n = 0;  // collecting may have changed the list
        }
        if (collected || running.empty()) return;
        signal.Wait();
    }
}

void NavMesh::DropBuild(NavTile* tile)
{
    if (tile->thread != nullptr) Collect(tile, false);
}

void NavMesh::CollectAll(bool add)
{
    while (!running.empty()) Collect(running.front(), add);
}

bool NavMesh::BuildAll(const ContourSettings* settings, const Progress& progress)
{
    CollectAll(true);
    const float total = static_cast<float>(TileCount * TileCount);
    for (int x = 0; x < TileCount; ++x)
        for (int y = 0; y < TileCount; ++y)
        {
            // Gathered while the workers build: the main thread's share overlaps theirs.
            NavTile* tile = GetTile(x, y);
            std::vector<NavGeom> records = Gather(tile);
            while (CountBuilds() >= workerlimit) CollectSome();
            StartBuild(tile, settings, std::move(records));
            if (progress && !progress(static_cast<float>(x * TileCount + y) / total))
            {
                // The builds under way are over before their tiles are cleared.
                CollectAll(false);
                Clear();
                return false;
            }
        }
    while (!running.empty()) CollectSome();
    return true;
}

bool NavMesh::Build(const Progress& progress)
{
    return BuildAll(nullptr, progress);
}

bool NavMesh::BuildTiles(float maxedgelength, float maxedgeerror)
{
    ContourSettings settings{ClampToInteger<int>(maxedgelength), maxedgeerror};
    return BuildAll(&settings, nullptr);
}

bool NavMesh::BuildTile(int x, int y, float maxedgelength, float maxedgeerror)
{
    NavTile* tile = GetTile(x, y);
    if (tile == nullptr) return false;
    if (tile->thread != nullptr) Collect(tile, true);
    ContourSettings settings{ClampToInteger<int>(maxedgelength), maxedgeerror};
    if (StartBuild(tile, &settings, Gather(tile))) Collect(tile, true);
    return true;
}

void NavMesh::Clear()
{
    CollectAll(false);
    for (const Ref<NavTile>& tile : tiles)
    {
        tile->Reset();
        tile->AddToNavMesh();
    }
}

bool NavMesh::Update()
{
    bool changed = false;
    // At most one start: the first queued tile that is not building, room permitting.
    for (size_t n = 0; n < rebuildlist.size() && CountBuilds() < workerlimit; ++n)
    {
        NavTile* tile = rebuildlist[n];
        if (tile->thread != nullptr) continue;
        rebuildlist.erase(rebuildlist.begin() + static_cast<std::ptrdiff_t>(n));
        tile->dirty = 0;
        tile->queued = false;
        if (StartBuild(tile, nullptr, Gather(tile))) buildinglist.push_back(tile);
        changed = true;
        break;
    }
    // At most one swap: the first finished build.
    for (NavTile* tile : buildinglist)
    {
        if (tile->thread == nullptr) Debug::Error("Navtile has no thread");
        if (!tile->finished) continue;
        Collect(tile, true);
        changed = true;
        break;
    }
    return changed;
}

void NavMesh::Invalidate(const AABB& box)
{
    float margin = GatherRadii * agentradius;
    AABB near = box;
    near.min.x -= margin;
    near.min.z -= margin;
    near.max.x += margin;
    near.max.z += margin;
    near.Update();
    for (const Ref<NavTile>& tile : tiles)
        if (tile->dirty != 1 && tile->box.IntersectsAABB(near)) tile->Invalidate();
}

void NavMesh::InvalidateTile(int index)
{
    NavTile* tile = GetTile(index);
    if (tile != nullptr) tile->Invalidate();
}
