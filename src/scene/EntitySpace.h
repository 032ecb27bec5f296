#pragma once
#include "math/AABB.h"
#include "math/Plane.h"
#include "math/Quat.h"
#include "math/Vec3.h"

class Entity;

// The conversions of Transform with the spaces given as two entities: an
// entity's space is its global matrix, a null entity global space. The script
// API offers them as Transform's own (Transform:Point(v, entity, nil)).
class EntitySpace
{
public:
    static Vec3 Point(const Vec3& point, Entity* source, Entity* destination);
    static Vec3 Point(float x, float y, float z, Entity* source, Entity* destination);
    static Vec3 Vector(const Vec3& vector, Entity* source, Entity* destination);
    static Vec3 Vector(float x, float y, float z, Entity* source, Entity* destination);
    static Vec3 Normal(const Vec3& normal, Entity* source, Entity* destination);
    static Vec3 Normal(float x, float y, float z, Entity* source, Entity* destination);
    static Quat Rotation(const Quat& rotation, Entity* source, Entity* destination);
    static Vec3 Rotation(const Vec3& angles, Entity* source, Entity* destination);
    static Vec3 Rotation(float x, float y, float z, Entity* source, Entity* destination);
    static ::Plane Plane(const ::Plane& plane, Entity* source, Entity* destination);
    static ::Plane Plane(float a, float b, float c, float d, Entity* source, Entity* destination);
    // The conservative form: the box as the sphere about its half diagonal, so
    // the result holds it at any rotation (centre, size and radius recomputed first).
    static ::AABB AABB(const ::AABB& box, Entity* source, Entity* destination);
    // exact: the bounds of the eight converted corners; otherwise the
    // conservative form with the box's centre and size as stored.
    static ::AABB AABB(const ::AABB& box, Entity* source, Entity* destination, bool exact);
    // The conservative form from source's space (not null) into global space,
    // in place: what AABB(box, source, nullptr, false) gives, without a copy.
    static void SphereToGlobal(::AABB& box, Entity* source);
};
