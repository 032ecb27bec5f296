// A navigation tile's build: preparation, rasterization and the library's
// pipeline on the worker, the swap into the Detour mesh on the main thread.
#include "navigation/NavTile.h"

#include <cmath>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastDebugDraw.h>

#include "core/Debug.h"
#include "core/System.h"
#include "math/Math.h"
#include "navigation/NavMesh.h"
#include "navigation/NavMeshDebugger.h"

namespace {
// Triangles are rasterized when they come within this many agent radii of the tile on x and z.
const float RasterizeRadii = 2;
// Spans this close in height (cells) merge their area flags.
const int FlagMergeThreshold = 1;
}

NavTile::NavTile() : debugger(new NavMeshDebugger), context(new rcContext(false)), config(new rcConfig{})
{
}

NavTile::~NavTile()
{
    // The worker writes into this tile, so it must have ended before Reset frees the objects it
    // uses.
    if (thread != nullptr)
    {
        thread->Wait();
        thread = nullptr;
    }
    Reset();
}

int NavTile::GetIndex() const
{
    // Tiles of one column are adjacent: if TileCount were 8, tile (2, 3) would have the index 2 *
    // 8 + 3 = 19.
    return tilex * NavMesh::TileCount + tiley;
}

int NavTile::GetMaxEdgeLength() const
{
    return config->maxEdgeLen;
}

float NavTile::GetMaxEdgeError() const
{
    return config->maxSimplificationError;
}

void NavTile::Invalidate()
{
    // The flag keeps a tile from entering the list twice. NavMesh::Update clears it when it takes
    // the tile out, so a change during the build can queue the tile again.
    if (queued || owner == nullptr) return;
    queued = true;
    dirty = 1;
    owner->rebuildlist.push_back(this);
}

void NavTile::FreeBuild()
{
    solid.reset();
    compact.reset();
    contours.reset();
    polymesh.reset();
    detail.reset();
}

void NavTile::Reset()
{
    navdata.reset();
    datasize = 0;
    FreeBuild();
    geometry.clear();
    debugger->Clear();
}

void NavTile::DropData()
{
    navdata.reset();
    datasize = 0;
}

void NavTile::RemoveFromNavMesh()
{
    // The null pointers ask for no data back: it was added with DT_TILE_FREE_DATA, so Detour frees
    // it itself.
    if (tileref == 0) return;
    if (owner != nullptr) owner->GetDetourMesh()->removeTile(tileref, nullptr, nullptr);
    tileref = 0;
}

bool NavTile::Prepare()
{
    // Reset leaves tileref alone, so the old data keeps serving the Detour mesh until AddToNavMesh
    // swaps it.
    Reset();
    *config = owner->GetConfig();
    // The border cells see what lies just beyond the tile on x and z.
    float border = config->borderSize * config->cs;
    ToFloats(box.min, config->bmin);
    ToFloats(box.max, config->bmax);
    // With a border of 4 cells of 0.25 units, a tile from 0 to 32 is rasterized from -1 to 33.
    config->bmin[0] -= border;
    config->bmin[2] -= border;
    config->bmax[0] += border;
    config->bmax[2] += border;
    solid.reset(rcAllocHeightfield());
    if (solid == nullptr) return false;
    if (!rcCreateHeightfield(context.get(), *solid, config->width, config->height, config->bmin, config->bmax,
                             config->cs, config->ch))
    {
        solid.reset();
        return false;
    }
    // One missing here fails the build at its step.
    compact.reset(rcAllocCompactHeightfield());
    contours.reset(rcAllocContourSet());
    polymesh.reset(rcAllocPolyMesh());
    detail.reset(rcAllocPolyMeshDetail());
    return true;
}

void NavTile::SetContourSettings(int maxedgelength, float maxedgeerror)
{
    // Prepare overwrites the whole config with the owner's, so values set before it would be lost.
    config->maxEdgeLen = maxedgelength;
    config->maxSimplificationError = maxedgeerror;
}

unsigned char NavTile::TriangleArea(const float* a, const float* b, const float* c, float maxslope)
{
    // With b at the origin, c = (0, 0, 1) and a = (1, 0, 0), the normal comes out as (0, 1, 0): a
    // floor facing straight up.
    float u[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    float v[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    float normal[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    // A triangle without an area has no slope to walk on.
    if (!(length > 0)) return RC_NULL_AREA;
    // Rounding can push the quotient just past 1, where the arc cosine is undefined. A slope of 45
    // degrees gives about 0.707; a face looking down gives a negative value and so an angle above
    // 90. A slope of exactly maxslope is not walkable.
    float up = Math::Clamp(normal[1] / length, -1, 1);
    return Math::ACos(up) < maxslope ? WalkableArea : RC_NULL_AREA;
}

void NavTile::Rasterize(const NavGeom& geom)
{
    if (solid == nullptr) return;
    float margin = RasterizeRadii * owner->agentradius;
    const float low[3] = {box.min.x, box.min.y, box.min.z};
    const float high[3] = {box.max.x, box.max.y, box.max.z};
    for (int t = 0; t < geom.CountTriangles(); ++t)
    {
        float corners[3][3];
        for (int c = 0; c < 3; ++c) geom.GetCorner(t, c, corners[c]);
        bool reaches = true;
        for (int axis = 0; axis < 3 && reaches; ++axis)
        {
            // Height gets no margin. On x and z an agent radius of 0.4 gives 0.8, so a triangle
            // ending at x = -0.5 still reaches a tile that starts at 0: its highest becomes 0.3.
            // The test uses the triangle's bounding box, and touching counts.
            float reach = axis == 1 ? 0 : margin;
            float lowest = Math::Min(corners[0][axis], Math::Min(corners[1][axis], corners[2][axis])) - reach;
            float highest = Math::Max(corners[0][axis], Math::Max(corners[1][axis], corners[2][axis])) + reach;
            reaches = !(lowest > high[axis] || highest < low[axis]);
        }
        if (!reaches) continue;
        // The slope is taken from the corners in the engine's order; swapped as for Recast, the
        // normal would turn over and floors would count as ceilings. A steep triangle is still
        // rasterized, without a walkable area, so it acts as an obstacle.
        unsigned char area = TriangleArea(corners[0], corners[1], corners[2], owner->maxslope);
        // Recast winds the other way round.
        rcRasterizeTriangle(context.get(), corners[0], corners[2], corners[1], area, *solid, FlagMergeThreshold);
    }
}

bool NavTile::Build()
{
    if (solid == nullptr) return false;
    for (const NavGeom& geom : geometry) Rasterize(geom);
    rcContext* ctx = context.get();
    const rcConfig& cfg = *config;
    // The filters change the spans' area marks, so they must run before the compact heightfield
    // copies them. The first can make a low step walkable again; the other two then take away
    // ledges and spans without enough headroom.
    rcFilterLowHangingWalkableObstacles(ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(ctx, cfg.walkableHeight, *solid);
    if (compact == nullptr || !rcBuildCompactHeightfield(ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact))
        return false;
    // Shrinking the walkable area by the agent radius lets paths treat the agent as a point. It
    // comes before the distance field, which the regions are grown from, so both see the shrunken
    // area.
    if (!rcErodeWalkableArea(ctx, cfg.walkableRadius, *compact)) return false;
    if (!rcBuildDistanceField(ctx, *compact)) return false;
    if (!rcBuildRegions(ctx, *compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
    if (contours == nullptr || !rcBuildContours(ctx, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen,
                                                *contours, RC_CONTOUR_TESS_WALL_EDGES))
        return false;
    // A tile without walkable ground ends here with no data, and AddToNavMesh then removes the old
    // data without adding any.
    if (contours->nconts == 0) return false;
    if (polymesh == nullptr || !rcBuildPolyMesh(ctx, *contours, cfg.maxVertsPerPoly, *polymesh)) return false;
    // Recast leaves the flags at zero, and Detour's standard query filter passes over a polygon
    // without flags, so no path would cross it.
    for (int p = 0; p < polymesh->npolys; ++p)
        if (polymesh->areas[p] == WalkableArea) polymesh->flags[p] = WalkableFlags;
    if (detail == nullptr ||
        !rcBuildPolyMeshDetail(ctx, *polymesh, *compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
        return false;
    dtNavMeshCreateParams params;
    FillCreateParams(params);
    unsigned char* data = nullptr;
    int size = 0;
    // A refusal leaves the tile without data; the build itself went through.
    if (dtCreateNavMeshData(&params, &data, &size))
    {
        navdata.reset(data);
        datasize = size;
    }
    return true;
}

void NavTile::FillCreateParams(dtNavMeshCreateParams& params) const
{
    params = dtNavMeshCreateParams{};
    params.verts = polymesh->verts;
    params.vertCount = polymesh->nverts;
    params.polys = polymesh->polys;
    params.polyFlags = polymesh->flags;
    params.polyAreas = polymesh->areas;
    params.polyCount = polymesh->npolys;
    params.nvp = polymesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour takes the agent's sizes in world units, while the config's values of the same names
    // are in cells.
    params.walkableHeight = owner->agentheight;
    params.walkableRadius = owner->agentradius;
    params.walkableClimb = owner->agentclimb;
    params.tileX = tilex;
    params.tileY = tiley;
    params.tileLayer = 0;
    // These are the tile's own bounds, not the config's widened ones: Recast has already taken the
    // border off the polygon mesh, and its vertices count from the unwidened corner.
    ToFloats(box.min, params.bmin);
    ToFloats(box.max, params.bmax);
    params.cs = config->cs;
    params.ch = config->ch;
    params.buildBvTree = true;
}

bool NavTile::AddToNavMesh()
{
    System::CallHooks(System::NavTileUpdateHook);
    geometry.clear();
    // The old data must go first, as Detour refuses a second tile at the same position and layer.
    // This also runs when the build made nothing, so outdated ground does not linger.
    RemoveFromNavMesh();
    if (navdata == nullptr) return false;
    if (polymesh != nullptr)
    {
        debugger->Clear();
        // The drawing reads the polygon mesh, so it has to happen before FreeBuild. The packed
        // data no longer needs the Recast objects.
        duDebugDrawPolyMesh(debugger.get(), *polymesh);
    }
    FreeBuild();
    dtTileRef reference = 0;
    dtStatus status = owner->GetDetourMesh()->addTile(navdata.get(), datasize, DT_TILE_FREE_DATA, 0, &reference);
    // The tile keeps the data it could not hand over.
    if (dtStatusFailed(status)) Debug::Error("dtNavMesh::addTile failed");
    // Detour owns the block now; releasing the pointer instead of resetting it keeps the block
    // from being freed twice.
    navdata.release();
    datasize = 0;
    tileref = reference;
    return true;
}

int NavTile::GetDataSize()
{
    if (tileref == 0 || owner == nullptr) return 0;
    // The size comes from Detour because datasize drops to 0 at the handover; a reference Detour
    // no longer knows gives null.
    const dtMeshTile* tile = owner->GetDetourMesh()->getTileByRef(tileref);
    return tile != nullptr ? tile->dataSize : 0;
}

NavTile* NavTile::Copy()
{
    NavTile* copy = new NavTile;
    copy->owner = owner;
    copy->tilex = tilex;
    copy->tiley = tiley;
    copy->box = box;
    // The new debugger has drawn a random colour of its own, which this replaces. The copy's
    // tileref stays 0, so it has nothing in the Detour mesh.
    copy->debugger->SetColor(debugger->GetColor());
    return copy;
}
