// Navigation meshes over a field of 256 x 256 units (the tiles 16 to 23 of a
// world's grid on x and z, and their neighbours, which the field's edges
// reach) holding 4096 boxes of random sizes, heights and headings.
//
// Building: the engine's World::BuildNavMesh with 1, 2, 4 and all the
// machine's cores against a bare Recast and Detour build of the same
// triangles and tiles with the same settings on one thread, in the same run.
// Compare the times: the engine on one thread over the bare build is the
// cost of the engine (gathering through the octree, copies, threads, debug
// surfaces); the engine's times across cores are its speed-up. The CPU column
// is the whole process's, workers included: on a busy machine, where the
// wall clock of one worker waits for a core, the CPU times of the engine on
// one thread and of the bare build still compare the work.
//
// Paths: NavMesh::FindPath between random pairs of points against the bare
// findNearestPoly, findPath and findStraightPath on the same Detour mesh.
// Compare the items per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "core/Ref.h"
#include "navigation/NavGeom.h"
#include "navigation/NavMesh.h"
#include "physics/Shape.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "scene/Pivot.h"
#include "scene/World.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"
#include "support/TestSupport.h"

namespace {
const float FieldSize = 256;
const int BoxesPerSide = 64;
const int PairCount = 1024;
// The grid of the world's mesh: tiles of 32 units from -512.
const float GridOrigin = -512;
const float TileSize = 32;
const int FirstTile = 15;
const int LastTile = 24;

struct BoxPlacement
{
    float x, z, width, height, depth, yaw;
};

std::vector<BoxPlacement> Boxes()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> side(1, 2.5f);
    std::uniform_real_distribution<float> tall(0.3f, 2.5f);
    std::uniform_real_distribution<float> heading(0, 90);
    std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
    std::vector<BoxPlacement> boxes;
    float spacing = FieldSize / BoxesPerSide;
    for (int i = 0; i < BoxesPerSide; ++i)
        for (int j = 0; j < BoxesPerSide; ++j)
            boxes.push_back({(i + 0.5f) * spacing + jitter(random), (j + 0.5f) * spacing + jitter(random),
                             side(random), tall(random), side(random), heading(random)});
    return boxes;
}

// The world: a floor whose top is at y = 0 and the boxes on it, all in navigation mode.
struct Field
{
    Field()
    {
        world = World::Create();
        Place(FieldSize / 2, -0.5f, FieldSize / 2, FieldSize, 1, FieldSize, 0);
        for (const BoxPlacement& b : Boxes()) Place(b.x, b.height / 2, b.z, b.width, b.height, b.depth, b.yaw);
        mesh = static_cast<NavMesh*>(world->navmesh.Get());
    }
    ~Field()
    {
        world->Release();
        World::SetCurrent(nullptr);
    }
    void Place(float x, float y, float z, float width, float height, float depth, float yaw)
    {
        Pivot* pivot = Pivot::Create();
        Shape* shape = Shape::Box(0, 0, 0, 0, yaw, 0, width, height, depth);
        pivot->SetShape(shape);
        shape->Release();
        pivot->SetPosition(x, y, z);
        pivot->SetNavigationMode(true);
    }

    // The engine's assets as the working folder: the debug surfaces find their material as a game's do.
    ScopedWorkingFolder assets{std::string(ORVANTESK_SOURCE_DIR) + "/assets"};
    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<BulletPhysicsDriver> physics;
    World* world = nullptr;
    NavMesh* mesh = nullptr;
};

void EngineBuild(benchmark::State& state)
{
    Field field;
    int workers = state.range(0) > 0 ? static_cast<int>(state.range(0)) : NavMesh::CountCores();
    field.mesh->SetWorkerLimit(workers);
    state.counters["workers"] = field.mesh->GetWorkerLimit();
    for (auto _ : state) field.world->BuildNavMesh();
}
BENCHMARK(EngineBuild)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// --- The bare build: the same triangles, the same settings, one tile after another.

// Every triangle the field's entities give the engine's tiles, in world
// space: three corners of three floats each, taken once before the timing.
std::vector<float> FieldTriangles(Field& field)
{
    std::vector<float> triangles;
    for (int n = 0; n < field.world->CountEntities(); ++n)
    {
        Entity* entity = field.world->GetEntity(n);
        NavGeom geom = NavGeom::FromSurface(entity->GetShape()->GetSurface(), entity->GetMatrix(true));
        for (int t = 0; t < geom.CountTriangles(); ++t)
            for (int corner = 0; corner < 3; ++corner)
            {
                float p[3];
                geom.GetCorner(t, corner, p);
                triangles.insert(triangles.end(), p, p + 3);
            }
    }
    return triangles;
}

rcConfig BareConfig()
{
    rcConfig config{};
    config.cs = 0.25f;
    config.ch = 0.25f;
    config.walkableSlopeAngle = 45;
    config.walkableHeight = 8;
    config.walkableClimb = 2;
    config.walkableRadius = 2;
    config.maxEdgeLen = 12;  // World::BuildNavMesh's default, in cells
    config.maxSimplificationError = 1.3f;
    config.minRegionArea = 64;
    config.mergeRegionArea = 400;
    config.maxVertsPerPoly = 6;
    config.tileSize = 128;
    config.borderSize = 3;
    config.width = config.height = 134;
    config.detailSampleDist = 1.5f;
    config.detailSampleMaxError = 0.25f;
    return config;
}

// One tile: rasterize the triangles within reach, the pipeline, the Detour data; null when there is none.
unsigned char* BareTile(rcContext& context, const std::vector<float>& triangles, int tx, int ty, int& size)
{
    rcConfig config = BareConfig();
    float border = config.borderSize * config.cs;
    float tilemin[3] = {GridOrigin + tx * TileSize, -512, GridOrigin + ty * TileSize};
    float tilemax[3] = {tilemin[0] + TileSize, 512, tilemin[2] + TileSize};
    rcVcopy(config.bmin, tilemin);
    rcVcopy(config.bmax, tilemax);
    config.bmin[0] -= border;
    config.bmin[2] -= border;
    config.bmax[0] += border;
    config.bmax[2] += border;
    rcHeightfield* solid = rcAllocHeightfield();
    rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin, config.bmax, config.cs, config.ch);
    bool any = false;
    const float reach = 1;  // twice the agent radius
    for (size_t t = 0; t < triangles.size(); t += 9)
    {
        const float* a = &triangles[t];
        const float* b = a + 3;
        const float* c = a + 6;
        if (std::fmax(a[0], std::fmax(b[0], c[0])) + reach < tilemin[0] ||
            std::fmin(a[0], std::fmin(b[0], c[0])) - reach > tilemax[0] ||
            std::fmax(a[2], std::fmax(b[2], c[2])) + reach < tilemin[2] ||
            std::fmin(a[2], std::fmin(b[2], c[2])) - reach > tilemax[2])
            continue;
        any = true;
        float u[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
        float v[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
        float n[3];
        rcVcross(n, u, v);
        float length = std::sqrt(rcVdot(n, n));
        bool walkable = length > 0 && std::acos(n[1] / length) * 57.2957795f < 45;
        rcRasterizeTriangle(&context, a, c, b, walkable ? RC_WALKABLE_AREA : RC_NULL_AREA, *solid, 1);
    }
    unsigned char* data = nullptr;
    size = 0;
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* polys = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
    if (any)
    {
        rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
        rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);
        rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact);
        rcErodeWalkableArea(&context, config.walkableRadius, *compact);
        rcBuildDistanceField(&context, *compact);
        rcBuildRegions(&context, *compact, config.borderSize, config.minRegionArea, config.mergeRegionArea);
        rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours,
                        RC_CONTOUR_TESS_WALL_EDGES);
        if (contours->nconts > 0 && rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polys))
        {
            for (int p = 0; p < polys->npolys; ++p)
                if (polys->areas[p] == RC_WALKABLE_AREA) polys->flags[p] = 1;
            rcBuildPolyMeshDetail(&context, *polys, *compact, config.detailSampleDist, config.detailSampleMaxError,
                                  *detail);
            dtNavMeshCreateParams params{};
            params.verts = polys->verts;
            params.vertCount = polys->nverts;
            params.polys = polys->polys;
            params.polyFlags = polys->flags;
            params.polyAreas = polys->areas;
            params.polyCount = polys->npolys;
            params.nvp = polys->nvp;
            params.detailMeshes = detail->meshes;
            params.detailVerts = detail->verts;
            params.detailVertsCount = detail->nverts;
            params.detailTris = detail->tris;
            params.detailTriCount = detail->ntris;
            params.walkableHeight = 1.8f;
            params.walkableRadius = 0.5f;
            params.walkableClimb = 0.5f;
            params.tileX = tx;
            params.tileY = ty;
            rcVcopy(params.bmin, tilemin);
            rcVcopy(params.bmax, tilemax);
            params.cs = config.cs;
            params.ch = config.ch;
            params.buildBvTree = true;
            if (!dtCreateNavMeshData(&params, &data, &size)) data = nullptr;
        }
    }
    rcFreePolyMeshDetail(detail);
    rcFreePolyMesh(polys);
    rcFreeContourSet(contours);
    rcFreeCompactHeightfield(compact);
    rcFreeHeightField(solid);
    return data;
}

dtNavMesh* BareNavMesh()
{
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams params{};
    params.orig[0] = params.orig[1] = params.orig[2] = GridOrigin;
    params.tileWidth = params.tileHeight = TileSize;
    params.maxTiles = 1024;
    params.maxPolys = 640;
    mesh->init(&params);
    return mesh;
}

void BareBuild(benchmark::State& state)
{
    std::vector<float> triangles;
    {
        Field field;
        triangles = FieldTriangles(field);
    }
    rcContext context(false);
    int tiles = 0;
    for (auto _ : state)
    {
        dtNavMesh* mesh = BareNavMesh();
        tiles = 0;
        for (int x = FirstTile; x <= LastTile; ++x)
            for (int y = FirstTile; y <= LastTile; ++y)
            {
                int size = 0;
                unsigned char* data = BareTile(context, triangles, x, y, size);
                if (data == nullptr) continue;
                mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr);
                ++tiles;
            }
        dtFreeNavMesh(mesh);
    }
    state.counters["tiles"] = tiles;
}
BENCHMARK(BareBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// --- Paths.

std::vector<std::pair<Vec3, Vec3>> Pairs()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(4, FieldSize - 4);
    std::vector<std::pair<Vec3, Vec3>> pairs;
    for (int n = 0; n < PairCount; ++n)
        pairs.emplace_back(Vec3(across(random), 0, across(random)), Vec3(across(random), 0, across(random)));
    return pairs;
}

void EngineFindPath(benchmark::State& state)
{
    Field field;
    field.world->BuildNavMesh();
    std::vector<std::pair<Vec3, Vec3>> pairs = Pairs();
    int found = 0;
    for (auto _ : state)
        for (const auto& pair : pairs)
        {
            std::unique_ptr<NavPath> path(field.mesh->FindPath(pair.first, pair.second));
            found += path != nullptr;
        }
    state.SetItemsProcessed(state.iterations() * PairCount);
    state.counters["found share"] = found / static_cast<double>(state.iterations() * PairCount);
}
BENCHMARK(EngineFindPath)->Unit(benchmark::kMillisecond);

void BareFindPath(benchmark::State& state)
{
    Field field;
    field.world->BuildNavMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(field.mesh->GetDetourMesh(), 2048);
    dtQueryFilter filter;
    filter.setIncludeFlags(1);
    const float extents[3] = {0.5f * 2.01f, 1.8f * 2.01f, 0.5f * 2.01f};
    std::vector<std::pair<Vec3, Vec3>> pairs = Pairs();
    int found = 0;
    dtPolyRef corridor[256];
    float corners[256 * 3];
    unsigned char flags[256];
    dtPolyRef refs[256];
    for (auto _ : state)
        for (const auto& pair : pairs)
        {
            const float from[3] = {pair.first.x, pair.first.y, pair.first.z};
            const float to[3] = {pair.second.x, pair.second.y, pair.second.z};
            float nearest[3];
            dtPolyRef start = 0;
            dtPolyRef goal = 0;
            query->findNearestPoly(from, extents, &filter, &start, nearest);
            query->findNearestPoly(to, extents, &filter, &goal, nearest);
            if (start == 0 || goal == 0) continue;
            int count = 0;
            query->findPath(start, goal, from, to, &filter, corridor, &count, 256);
            if (count == 0 || corridor[count - 1] != goal) continue;
            int cornercount = 0;
            query->findStraightPath(from, to, corridor, count, corners, flags, refs, &cornercount, 256);
            found += cornercount > 0;
        }
    dtFreeNavMeshQuery(query);
    state.SetItemsProcessed(state.iterations() * PairCount);
    state.counters["found share"] = found / static_cast<double>(state.iterations() * PairCount);
}
BENCHMARK(BareFindPath)->Unit(benchmark::kMillisecond);
}
