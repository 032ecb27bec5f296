#pragma once
#include <memory>

#include "math/Vec3.h"

// What the navigation classes share of Recast and Detour: the library's
// objects named without their headers, owning pointers that free them with
// the library's own functions, and the conversions between the engine's
// vectors and the library's float triples. Only navigation/ includes this.

struct rcConfig;
struct rcHeightfield;
struct rcCompactHeightfield;
struct rcContourSet;
struct rcPolyMesh;
struct rcPolyMeshDetail;
class rcContext;
class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;

// Frees each library object the way the library made it.
struct RecastFree
{
    void operator()(rcConfig* config) const;
    void operator()(rcContext* context) const;
    void operator()(rcHeightfield* heightfield) const;
    void operator()(rcCompactHeightfield* heightfield) const;
    void operator()(rcContourSet* contours) const;
    void operator()(rcPolyMesh* mesh) const;
    void operator()(rcPolyMeshDetail* mesh) const;
    void operator()(dtNavMesh* mesh) const;
    void operator()(dtNavMeshQuery* query) const;
    void operator()(dtCrowd* crowd) const;
    // Tile data of the library's allocator (dtAlloc), as Detour frees it.
    void operator()(unsigned char* data) const;
};

template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

inline void ToFloats(const Vec3& v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

inline Vec3 ToVec3(const float* f)
{
    return Vec3(f[0], f[1], f[2]);
}
