#pragma once
#include <vector>

#include "core/LinkedList.h"
#include "core/Ref.h"
#include "graphics/Surface.h"
#include "math/Vec3.h"

class NavMesh;

// The result of a path query: the corners of the straight path from start to
// goal, each one unit above the mesh, and a line surface through them
// (vertices 2k and 2k + 1 are the ends of segment k). The caller of
// NavMesh::FindPath owns it; it leaves the mesh's list of paths when deleted.
class NavPath
{
public:
    NavPath() = default;
    virtual ~NavPath();
    NavPath(const NavPath&) = delete;
    NavPath& operator=(const NavPath&) = delete;

    // Appends a corner (already raised) to the points and the line surface;
    // an inner corner (neither start nor goal) ends one segment and starts the
    // next, so it enters the surface twice.
    void AddCorner(const Vec3& corner, bool inner);
    // Leaves the mesh's list (its destruction): the path stays, without an owner.
    void Detach();

    NavMesh* owner = nullptr;  // not owned; null once detached
    Ref<Surface> surface;      // lines; null without a graphics driver
    std::vector<Vec3> points;  // start first
    ListLink<NavPath> meshlink;  // in the owner's list of paths
};
