/*
 * Hands out navigation meshes through one factory pointer shared by the whole program; until
 * SetFactory has stored a maker, Create returns null instead of a mesh.
 */
#include "scene/WorldNavMesh.h"

WorldNavMesh::Factory WorldNavMesh::factory = nullptr;

void WorldNavMesh::SetFactory(Factory made)
{
    factory = made;
}

WorldNavMesh* WorldNavMesh::Create(World* world, float sizex, float sizey, float sizez, float centrex, float centrey,
                                   float centrez, float agentradius, float agentheight, float agentclimb)
{
    if (factory == nullptr) return nullptr;
    return factory(world, sizex, sizey, sizez, centrex, centrey, centrez, agentradius, agentheight, agentclimb);
}
