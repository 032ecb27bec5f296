// The navigation mesh: creation with the library's objects, the crowd step, path queries, destruction.
#include "navigation/NavMesh.h"

#include <cmath>
#include <thread>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "core/Debug.h"
#include "navigation/NavMeshDebugger.h"

namespace {
// The Detour mesh: one tile per grid square, each of at most this many polygons.
const int MaxPolygonsPerTile = 640;
const int QueryNodes = 2048;
const int CrowdAgents = 64;
// Recast settings beyond the agent's: contour edges of at most this many
// units, regions of at least 8 x 8 cells, merged below 20 x 20, polygons of
// up to 6 corners, detail samples every 6 cells within one cell height.
const float MaxEdgeUnits = 12;
const float MaxSimplificationError = 1.3f;
const int MinRegionSide = 8;
const int MergeRegionSide = 20;
const int MaxVertsPerPoly = 6;
const float DetailSampleCells = 6;
const float DetailSampleHeights = 1;
// The crowd's four obstacle-avoidance presets, each with a velocity bias of 0.5.
const float AvoidanceVelocityBias = 0.5f;
struct AvoidancePreset
{
    unsigned char divisions;
    unsigned char rings;
    unsigned char depth;
};
const AvoidancePreset AvoidancePresets[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
// Paths: the corridor of polygons and the straight corners are found in
// buffers of this size; the points are looked for within these many agent
// radii across and heights up and down, and the corners raised by a unit.
const int MaxPathPolygons = 256;
const float SearchRadii = 2.01f;
const float SearchHeights = 2.01f;
const float CornerRaise = 1.0f;
}

NavMesh* NavMesh::Create(World* world, float, float, float, float centrex, float centrey, float centrez,
                         float agentradius, float agentheight, float agentclimb)
{
    // Held until it is whole: an engine error below does not leak it.
    Ref<NavMesh> made = Ref<NavMesh>::Adopt(new NavMesh(world, agentradius, agentheight, agentclimb));
    NavMesh* mesh = made;
    float edge = TileCount * CellSize * TileCells;
    Vec3 centre(centrex, centrey, centrez);
    mesh->bounds.min = centre - edge / 2;
    mesh->bounds.max = centre + edge / 2;
    mesh->bounds.Update();

    rcConfig& config = *mesh->config;
    config.cs = CellSize;
    config.ch = CellSize;
    config.walkableSlopeAngle = MaxSlope;
    config.walkableHeight = static_cast<int>(std::ceil(agentheight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(agentclimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(agentradius / config.cs));
    config.maxEdgeLen = static_cast<int>(MaxEdgeUnits / config.cs);
    config.maxSimplificationError = MaxSimplificationError;
    config.minRegionArea = MinRegionSide * MinRegionSide;
    config.mergeRegionArea = MergeRegionSide * MergeRegionSide;
    config.maxVertsPerPoly = MaxVertsPerPoly;
    config.tileSize = TileCells;
    // The border is the agent's radius and one cell: tiles see what lies just beyond their edges.
    config.borderSize = config.walkableRadius + 1;
    config.width = config.tileSize + 2 * config.borderSize;
    config.height = config.tileSize + 2 * config.borderSize;
    config.detailSampleDist = config.cs * DetailSampleCells;
    config.detailSampleMaxError = config.ch * DetailSampleHeights;

    Vec3 size = mesh->bounds.max - mesh->bounds.min;
    mesh->tiles.reserve(TileCount * TileCount);
    for (int x = 0; x < TileCount; ++x)
        for (int y = 0; y < TileCount; ++y)
        {
            Ref<NavTile> tile = Ref<NavTile>::Adopt(new NavTile);
            tile->owner = mesh;
            tile->tilex = x;
            tile->tiley = y;
            tile->box.min = Vec3(mesh->bounds.min.x + static_cast<float>(x) / TileCount * size.x, mesh->bounds.min.y,
                                 mesh->bounds.min.z + static_cast<float>(y) / TileCount * size.z);
            tile->box.max =
                Vec3(mesh->bounds.min.x + static_cast<float>(x + 1) / TileCount * size.x, mesh->bounds.max.y,
                     mesh->bounds.min.z + static_cast<float>(y + 1) / TileCount * size.z);
            tile->box.Update();
            mesh->tiles.push_back(tile);
        }

    mesh->detourmesh.reset(dtAllocNavMesh());
    if (mesh->detourmesh == nullptr) Debug::Error("Could not allocate navmesh.");
    dtNavMeshParams params{};
    ToFloats(mesh->bounds.min, params.orig);
    params.tileWidth = TileCells * CellSize;
    params.tileHeight = TileCells * CellSize;
    params.maxTiles = TileCount * TileCount;
    params.maxPolys = MaxPolygonsPerTile;
    dtStatus status = mesh->detourmesh->init(&params);
    if (dtStatusFailed(status))
    {
        // Printed lines of their own: the error that follows names the step.
        if (dtStatusDetail(status, DT_OUT_OF_MEMORY)) Debug::Failure("Out of memory.");
        if (dtStatusDetail(status, DT_INVALID_PARAM)) Debug::Failure("Invalid parameter.");
        Debug::Error("Could not init navmesh.");
    }

    mesh->query.reset(dtAllocNavMeshQuery());
    if (mesh->query == nullptr || dtStatusFailed(mesh->query->init(mesh->detourmesh.get(), QueryNodes)))
        Debug::Error("Could not init Detour navmesh query");

    mesh->crowd.reset(dtAllocCrowd());
    if (mesh->crowd == nullptr || !mesh->crowd->init(CrowdAgents, agentradius, mesh->detourmesh.get()))
        Debug::Error("Could not init Detour crowd");
    dtObstacleAvoidanceParams avoidance = *mesh->crowd->getObstacleAvoidanceParams(0);
    for (int preset = 0; preset < 4; ++preset)
    {
        avoidance.velBias = AvoidanceVelocityBias;
        avoidance.adaptiveDivs = AvoidancePresets[preset].divisions;
        avoidance.adaptiveRings = AvoidancePresets[preset].rings;
        avoidance.adaptiveDepth = AvoidancePresets[preset].depth;
        mesh->crowd->setObstacleAvoidanceParams(preset, &avoidance);
    }
    return made.Detach();
}

NavMesh::NavMesh(World* owner, float radius, float height, float climb)
    : world(owner),
      agentradius(radius),
      agentheight(height),
      agentclimb(climb),
      context(new rcContext(false)),
      config(new rcConfig{}),
      debugger(new NavMeshDebugger),
      workerlimit(CountCores())
{
}

void NavMesh::Register()
{
    WorldNavMesh::SetFactory([](World* world, float sizex, float sizey, float sizez, float centrex, float centrey,
                                float centrez, float radius, float height, float climb) -> WorldNavMesh* {
        return NavMesh::Create(world, sizex, sizey, sizez, centrex, centrey, centrez, radius, height, climb);
    });
}

NavMesh::~NavMesh()
{
    // No worker may outlive the tiles it builds.
    CollectAll(false);
    tiles.clear();
    while (Agent* agent = agents.Front())
    {
        agents.Erase(agent);
        agent->Detach();
    }
    while (NavPath* path = paths.Front())
    {
        paths.Erase(path);
        path->Detach();
    }
    context.reset();
    crowd.reset();
    detourmesh.reset();
    query.reset();
    world = nullptr;
    debugger.reset();
}

int NavMesh::CountCores()
{
    unsigned int cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

void NavMesh::SetWorkerLimit(int limit)
{
    workerlimit = limit < 1 ? 1 : limit > CountCores() ? CountCores() : limit;
}

NavTile* NavMesh::GetTile(int x, int y) const
{
    if (x < 0 || x >= TileCount || y < 0 || y >= TileCount) return nullptr;
    return tiles[x * TileCount + y];
}

NavTile* NavMesh::GetTile(int index) const
{
    if (index < 0 || index >= TileCount * TileCount) return nullptr;
    return tiles[index];
}

void NavMesh::UpdateCrowd(float step)
{
    crowd->update(step, nullptr);
    for (Agent* agent = agents.Front(); agent != nullptr; agent = decltype(agents)::Next(agent))
    {
        // An agent the full crowd had no slot for stays where it is.
        if (agent->crowdindex == -1) continue;
        const dtCrowdAgent* member = crowd->getAgent(agent->crowdindex);
        if (member != nullptr) agent->position = ToVec3(member->npos);
    }
}

std::unique_ptr<WorldAgent> NavMesh::CreateAgent(const Vec3& start)
{
    return std::make_unique<Agent>(this, start);
}

NavPath* NavMesh::FindPath(const Vec3& start, const Vec3& goal)
{
    dtQueryFilter filter;
    filter.setIncludeFlags(NavTile::WalkableFlags);
    const float extents[3] = {agentradius * SearchRadii, agentheight * SearchHeights, agentradius * SearchRadii};
    float from[3];
    float to[3];
    ToFloats(start, from);
    ToFloats(goal, to);
    float nearest[3];
    dtPolyRef startpolygon = 0;
    dtPolyRef goalpolygon = 0;
    if (dtStatusFailed(query->findNearestPoly(from, extents, &filter, &startpolygon, nearest)) || startpolygon == 0)
        return nullptr;
    if (dtStatusFailed(query->findNearestPoly(to, extents, &filter, &goalpolygon, nearest)) || goalpolygon == 0)
        return nullptr;

    dtPolyRef corridor[MaxPathPolygons];
    int corridorsize = 0;
    if (dtStatusFailed(
            query->findPath(startpolygon, goalpolygon, from, to, &filter, corridor, &corridorsize, MaxPathPolygons)))
        return nullptr;
    // A partial path ends short of the goal: there is no way there.
    if (corridorsize == 0 || corridor[corridorsize - 1] != goalpolygon) return nullptr;

    float corners[MaxPathPolygons * 3];
    unsigned char flags[MaxPathPolygons];
    dtPolyRef cornerpolygons[MaxPathPolygons];
    int cornercount = 0;
    if (dtStatusFailed(query->findStraightPath(from, to, corridor, corridorsize, corners, flags, cornerpolygons,
                                               &cornercount, MaxPathPolygons)) ||
        cornercount == 0)
        return nullptr;

    NavPath* path = new NavPath;
    paths.PushFront(path);
    path->owner = this;
    path->surface = Ref<Surface>::Adopt(Surface::Create());
    if (path->surface != nullptr) path->surface->primitivetype = Surface::Lines;
    for (int n = 0; n < cornercount; ++n)
    {
        const float* corner = &corners[n * 3];
        path->AddCorner(Vec3(corner[0], corner[1] + CornerRaise, corner[2]), n > 0 && n < cornercount - 1);
    }
    return path;
}

void NavMesh::ForEachDebugSurface(SurfaceVisitor visit, void* extra)
{
    for (Ref<NavTile>& tile : tiles)
    {
        if (tile == nullptr) continue;
        // Copied first: a visit may not change the list it walks.
        std::vector<Ref<Surface>> surfaces = tile->GetDebugger()->GetSurfaces();
        for (Ref<Surface>& surface : surfaces) visit(surface, extra);
    }
}
