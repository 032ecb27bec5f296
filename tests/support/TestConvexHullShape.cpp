/*
 * Builds or extends a hull from a surface's vertex positions: Make finds or creates the shape,
 * then AddConvexHullPart appends the points and widens the box that the inherited Pick tests
 * against.
 */
#include "support/TestConvexHullShape.h"

#include "graphics/Surface.h"
#include "math/Math.h"

Shape* TestConvexHullShape::Make(TestPhysicsDriver* driver, Surface* surface, Shape* shape)
{
    TestConvexHullShape* hull = nullptr;
    if (shape == nullptr)
    {
        hull = new TestConvexHullShape;
        hull->owner = driver;
        hull->driver = driver;
    }
    else
    {
        hull = dynamic_cast<TestConvexHullShape*>(shape);
        if (hull == nullptr) return nullptr;
    }
    std::vector<Vec3> positions;
    if (surface != nullptr)
        for (int v = 0; v < surface->CountVertices(); ++v) positions.push_back(surface->GetVertexPosition(v));
    hull->AddConvexHullPart(positions);
    return hull;
}

void TestConvexHullShape::AddConvexHullPart(const std::vector<Vec3>& part)
{
    kind = ConvexHullShape;
    for (const Vec3& p : part)
    {
        // Emptiness is tested before push_back, so the hull's first point seeds both corners and
        // points of later parts only widen them.
        aabb.min = points.empty() ? p : Math::Min(aabb.min, p);
        aabb.max = points.empty() ? p : Math::Max(aabb.max, p);
        points.push_back(p);
    }
    aabb.Update();
}
