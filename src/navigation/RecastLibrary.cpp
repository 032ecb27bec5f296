/*
 * Gives RecastPtr its deleters: the pointer's type selects the overload, and so the Recast or
 * Detour function that frees it.
 */
#include "navigation/RecastLibrary.h"

#include <DetourAlloc.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

void RecastFree::operator()(rcConfig* config) const
{
    // Recast has no free function for its config, so plain delete pairs with new; it needs the
    // complete type from Recast.h.
    delete config;
}

void RecastFree::operator()(rcContext* context) const
{
    delete context;
}

void RecastFree::operator()(rcHeightfield* heightfield) const
{
    rcFreeHeightField(heightfield);
}

void RecastFree::operator()(rcCompactHeightfield* heightfield) const
{
    rcFreeCompactHeightfield(heightfield);
}

void RecastFree::operator()(rcContourSet* contours) const
{
    rcFreeContourSet(contours);
}

void RecastFree::operator()(rcPolyMesh* mesh) const
{
    rcFreePolyMesh(mesh);
}

void RecastFree::operator()(rcPolyMeshDetail* mesh) const
{
    rcFreePolyMeshDetail(mesh);
}

void RecastFree::operator()(dtNavMesh* mesh) const
{
    dtFreeNavMesh(mesh);
}

void RecastFree::operator()(dtNavMeshQuery* query) const
{
    dtFreeNavMeshQuery(query);
}

void RecastFree::operator()(dtCrowd* crowd) const
{
    dtFreeCrowd(crowd);
}

void RecastFree::operator()(unsigned char* data) const
{
    // Data a mesh took with DT_TILE_FREE_DATA is the mesh's to free: its owner must release the
    // pointer, or it is freed twice.
    dtFree(data);
}
