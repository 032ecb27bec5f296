#pragma once
#include <string>

#include "files/Asset.h"
#include "math/AABB.h"
#include "math/Vec3.h"

class PickInfo;
class Surface;

// A collision shape: one or more parts in the shape's own space. Abstract:
// the physics driver's implementation holds the library's collisions. Made
// by the current physics driver's factories.
class Shape : public Asset
{
public:
    // Kinds.
    static constexpr int NoShape = 0;
    static constexpr int BoxShape = 1;
    static constexpr int CylinderShape = 2;
    static constexpr int ConeShape = 3;
    static constexpr int SphereShape = 4;
    static constexpr int ConvexHullShape = 5;
    static constexpr int PolyMeshShape = 6;
    static constexpr int ConvexDecompositionShape = 7;
    static constexpr int HeightfieldShape = 9;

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

    // A static triangle mesh of the surface's triangles (primitive type 1) made
    // by the current physics driver; null without one. One reference for the caller.
    static Shape* PolyMesh(Surface* surface);

    // The debug triangle surface, or null.
    virtual Surface* GetSurface() { return nullptr; }
    virtual void FinishParts() = 0;
    // Tests the segment p0-p1 (swept by radius) against the shape in its own
    // space; fills the position and normal of result on a hit.
    virtual bool Pick(const Vec3& p0, const Vec3& p1, PickInfo& result, const Vec3& radius, bool closest) = 0;
    // A new surface of the shape's triangles that the box selects (one
    // reference for the caller), or null: shapes without triangles have none.
    virtual Surface* Extract(const AABB&) { return nullptr; }

    int kind = NoShape;
    Vec3 position;   // primitives: offset in the shape's space
    Vec3 rotation;   // primitives: pitch, yaw, roll in degrees
    Vec3 size;       // primitives: width, height, depth
    AABB aabb;       // bounds of all parts in the shape's space
};
