#pragma once
#include <vector>

#include "support/TestPhysicsDriver.h"

// The test driver's polygon-mesh shape: a copy of a surface's triangles that
// picks segments (swept by a radius) against them in closed form and extracts
// the ones a box touches, as a physics library's triangle mesh would.
class TestPolyMeshShape : public TestPhysicsShape
{
public:
    // The surface's triangles added to shape (a TestPolyMeshShape, no new
    // reference) or to a new one; null when shape is of another kind.
    static Shape* Make(TestPhysicsDriver* driver, Surface* surface, Shape* shape);

    // The nearest hit to p0 when closest, else the first triangle hit; fills
    // position, normal and the triangle's number. The radius is its largest component.
    bool Pick(const Vec3& p0, const Vec3& p1, PickInfo& result, const Vec3& radius, bool closest) override;
    // A new surface of the current graphics driver holding the triangles whose
    // bounds touch the box (three vertices each), or null when none does.
    Surface* Extract(const AABB& box) override;

    int CountTriangles() const { return static_cast<int>(corners.size() / 9); }

    std::vector<float> corners;  // nine floats per triangle
};
