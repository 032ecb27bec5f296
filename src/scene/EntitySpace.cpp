/*
 * Converts points, vectors, normals, rotations, planes and boxes between the spaces of two
 * entities by handing their matrices to Transform. Most methods are one call, with Space choosing
 * the matrix for each side; the overloads taking loose floats pack them into a value first. Boxes
 * differ: unless exact bounds are asked for, they travel as a sphere, through global space, with
 * SphereToGlobal doing the source half.
 */
#include "scene/EntitySpace.h"

#include "math/Transform.h"
#include "scene/Entity.h"

namespace {
// The matrix is read as it stands: a position set while the entity's matrix is locked does not
// show here until the unlock.
const Mat4& Space(const Entity* entity)
{
    return entity != nullptr ? entity->mat : Transform::Identity();
}
}

Vec3 EntitySpace::Point(const Vec3& point, Entity* source, Entity* destination)
{
    return Transform::Point(point, Space(source), Space(destination));
}

Vec3 EntitySpace::Point(float x, float y, float z, Entity* source, Entity* destination)
{
    return Transform::Point(Vec3(x, y, z), Space(source), Space(destination));
}

Vec3 EntitySpace::Vector(const Vec3& vector, Entity* source, Entity* destination)
{
    return Transform::Vector(vector, Space(source), Space(destination));
}

Vec3 EntitySpace::Vector(float x, float y, float z, Entity* source, Entity* destination)
{
    return Transform::Vector(Vec3(x, y, z), Space(source), Space(destination));
}

Vec3 EntitySpace::Normal(const Vec3& normal, Entity* source, Entity* destination)
{
    return Transform::Normal(normal, Space(source), Space(destination));
}

Vec3 EntitySpace::Normal(float x, float y, float z, Entity* source, Entity* destination)
{
    return Transform::Normal(Vec3(x, y, z), Space(source), Space(destination));
}

Quat EntitySpace::Rotation(const Quat& rotation, Entity* source, Entity* destination)
{
    return Transform::Rotation(rotation, Space(source), Space(destination));
}

Vec3 EntitySpace::Rotation(const Vec3& angles, Entity* source, Entity* destination)
{
    return Transform::Rotation(angles, Space(source), Space(destination));
}

Vec3 EntitySpace::Rotation(float x, float y, float z, Entity* source, Entity* destination)
{
    return Transform::Rotation(Vec3(x, y, z), Space(source), Space(destination));
}

::Plane EntitySpace::Plane(const ::Plane& plane, Entity* source, Entity* destination)
{
    return Transform::Plane(plane, Space(source), Space(destination));
}

::Plane EntitySpace::Plane(float a, float b, float c, float d, Entity* source, Entity* destination)
{
    // Inside this class Plane names the method, so the type needs its leading colons.
    return Transform::Plane(::Plane(a, b, c, d), Space(source), Space(destination));
}

::AABB EntitySpace::AABB(const ::AABB& box, Entity* source, Entity* destination)
{
    ::AABB working(box.min, box.max);
    return AABB(working, source, destination, false);
}

::AABB EntitySpace::AABB(const ::AABB& box, Entity* source, Entity* destination, bool exact)
{
    if (exact) return Transform::AABB(box, Space(source), Space(destination));
    ::AABB working;
    // Copied field by field to keep the stored centre and size, which the steps below read.
    working.min = box.min;
    working.max = box.max;
    working.center = box.center;
    working.size = box.size;
    working.radius = box.radius;
    Vec3 halfsize = box.size * 0.5f;
    if (source != nullptr) SphereToGlobal(working, source);
    if (destination != nullptr)
    {
        // The centre is global by now, converted above or given so, hence the identity as its
        // source.
        Vec3 center = Transform::Point(working.center, Transform::Identity(), destination->mat);
        // Scaled by the destination's scale as the source side is (nothing converts into an entity this way).
        float r = (destination->mat.GetScale() * halfsize).Length();
        working.min = center - r;
        working.max = center + r;
        working.Update();
    }
    // A converted box was updated from its bounds already; the box as given may not be.
    if (source == nullptr && destination == nullptr) working.Update();
    // With both entities null the bounds come back as given, not grown to the sphere.
    return working;
}

// Reads only centre and size, so both must be current on entry; min and max are overwritten.
void EntitySpace::SphereToGlobal(::AABB& box, Entity* source)
{
    Vec3 halfsize = box.size * 0.5f;
    Vec3 center = Transform::Point(box.center, source->mat, Transform::Identity());
    // At scale 1 a box of size (2, 4, 4) has half size (1, 2, 2) and r = 3; centred at global (10,
    // 0, 0) it becomes (7, -3, -3) to (13, 3, 3).
    float r = (source->mat.GetScale() * halfsize).Length();
    box.min = center - r;
    box.max = center + r;
    box.Update();
}
