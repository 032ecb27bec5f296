#pragma once
#include <string>
#include <vector>

#include "files/Asset.h"
#include "math/AABB.h"
#include "math/Vec3.h"

class PickInfo;
class Stream;
class Surface;

// A collision shape: one or more parts in the shape's own space. Abstract:
// the physics driver's implementation holds the library's collisions. Made
// by the current physics driver's factories, or read from a shape file and
// shared through the driver's asset cache.
class Shape : public Asset
{
public:
    // Kinds. A shape has the kind of the part added last.
    static constexpr int NoShape = 0;
    static constexpr int BoxShape = 1;
    static constexpr int CylinderShape = 2;
    static constexpr int ConeShape = 3;
    static constexpr int SphereShape = 4;
    static constexpr int ConvexHullShape = 5;
    static constexpr int PolyMeshShape = 6;
    static constexpr int ConvexDecompositionShape = 7;
    static constexpr int HeightfieldShape = 9;

    // Prints "Deleting shape" with the path when the shape was loaded.
    ~Shape() override;

    std::string GetClassName() const override { return "Shape"; }

    // Primitives of the current physics driver (null without one), one reference for the caller.
    static Shape* Box(float x = 0, float y = 0, float z = 0, float pitch = 0, float yaw = 0, float roll = 0,
                      float width = 1, float height = 1, float depth = 1);
    static Shape* Cylinder(float x = 0, float y = 0, float z = 0, float pitch = 0, float yaw = 0, float roll = 0,
                           float width = 1, float height = 1, float depth = 1);
    static Shape* Cone(float x = 0, float y = 0, float z = 0, float pitch = 0, float yaw = 0, float roll = 0,
                       float width = 1, float height = 1, float depth = 1);
    static Shape* Sphere(float x = 0, float y = 0, float z = 0, float pitch = 0, float yaw = 0, float roll = 0,
                         float width = 1, float height = 1, float depth = 1);

    // Shapes made of a surface by the current physics driver, one reference
    // for the caller; null without a driver or a surface.
    // The convex hull of all the surface's vertex positions.
    static Shape* ConvexHull(Surface* surface);
    // A static triangle mesh of the surface's triangles (primitive type 1).
    static Shape* PolyMesh(Surface* surface);
    // The surface's closed mesh split into convex pieces.
    static Shape* ConvexDecomposition(Surface* surface);

    // The shape of a shape file through the current driver's cache (one
    // reference for the caller), or null with an error line. The loading line
    // is printed on every cache miss, LoadQuiet or not; with CreateNew a file
    // that cannot be read gives an empty shape, cached like a loaded one.
    static Shape* Load(const std::string& path, int flags = 0);

    // Reads the shape file at the path; the flags are not used.
    bool Reload(int flags) override;
    // Kind 0; the implementation empties its parts first.
    void Reset() override;

    // The debug triangle surface (the parts' faces), or null.
    virtual Surface* GetSurface() { return nullptr; }
    // Brings bounds and debug surfaces up to date after parts were added.
    virtual void FinishParts() = 0;
    // Tests the segment p0-p1 (swept by an ellipsoid of these radii) against
    // part 0 in the shape's space; fills the position and normal of result on
    // a hit (a sweep only when closest).
    virtual bool Pick(const Vec3& p0, const Vec3& p1, PickInfo& result, const Vec3& radius, bool closest) = 0;
    // Sweeps part 0 of other along p0-p1 against part 0 of this shape; fills
    // result's position and normal only when closest.
    virtual bool PickShape(Shape*, const Vec3&, const Vec3&, PickInfo&, bool) { return false; }
    // A new surface of the shape's triangles that the box selects (one
    // reference for the caller), or null: shapes without triangles have none.
    virtual Surface* Extract(const AABB&) { return nullptr; }
    // A heightfield's samples, which the caller may change in place (they
    // reach collision at once); null for other shapes.
    virtual unsigned short* GetElevations() { return nullptr; }
    // A convex-hull part of the points, and a polygon-mesh part of the
    // vertices and the triangles (three vertex numbers each, below the vertex
    // count), as the shape file and the driver's factories add them.
    virtual void AddConvexHullPart(const std::vector<Vec3>& points) = 0;
    virtual void AddPolyMeshPart(const std::vector<Vec3>& vertices, const std::vector<int>& indices) = 0;

    // The shape file reader: its parts into this empty shape, then
    // FinishParts. The bytes come from outside: a damaged file is refused
    // with an error line and false, and no part is added.
    bool ReadShapeFile(Stream* stream);

    int kind = NoShape;
    Vec3 position;   // primitives: offset in the shape's space
    Vec3 rotation;   // primitives: pitch, yaw, roll in degrees
    Vec3 size;       // primitives: width, height, depth
    AABB aabb;       // bounds of all parts in the shape's space
};
