#pragma once
#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Plane.h"
#include "math/Quat.h"
#include "math/Vec3.h"

// Conversions of points, directions, normals, rotations, planes and boxes
// from one space into another. A space is the matrix that takes its
// coordinates into global coordinates; the source's is applied first, then
// the inverse of the destination's. Nothing is changed: results are new
// values. Angles in degrees. The scene's EntitySpace takes the spaces as two
// entities.
class Transform
{
public:
    // Translation, rotation and scale of both spaces apply.
    static Vec3 Point(const Vec3& point, const Mat4& source, const Mat4& destination);
    static Vec3 Point(float x, float y, float z, const Mat4& source, const Mat4& destination);
    // A null matrix is global space.
    static Vec3 Point(const Vec3& point, const Mat4* source, const Mat4* destination);
    static Vec3 Point(float x, float y, float z, const Mat4* source, const Mat4* destination);

    // A direction: translations are ignored, rotation and scale apply. A space
    // whose matrix is exactly the identity is skipped, so identity spaces give
    // the input back bit for bit.
    static Vec3 Vector(const Vec3& vector, const Mat4& source, const Mat4& destination);
    static Vec3 Vector(float x, float y, float z, const Mat4& source, const Mat4& destination);

    // Vector, then made unit length (the zero vector stays zero). The same
    // matrices as for directions: no inverse transpose.
    static Vec3 Normal(const Vec3& normal, const Mat4& source, const Mat4& destination);
    static Vec3 Normal(float x, float y, float z, const Mat4& source, const Mat4& destination);

    static Quat Rotation(const Quat& rotation, const Mat4& source, const Mat4& destination);
    // Euler angles in, Euler angles out, through quaternions at each step.
    static Vec3 Rotation(const Vec3& angles, const Mat4& source, const Mat4& destination);
    static Vec3 Rotation(float x, float y, float z, const Mat4& source, const Mat4& destination);

    // The plane through the converted point nearest the origin, with the
    // converted normal (always of unit length).
    static ::Plane Plane(const ::Plane& plane, const Mat4& source, const Mat4& destination);
    static ::Plane Plane(float a, float b, float c, float d, const Mat4& source, const Mat4& destination);

    // The exact bounds of the eight converted corners.
    static ::AABB AABB(const ::AABB& box, const Mat4& source, const Mat4& destination);

    // The identity matrix that the skips above compare with.
    static const Mat4& Identity();
};
