#include "physics/Shape.h"

#include "physics/PhysicsDriver.h"

namespace {
Shape* MakePrimitive(int kind, float x, float y, float z, float pitch, float yaw, float roll, float width,
                     float height, float depth)
{
    PhysicsDriver* driver = PhysicsDriver::GetCurrent();
    if (driver == nullptr) return nullptr;
    return driver->CreatePrimitiveShape(kind, Vec3(x, y, z), Vec3(pitch, yaw, roll), Vec3(width, height, depth));
}
}

Shape* Shape::Box(float x, float y, float z, float pitch, float yaw, float roll, float width, float height,
                  float depth)
{
    return MakePrimitive(BoxShape, x, y, z, pitch, yaw, roll, width, height, depth);
}

Shape* Shape::Cylinder(float x, float y, float z, float pitch, float yaw, float roll, float width, float height,
                       float depth)
{
    return MakePrimitive(CylinderShape, x, y, z, pitch, yaw, roll, width, height, depth);
}

Shape* Shape::Cone(float x, float y, float z, float pitch, float yaw, float roll, float width, float height,
                   float depth)
{
    return MakePrimitive(ConeShape, x, y, z, pitch, yaw, roll, width, height, depth);
}

Shape* Shape::Sphere(float x, float y, float z, float pitch, float yaw, float roll, float width, float height,
                     float depth)
{
    return MakePrimitive(SphereShape, x, y, z, pitch, yaw, roll, width, height, depth);
}

Shape* Shape::PolyMesh(Surface* surface)
{
    PhysicsDriver* driver = PhysicsDriver::GetCurrent();
    if (driver == nullptr || surface == nullptr) return nullptr;
    return driver->CreatePolyMeshShape(surface, nullptr);
}
