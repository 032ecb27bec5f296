#pragma once
#include <vector>

#include "physics/bullet/BulletCollision.h"
#include "physics/bullet/BulletPart.h"

class btConvexHullComputer;

// A convex hull of points, computed by the library's hull computer with
// points closer than 0.01 welded into one. Fewer than four points, or points
// that enclose no volume, give no hull: the part is empty and takes part in
// nothing. The library's collision margin lies inside the hull, so the
// collision surface is the hull's own.
class BulletHull : public BulletPart
{
public:
    explicit BulletHull(std::vector<Vec3> points);

    int Kind() const override;
    // The hull of the points multiplied by scale, built anew (welding and volume rule included).
    std::unique_ptr<BulletCollision> MakeCollision(const Vec3& scale = Vec3(1, 1, 1)) const override;
    // The hull's faces: planar polygons of any number of corners.
    void ForEachPolygon(const PolygonFunction& polygon) const override;
    bool GetBounds(AABB& bounds) const override;

    // Whether the points gave no hull.
    bool Empty() const { return faces.empty(); }
    // The points the hull was made from, unscaled.
    const std::vector<Vec3>& GetPoints() const { return points; }
    // The library piece of the hull of points (mass per unit of volume included); false when they give none.
    static bool MakePiece(const std::vector<Vec3>& points, BulletPiece& piece);

private:
    // The piece of a solid hull (its vertices and mass): the hull shrunk by
    // the library's margin, or as it is when too thin to shrink.
    static void SolidPiece(const std::vector<Vec3>& vertices, const BulletMass& mass, btConvexHullComputer& computer,
                           BulletPiece& piece);

    std::vector<Vec3> points;             // as given
    std::vector<Vec3> vertices;           // of the hull at scale 1
    std::vector<std::vector<int>> faces;  // vertex numbers of each face, counter-clockwise seen from outside
    BulletMass mass;                      // of the hull at scale 1, per unit of mass
};
