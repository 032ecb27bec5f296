#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "core/LinkedList.h"
#include "core/Ref.h"
#include "core/Thread.h"
#include "math/AABB.h"
#include "math/Vec3.h"
#include "navigation/Agent.h"
#include "navigation/NavBuildSignal.h"
#include "navigation/NavPath.h"
#include "navigation/NavTile.h"
#include "navigation/RecastLibrary.h"
#include "scene/WorldNavMesh.h"

class NavMeshDebugger;
class World;

// The navigation mesh of one world: a cube of 1024 units around a centre,
// covered by a grid of 32 x 32 tiles of 128 cells of 0.25 units, and the
// library's objects that answer for it: the Detour mesh holding the tiles'
// polygons, a path query on it, and a crowd of up to 64 agents.
//
// Tiles are built from the world's geometry (NavMeshBuilding.cpp): the
// geometry of a tile is gathered on the main thread, the tile is built on a
// worker thread of its own, at most as many at once as the machine has cores,
// and swapped into the Detour mesh on the main thread. Agents and paths
// name the mesh; they should go before it, and those that remain when it
// goes are left without a mesh.
class NavMesh : public WorldNavMesh
{
public:
    // Grid and cell sizes.
    static constexpr int TileCount = 32;   // tiles per side
    static constexpr int TileCells = 128;  // cells per tile side
    static constexpr float CellSize = 0.25f;
    // Triangles this steep (degrees) or steeper are not walkable.
    static constexpr float MaxSlope = 45;

    // Called with the finished fraction; false stops the build.
    using Progress = std::function<bool(float fraction)>;
    // How a tile build gets its thread (Thread::Create; null when none can start).
    using ThreadStarter = Thread* (*)(Thread::EntryFunction entry, void* argument);

    // A mesh around the centre (the sizes do not matter: the grid sets the
    // extent), for agents of this radius, height and highest step. The
    // library's objects that cannot be made are engine errors.
    static NavMesh* Create(World* world, float sizex, float sizey, float sizez, float centrex, float centrey,
                           float centrez, float agentradius, float agentheight, float agentclimb);
    // Makes Create the maker of every world's mesh.
    static void Register();

    // Waits for the builds under way, deletes the tiles, frees the library's
    // objects; agents and paths left are detached.
    ~NavMesh() override;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    std::string GetClassName() const override { return "NavMesh"; }

    // --- Building (NavMeshBuilding.cpp).
    // Builds one tile with these contour settings (the edge length in cells,
    // truncated) and swaps it in before returning; false only for a position
    // outside the grid.
    virtual bool BuildTile(int x, int y, float maxedgelength, float maxedgeerror);
    void Clear() override;
    // Builds every tile, in parallel, with the settings the mesh was made
    // with, calling progress after each start with (x * 32 + y) / 1024; a
    // progress that answers false stops it: the builds started are waited for
    // and the mesh is cleared (false).
    virtual bool Build(const Progress& progress = nullptr);
    bool BuildTiles(float maxedgelength, float maxedgeerror) override;
    bool Update() override;
    void Invalidate(const AABB& box) override;
    void InvalidateTile(int index) override;
    bool IsBuilding() override { return !running.empty(); }
    // Always true; whether tile builds are under way is IsBuilding's answer
    // (which the world's NavMeshReady gives).
    virtual bool IsReady() { return true; }
    // The tiles' debug surfaces (drawn on the main thread when a build is added, so always whole here).
    void ForEachDebugSurface(SurfaceVisitor visit, void* extra) override;
    // Waits for the tile's build under way, if any, and drops it (the tile is about to be replaced).
    void DropBuild(NavTile* tile);

    // --- Agents and paths (NavMesh.cpp).
    // Steps the crowd and copies each agent's new position into it.
    void UpdateCrowd(float step) override;
    // The straight path between the polygons nearest to start and goal, its
    // corners raised by 1 (the caller owns it); null when either point is
    // farther than 2.01 agent radii (2.01 heights up and down) from every
    // polygon or no complete path joins them.
    virtual NavPath* FindPath(const Vec3& start, const Vec3& goal);

    // The tile at a grid position, or null outside the grid.
    NavTile* GetTile(int x, int y) const;
    NavTile* GetTile(int index) const;
    // Tile builds under way (started and not yet collected).
    int CountBuilds() const { return static_cast<int>(running.size()); }
    // At most this many tile builds run at once: 1 up to the machine's
    // cores (outside values are brought to that range); the cores by default.
    void SetWorkerLimit(int limit);
    int GetWorkerLimit() const { return workerlimit; }
    // The most builds that were under way at once since the mesh was made.
    int GetPeakBuilds() const { return peakbuilds; }
    // The machine's cores (at least 1).
    static int CountCores();

    const rcConfig& GetConfig() const { return *config; }
    rcContext* GetContext() const { return context.get(); }
    dtNavMesh* GetDetourMesh() const { return detourmesh.get(); }
    dtNavMeshQuery* GetQuery() const { return query.get(); }
    dtCrowd* GetCrowd() const { return crowd.get(); }

    World* world = nullptr;  // not owned
    float agentradius = 0;   // world units
    float agentheight = 0;
    float agentclimb = 0;
    float maxslope = MaxSlope;  // degrees
    float cellsize = CellSize;  // cell size and cell height
    AABB bounds;                // the cube the grid covers
    LinkedList<Agent, &Agent::meshlink> agents;   // newest first
    LinkedList<NavPath, &NavPath::meshlink> paths;  // newest first
    std::vector<NavTile*> rebuildlist;   // queued tiles, oldest first
    std::vector<NavTile*> buildinglist;  // tiles whose rebuild Update started, oldest first
    ThreadStarter startthread = Thread::Create;  // tests replace it
    NavBuildSignal signal;  // what the workers tell the main thread when a build is over

private:
    NavMesh(World* world, float agentradius, float agentheight, float agentclimb);

    // --- Building (NavMeshBuilding.cpp).
    struct ContourSettings
    {
        int maxedgelength;  // cells
        float maxedgeerror;
    };
    // Starts the build of the tile's gathered geometry on a worker thread
    // (true), or builds it at once when it has no geometry or no thread can
    // start (false). settings: those of a single-tile build, else the mesh's.
    bool StartBuild(NavTile* tile, const ContourSettings* settings, std::vector<NavGeom> records);
    // Waits for the tile's worker and swaps its build in (or only drops it: add false).
    void Collect(NavTile* tile, bool add);
    // Waits until at least one build under way is over and collects every one that is.
    void CollectSome();
    // Collects every build under way (add false: drops them).
    void CollectAll(bool add);
    // Every tile in grid order, at most workerlimit at once, waiting for all.
    bool BuildAll(const ContourSettings* settings, const Progress& progress);
    // Calls the gatherer for every entity near the tile.
    std::vector<NavGeom> Gather(NavTile* tile);

    RecastPtr<rcContext> context;  // logging and timers off
    RecastPtr<rcConfig> config;    // the settings every tile build copies
    std::vector<Ref<NavTile>> tiles;  // x * TileCount + y
    RecastPtr<dtNavMesh> detourmesh;
    RecastPtr<dtNavMeshQuery> query;
    RecastPtr<dtCrowd> crowd;
    std::unique_ptr<NavMeshDebugger> debugger;  // the mesh's own sink; the drawn surfaces are the tiles'
    std::vector<NavTile*> running;  // tiles with a build under way, oldest first
    int workerlimit = 1;
    int peakbuilds = 0;
};
