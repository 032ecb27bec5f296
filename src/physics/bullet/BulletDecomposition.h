#pragma once
#include <vector>

#include "physics/bullet/BulletHull.h"
#include "physics/bullet/BulletTriangleMesh.h"

// A closed triangle mesh split into convex hulls by the library's
// hierarchical approximate convex decomposition (HACD): at most 32 hulls of
// at most 100 vertices each, together one part of a shape.
class BulletDecomposition : public BulletPart
{
public:
    // Vertices at the same position are joined first, so that the triangles
    // of a mesh with split vertices still meet. No triangles, or coordinates
    // that are not numbers, give no hulls.
    explicit BulletDecomposition(const BulletTriangleMesh::Arrays& mesh);

    int Kind() const override;
    // Every hull rebuilt from its points at the scale, as one collision.
    std::unique_ptr<BulletCollision> MakeCollision(const Vec3& scale = Vec3(1, 1, 1)) const override;
    void ForEachPolygon(const PolygonFunction& polygon) const override;
    bool GetBounds(AABB& bounds) const override;

    const std::vector<BulletHull>& GetHulls() const { return hulls; }

private:
    std::vector<BulletHull> hulls;  // the hulls the library made (none of them empty)
};
