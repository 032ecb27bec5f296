/*
 * Makes the physics objects of the tests and answers picks by plain arithmetic. The driver's
 * Create methods link each object back to the driver, and shapes use that link to count their
 * picks in it. A primitive's box is set at creation, and Pick derives its sphere from that box
 * alone, so the stored rotation has no effect on a hit.
 */
#include "support/TestPhysicsDriver.h"

#include <cmath>

#include "math/PickInfo.h"
#include "support/TestConvexHullShape.h"
#include "support/TestPolyMeshShape.h"

TestPhysicsDriver::TestPhysicsDriver()
{
    // Adopt takes over the reference that new made. The box spans -0.5 to 0.5 on each axis, a
    // sphere of radius 0.5.
    picksphere = Ref<Shape>::Adopt(CreatePrimitiveShape(Shape::SphereShape, Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(1, 1, 1)));
}

Simulation* TestPhysicsDriver::CreateSimulation()
{
    TestPhysicsSimulation* simulation = new TestPhysicsSimulation;
    simulation->driver = Ref<PhysicsDriver>(this);
    return simulation;
}

Shape* TestPhysicsDriver::CreateShape()
{
    TestPhysicsShape* shape = new TestPhysicsShape;
    shape->owner = this;
    shape->driver = this;
    return shape;
}

Shape* TestPhysicsDriver::CreateConvexHullShape(Surface* surface, Shape* shape)
{
    return TestConvexHullShape::Make(this, surface, shape);
}

Shape* TestPhysicsDriver::CreatePolyMeshShape(Surface* surface, Shape* shape)
{
    return TestPolyMeshShape::Make(this, surface, shape);
}

Body* TestPhysicsDriver::CreateBody()
{
    TestPhysicsBody* body = new TestPhysicsBody;
    body->driver = this;
    ++bodiesmade;
    return body;
}

Shape* TestPhysicsDriver::CreatePrimitiveShape(int kind, const Vec3& position, const Vec3& rotation,
                                               const Vec3& size)
{
    TestPhysicsShape* shape = new TestPhysicsShape;
    shape->owner = this;
    shape->driver = this;
    shape->kind = kind;
    shape->position = position;
    shape->rotation = rotation;
    shape->size = size;
    shape->aabb.min = position - size / 2;
    shape->aabb.max = position + size / 2;
    shape->aabb.Update();
    return shape;
}

bool TestPhysicsShape::Pick(const Vec3& p0, const Vec3& p1, PickInfo& result, const Vec3&, bool)
{
    if (owner != nullptr) ++owner->shapepicks;
    // The sphere of the box's smallest half size around its centre.
    Vec3 center = aabb.center;
    double r = std::fmin(aabb.size.x, std::fmin(aabb.size.y, aabb.size.z)) / 2.0;
    Vec3 a = p0 - center;
    Vec3 d = p1 - p0;
    double dd = d.Dot(d);
    double ad = a.Dot(d);
    double aa = a.Dot(a);
    double t = 0;
    // A segment that starts inside the sphere keeps t = 0 and hits at p0 itself.
    if (aa > r * r)
    {
        // A segment without length, outside the sphere, would divide by zero below.
        if (dd == 0) return false;
        double discriminant = ad * ad - dd * (aa - r * r);
        if (discriminant < 0) return false;
        t = (-ad - std::sqrt(discriminant)) / dd;
        if (t < 0 || t > 1) return false;
    }
    Vec3 hit = p0 + d * static_cast<float>(t);
    result.position = hit;
    result.normal = (hit - center).Normalize();
    return true;
}

void TestPhysicsBody::SetShape(Shape* newshape, const Mat4&)
{
    shape = newshape;
}

void TestPhysicsBody::SetMatrix(const Mat4& m, const Quat& q)
{
    ++matrixupdates;
    // Previous and current pose are set alike, so no motion is left between them.
    prevmatrix = Mat4(m.i, m.j, m.k, m.t);
    matrix = Mat4(m.i, m.j, m.k, m.t);
    prevrotation = Quat(q.x, q.y, q.z, q.w);
    rotation = Quat(q.x, q.y, q.z, q.w);
}
