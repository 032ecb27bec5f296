/*
 * Converts points, directions, rotations, planes and boxes between two spaces in two steps: the
 * source matrix leads to global space, then the inverse of the destination leads out of it. Points
 * take the translation; directions and rotations do not. Planes and boxes are rebuilt from
 * converted points and normals, and the other overloads forward to these.
 */
#include "math/Transform.h"

#include "math/Math.h"

namespace {
// m with its translation xyz cleared (t.w kept).
Mat4 WithoutTranslation(const Mat4& m)
{
    Mat4 result = m;
    result.t.x = 0;
    result.t.y = 0;
    result.t.z = 0;
    return result;
}

Mat4 RotationMatrix(const Quat& q)
{
    Mat4 m;
    m.SetRotation(q);
    return m;
}

// v.x*i + v.y*j + v.z*k: m applied to a direction.
Vec3 ApplyToDirection(const Mat4& m, const Vec3& v)
{
    return Vec3(v.x * m.i.x + v.y * m.j.x + v.z * m.k.x, v.x * m.i.y + v.y * m.j.y + v.z * m.k.y,
                v.x * m.i.z + v.y * m.j.z + v.z * m.k.z);
}
}

const Mat4& Transform::Identity()
{
    // Built on the first call, so it is ready even for callers that run during static
    // initialisation. Point compares against its address, so there must be just this one instance.
    static const Mat4 identity;
    return identity;
}

namespace {
// The inverse of global space, which every conversion of a point into global
// space applies (an entity's box each time it moves): made once. Its elements
// are those Inverse gives, signed zeros included, so points come out the same.
const Mat4& IdentityInverse()
{
    static const Mat4 inverse = Transform::Identity().Inverse();
    return inverse;
}
}

Vec3 Transform::Point(const Vec3& point, const Mat4& source, const Mat4& destination)
{
    Vec3 global = source * point;
    // Tests the address, not the elements: another matrix equal to the identity takes the general
    // path below and is inverted on each call.
    if (&destination == &Identity()) return IdentityInverse() * global;
    return destination.Inverse() * global;
}

Vec3 Transform::Point(float x, float y, float z, const Mat4& source, const Mat4& destination)
{
    return Point(Vec3(x, y, z), source, destination);
}

Vec3 Transform::Point(const Vec3& point, const Mat4* source, const Mat4* destination)
{
    // A null matrix stands for global space. Passing Identity() itself, not a copy, lets a null
    // destination use the ready-made inverse.
    return Point(point, source != nullptr ? *source : Identity(), destination != nullptr ? *destination : Identity());
}

Vec3 Transform::Point(float x, float y, float z, const Mat4* source, const Mat4* destination)
{
    return Point(Vec3(x, y, z), source, destination);
}

Vec3 Transform::Vector(const Vec3& vector, const Mat4& source, const Mat4& destination)
{
    Vec3 result = vector;
    // Compared by value here, so any identity matrix skips the multiplication.
    if (source != Identity()) result = ApplyToDirection(source, result);
    if (destination != Identity()) result = ApplyToDirection(destination.Inverse(), result);
    return result;
}

Vec3 Transform::Vector(float x, float y, float z, const Mat4& source, const Mat4& destination)
{
    return Vector(Vec3(x, y, z), source, destination);
}

Vec3 Transform::Normal(const Vec3& normal, const Mat4& source, const Mat4& destination)
{
    // The matrices may scale the direction, so the length is restored after both steps.
    return Vector(normal, source, destination).Normalize();
}

Vec3 Transform::Normal(float x, float y, float z, const Mat4& source, const Mat4& destination)
{
    return Normal(Vec3(x, y, z), source, destination);
}

Quat Transform::Rotation(const Quat& rotation, const Mat4& source, const Mat4& destination)
{
    // GetQuaternion divides out the scale of each row, so the source's scale does not reach the
    // second step.
    Quat global = (WithoutTranslation(source) * RotationMatrix(rotation)).GetQuaternion();
    return (WithoutTranslation(destination.Inverse()) * RotationMatrix(global)).GetQuaternion();
}

Vec3 Transform::Rotation(const Vec3& angles, const Mat4& source, const Mat4& destination)
{
    // GetRotation returns angles in the convention that Quat(angles) reads, so they can go back
    // into a quaternion without flipping the Y sign.
    Quat global(WithoutTranslation(source).Multiply(RotationMatrix(Quat(angles))).GetRotation());
    Quat local(WithoutTranslation(destination.Inverse()).Multiply(RotationMatrix(global)).GetRotation());
    return Vec3(local);
}

Vec3 Transform::Rotation(float x, float y, float z, const Mat4& source, const Mat4& destination)
{
    return Rotation(Vec3(x, y, z), source, destination);
}

::Plane Transform::Plane(const ::Plane& plane, const Mat4& source, const Mat4& destination)
{
    // The point of the plane nearest the origin; dividing by the squared
    // length keeps it on the plane when the normal is not of unit length.
    Vec3 normal = plane.GetNormal();
    // For 2x - 6 = 0 the factor is 6 / 4 = 1.5 and the point (3, 0, 0).
    Vec3 nearest = normal * (-plane.d / normal.Dot(normal));
    return ::Plane(Point(nearest, source, destination), Normal(normal, source, destination));
}

::Plane Transform::Plane(float a, float b, float c, float d, const Mat4& source, const Mat4& destination)
{
    // Inside this class plain Plane is the conversion function, while ::Plane is the type.
    return Plane(::Plane(a, b, c, d), source, destination);
}

::AABB Transform::AABB(const ::AABB& box, const Mat4& source, const Mat4& destination)
{
    ::AABB result;
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 of corner pick max over min for x, y and z: corner 5 is (max.x, min.y,
        // max.z). All eight are needed, because after a rotation any of them may be outermost.
        Vec3 p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
               (corner & 4) ? box.max.z : box.min.z);
        Vec3 converted = Point(p, source, destination);
        // The first corner seeds both bounds; otherwise the values result started with would count
        // as part of the box.
        if (corner == 0)
        {
            result.min = converted;
            result.max = converted;
            continue;
        }
        result.min = Math::Min(result.min, converted);
        result.max = Math::Max(result.max, converted);
    }
    // Runs after the loop, once min and max are final.
    result.Update();
    return result;
}
