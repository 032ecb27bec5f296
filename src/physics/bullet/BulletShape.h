#pragma once
#include <memory>
#include <vector>

#include "core/Ref.h"
#include "math/Mat4.h"
#include "physics/Shape.h"
#include "physics/bullet/BulletPart.h"

class BulletCollision;
class Entity;

// A collision shape on Bullet: one library collision per part, in the
// shape's own space, beside what the part was made from. Bodies take an
// instance of a part (sharing its library shapes) or, at another scale, the
// part rebuilt by its own kind from its own data.
class BulletShape : public Shape
{
public:
    // Surfaces of the debug drawing.
    static constexpr int DebugTriangles = 0;
    static constexpr int DebugLines = 1;

    BulletShape();
    ~BulletShape() override;

    // No parts, kind 0, no debug surfaces.
    void Reset() override;
    // A shape of the same kind and driver without parts: collisions are not duplicated.
    Asset* Copy() override;
    // The bounds of all parts; the debug surfaces are made again when next asked for.
    void FinishParts() override;
    Surface* GetSurface() override { return GetDebugSurface(DebugTriangles); }
    // Part 0 only. A ray with a zero radius (the nearest hit, whatever closest
    // says; a ray that starts inside a convex part hits where it starts),
    // otherwise an ellipsoid of those radii swept along the segment, whose
    // hit without closest leaves result alone. A heightfield is picked
    // with the segment moved by half its resolution times its horizontal
    // scale along x and z, as its entity centres it.
    bool Pick(const Vec3& p0, const Vec3& p1, PickInfo& result, const Vec3& radius, bool closest) override;
    // False when either shape has no kind, or other is a polygon mesh; other's
    // part 0 sweeps with its convex pieces.
    bool PickShape(Shape* other, const Vec3& p0, const Vec3& p1, PickInfo& result, bool closest) override;
    // A polygon mesh's part 0: a surface of its whole vertex array (positions
    // only) and of the triangles whose bounds touch the box, in their order;
    // null when none does, or for other kinds.
    Surface* Extract(const AABB& box) override;
    // Part 0's samples when it is a heightfield.
    unsigned short* GetElevations() override;
    // Kind 5 with a hull part (an empty one when the points give no hull).
    void AddConvexHullPart(const std::vector<Vec3>& points) override;
    // Kind 6 with a mesh part; polygoncount grows by its triangles.
    void AddPolyMeshPart(const std::vector<Vec3>& vertices, const std::vector<int>& indices) override;

    // Appends a part made from source, its library collision built at scale 1.
    void AddPart(std::unique_ptr<BulletPart> source);
    int CountParts() const { return static_cast<int>(parts.size()); }
    // What part index was made from, or null for an index out of range.
    const BulletPart* GetPart(int index) const;
    // The bounds of all parts into aabb; without any only the derived values are recomputed.
    void UpdateAABB();
    // A new collision of one part for a body at this scale: an instance of the
    // part when every component is within 0.01 of 1 (and for heightfields),
    // else the part rebuilt at the scale by its own kind. Null for an index out of range.
    std::unique_ptr<BulletCollision> GetScaledCollision(const Vec3& scale, int part) const;
    // DebugTriangles (the parts' faces as triangle fans) or DebugLines (their
    // outlines), made on the first request while a graphics driver is current;
    // null without one, and for heightfields. Not a new reference.
    Surface* GetDebugSurface(int index);

    // The triangles of a triangle surface, each corner moved from the space
    // of matrix from into the space of matrix to, added to part 0's polygon
    // mesh (made when the shape has no part yet; other parts take nothing).
    void AddSurfaceTriangles(Surface* surface, const Mat4& from, const Mat4& to);
    // The same for every model surface of the entity's hierarchy, into the
    // space of root (null: the entity itself).
    void AddEntityTriangles(Entity* entity, Entity* root = nullptr);

    // The centre of a heightfield's grid in its shape's space (picks and the
    // terrain's body are centred on it), or zero for other kinds.
    Vec3 PickCentre() const;

    int polygoncount = 0;  // triangles added to the polygon-mesh parts

private:
    struct Part
    {
        std::unique_ptr<BulletPart> source;
        std::unique_ptr<BulletCollision> collision;  // at scale 1
    };

    void BuildDebugSurfaces();
    // Each triangle of the surface (positions moved as AddSurfaceTriangles
    // says) appended to vertices and indices.
    static void GatherTriangles(Surface* surface, const Mat4& from, const Mat4& to, std::vector<Vec3>& vertices,
                                std::vector<int>& indices);
    void GatherEntityTriangles(Entity* entity, const Mat4& to, std::vector<Vec3>& vertices, std::vector<int>& indices);
    // Part 0 becomes a polygon mesh of its triangles and these.
    void ExtendMesh(const std::vector<Vec3>& vertices, const std::vector<int>& indices);

    std::vector<Part> parts;
    Ref<Surface> debugsurfaces[2];
    bool debugsurfacesmade = false;  // since the parts last changed
};
