#include "physics/Shape.h"

#include "physics/PhysicsDriver.h"

Shape* Shape::Box(float x, float y, float z, float pitch, float yaw, float roll, float width, float height,
                  float depth)
{
    PhysicsDriver* driver = PhysicsDriver::GetCurrent();
    if (driver == nullptr) return nullptr;
    return driver->CreateBoxShape(x, y, z, pitch, yaw, roll, width, height, depth);
}

Shape* Shape::Cylinder(float x, float y, float z, float pitch, float yaw, float roll, float width, float height,
                       float depth)
{
    PhysicsDriver* driver = PhysicsDriver::GetCurrent();
    if (driver == nullptr) return nullptr;
    return driver->CreateCylinderShape(x, y, z, pitch, yaw, roll, width, height, depth);
}

Shape* Shape::Cone(float x, float y, float z, float pitch, float yaw, float roll, float width, float height,
                   float depth)
{
    PhysicsDriver* driver = PhysicsDriver::GetCurrent();
    if (driver == nullptr) return nullptr;
    return driver->CreateConeShape(x, y, z, pitch, yaw, roll, width, height, depth);
}

Shape* Shape::Sphere(float x, float y, float z, float pitch, float yaw, float roll, float width, float height,
                     float depth)
{
    PhysicsDriver* driver = PhysicsDriver::GetCurrent();
    if (driver == nullptr) return nullptr;
    return driver->CreateSphereShape(x, y, z, pitch, yaw, roll, width, height, depth);
}
