#pragma once
// Conversions between the engine's math types and Bullet's, for the Bullet
// driver's implementation files only: the one place the two sets of types meet.
#include <btBulletDynamicsCommon.h>

#include "math/Mat4.h"
#include "math/Vec3.h"

inline btVector3 ToBt(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline Vec3 ToVec3(const btVector3& v)
{
    return Vec3(v.x(), v.y(), v.z());
}

// The engine's rows i, j and k are the images of the axes, Bullet's basis
// columns the same; t is the origin. The axis rows are taken as they are: a
// scaled matrix gives a scaled basis.
inline btTransform ToBt(const Mat4& m)
{
    btMatrix3x3 basis(m.i.x, m.j.x, m.k.x, m.i.y, m.j.y, m.k.y, m.i.z, m.j.z, m.k.z);
    return btTransform(basis, btVector3(m.t.x, m.t.y, m.t.z));
}

inline Mat4 ToMat4(const btTransform& transform)
{
    const btMatrix3x3& basis = transform.getBasis();
    Vec3 i = ToVec3(basis.getColumn(0));
    Vec3 j = ToVec3(basis.getColumn(1));
    Vec3 k = ToVec3(basis.getColumn(2));
    return Mat4(i, j, k, ToVec3(transform.getOrigin()));
}

// The identity with translation v.
inline btTransform Translation(const btVector3& v)
{
    return btTransform(btMatrix3x3::getIdentity(), v);
}
