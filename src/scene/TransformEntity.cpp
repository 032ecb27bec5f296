// The entity forms of Transform: an entity's space is its global matrix, a null entity global space.
#include "math/Math.h"
#include "math/Transform.h"
#include "scene/Entity.h"

namespace {
const Mat4& Space(const Entity* entity)
{
    // This is a reference to the entity's own matrix, not a copy, so it holds only while the
    // entity lives.
    return entity != nullptr ? entity->mat : Transform::Identity();
}
}

Vec3 Transform::Point(const Vec3& point, Entity* source, Entity* destination)
{
    // Space turns both entities into matrices, so overload resolution picks the matrix form
    // instead of calling this one again.
    return Point(point, Space(source), Space(destination));
}

Vec3 Transform::Point(float x, float y, float z, Entity* source, Entity* destination)
{
    return Point(Vec3(x, y, z), Space(source), Space(destination));
}

Vec3 Transform::Vector(const Vec3& vector, Entity* source, Entity* destination)
{
    return Vector(vector, Space(source), Space(destination));
}

Vec3 Transform::Vector(float x, float y, float z, Entity* source, Entity* destination)
{
    return Vector(Vec3(x, y, z), Space(source), Space(destination));
}

Vec3 Transform::Normal(const Vec3& normal, Entity* source, Entity* destination)
{
    return Normal(normal, Space(source), Space(destination));
}

Vec3 Transform::Normal(float x, float y, float z, Entity* source, Entity* destination)
{
    return Normal(Vec3(x, y, z), Space(source), Space(destination));
}

Quat Transform::Rotation(const Quat& rotation, Entity* source, Entity* destination)
{
    return Rotation(rotation, Space(source), Space(destination));
}

Vec3 Transform::Rotation(const Vec3& angles, Entity* source, Entity* destination)
{
    return Rotation(angles, Space(source), Space(destination));
}

Vec3 Transform::Rotation(float x, float y, float z, Entity* source, Entity* destination)
{
    return Rotation(Vec3(x, y, z), Space(source), Space(destination));
}

::Plane Transform::Plane(const ::Plane& plane, Entity* source, Entity* destination)
{
    return Plane(plane, Space(source), Space(destination));
}

::Plane Transform::Plane(float a, float b, float c, float d, Entity* source, Entity* destination)
{
    // Inside Transform the bare name Plane finds the member function, so the type needs its
    // leading colons.
    return Plane(::Plane(a, b, c, d), Space(source), Space(destination));
}

::AABB Transform::AABB(const ::AABB& box, Entity* source, Entity* destination)
{
    ::AABB working(box.min, box.max);
    // Passing false selects the looser sphere-based box below; only the caller's min and max have
    // a say in it.
    return AABB(working, source, destination, false);
}

::AABB Transform::AABB(const ::AABB& box, Entity* source, Entity* destination, bool exact)
{
    if (exact) return AABB(box, Space(source), Space(destination));
    ::AABB working;
    working.min = box.min;
    working.max = box.max;
    working.center = box.center;
    working.size = box.size;
    working.radius = box.radius;
    // Half the diagonal as a vector, in the box's own units before any scaling.
    Vec3 halfsize = box.size * 0.5f;
    if (source != nullptr)
    {
        Vec3 center = Point(working.center, source->mat, Identity());
        // The scaled half diagonal becomes a sphere's radius, so the new box encloses the old one
        // however the entity is turned. A box of size (2, 2, 2) at scale 1 has half size (1, 1, 1)
        // and r of about 1.73, which gives sides of about 3.46.
        float r = (source->mat.GetScale() * halfsize).Length();
        working.min = center - r;
        working.max = center + r;
        // The destination step starts from working.center, so it must match the new min and max by
        // then.
        working.Update();
    }
    if (destination != nullptr)
    {
        // The center is in global space here, either moved there by the source step or given so
        // with a null source.
        Vec3 center = Point(working.center, Identity(), destination->mat);
        // Scaled by the destination's scale as the source side is (nothing converts into an entity this way).
        float r = (destination->mat.GetScale() * halfsize).Length();
        working.min = center - r;
        working.max = center + r;
        working.Update();
    }
    // With both entities null neither step ran: min and max come back as given, and the derived
    // fields are brought into line with them.
    working.Update();
    return working;
}
