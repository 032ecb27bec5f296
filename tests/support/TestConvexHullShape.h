#pragma once
#include <vector>

#include "support/TestPhysicsDriver.h"

// The test driver's convex-hull shape: the points it was made of (a surface's
// vertex positions) and their bounds, as a physics library's hull keeps them;
// it picks as the test primitives do (the sphere inside its box).
class TestConvexHullShape : public TestPhysicsShape
{
public:
    // The surface's vertex positions added to shape (a TestConvexHullShape, no
    // new reference) or to a new one; null when shape is of another kind.
    static Shape* Make(TestPhysicsDriver* driver, Surface* surface, Shape* shape);

    void AddConvexHullPart(const std::vector<Vec3>& points) override;

    std::vector<Vec3> points;
};
