#pragma once
#include "core/Object.h"

class AABB;
class Surface;
class World;

// The navigation mesh of a world as the world and its physics step use it.
// The mesh itself (navigation/NavMesh.h) sits above the scene, since it
// gathers the entities' geometry: the program registers its maker
// (app/Defaults.cpp), and without one a world has no mesh.
class WorldNavMesh : public Object
{
public:
    // Makes a mesh covering a cube around a centre for agents of the given
    // radius, height and climb (world units), one reference for the caller.
    using Factory = WorldNavMesh* (*)(World* world, float sizex, float sizey, float sizez, float centrex,
                                      float centrey, float centrez, float agentradius, float agentheight,
                                      float agentclimb);

    // Null registers none.
    static void SetFactory(Factory factory);
    // A mesh of the registered maker, or null when none is registered.
    static WorldNavMesh* Create(World* world, float sizex, float sizey, float sizez, float centrex, float centrey,
                                float centrez, float agentradius, float agentheight, float agentclimb);

    // Empties every tile; builds under way are waited for first.
    virtual void Clear() = 0;
    // Builds every tile as a single-tile build with these contour settings
    // (maxedgelength truncated to cells) would, and waits for all of them.
    virtual bool BuildTiles(float maxedgelength, float maxedgeerror) = 0;
    // Starts at most one queued tile rebuild and swaps in at most one finished
    // one, never waiting; true when it did either.
    virtual bool Update() = 0;
    // Advances the agents' crowd by step seconds.
    virtual void UpdateCrowd(float step) = 0;
    // Queues every tile near the box for a rebuild.
    virtual void Invalidate(const AABB& box) = 0;
    // Queues one tile by its index (the numbers entities record in their
    // navigationtiles); other numbers are ignored.
    virtual void InvalidateTile(int index) = 0;
    // True while a tile build is under way (started and not yet swapped in).
    virtual bool IsBuilding() = 0;
    // Calls visit(surface, extra) for every debug surface of every tile, tile
    // by tile in grid order; a mesh without tiles calls nothing.
    using SurfaceVisitor = void (*)(Surface* surface, void* extra);
    virtual void ForEachDebugSurface(SurfaceVisitor visit, void* extra) = 0;

private:
    static Factory factory;
};
