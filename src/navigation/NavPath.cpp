/*
 * Fills a path's points and line surface corner by corner and unlinks the path from its mesh on
 * deletion, unless Detach came first.
 */
#include "navigation/NavPath.h"

#include "navigation/NavMesh.h"

NavPath::~NavPath()
{
    surface = nullptr;
    if (owner != nullptr) owner->paths.Erase(this);
}

void NavPath::AddCorner(const Vec3& corner, bool inner)
{
    points.push_back(corner);
    if (surface == nullptr) return;
    surface->AddVertex(corner.x, corner.y, corner.z);
    if (inner) surface->AddVertex(corner.x, corner.y, corner.z);
}

void NavPath::Detach()
{
    owner = nullptr;
}
