/*
 * Checks the conversion of points, vectors, normals, rotations, planes and boxes from one space to
 * another. The calls take the value, then the matrix of the space it is in, then the matrix of the
 * space it is wanted in. Most tests use identity for one of the two, so that one direction is
 * tested at a time, and then run the opposite direction to get the input back.
 */
#include <cmath>
#include <limits>

#include "MathTestSupport.h"
#include "math/Transform.h"

namespace {
// A default Mat4 is the identity. Passed as a space it means no conversion on that side, and a
// null pointer counts as the same.
const Mat4 Identity;

Mat4 TRS(const Vec3& position, const Vec3& angles, const Vec3& scale)
{
    Mat4 m;
    m.SetTRS(position, Quat(angles), scale);
    return m;
}
}

TEST(Transform, PointsCarryTranslationRotationAndScale)
{
    ExpectVec3Near(Vec3(1, 2, 3), Transform::Point(Vec3(1, 2, 3), Identity, Identity), 0);
    Mat4 entity = TRS(Vec3(5, 0, 0), Vec3(0, 90, 0), Vec3(2, 2, 2));
    // Local (1, 0, 0) turned 90 about Y by the quaternion path goes to -Z, then doubled and moved.
    ExpectVec3Near(Vec3(5, 0, -2), Transform::Point(Vec3(1, 0, 0), entity, Identity), 1e-5f);
    // The same entity as target undoes the step above: subtract 5, halve, and turn back.
    ExpectVec3Near(Vec3(1, 0, 0), Transform::Point(Vec3(5, 0, -2), Identity, entity), 1e-5f);
    ExpectVec3Near(Vec3(1, 2, 3), Transform::Point(1, 2, 3, entity, entity), 1e-5f);
    ExpectVec3Near(Transform::Point(Vec3(1, 2, 3), entity, Identity),
                   Transform::Point(Vec3(1, 2, 3), &entity, nullptr), 0);
    ExpectVec3Near(Vec3(1, 2, 3), Transform::Point(1, 2, 3, nullptr, nullptr), 0);
    ExpectVec3Near(Transform::Point(Vec3(9, 8, 7), Identity, entity), Transform::Point(9, 8, 7, nullptr, &entity), 0);
}

TEST(Transform, VectorsIgnoreTranslation)
{
    Mat4 moved;
    moved.SetTranslation(5, 5, 5);
    ExpectVec3Near(Vec3(0, 0, 1), Transform::Vector(Vec3(0, 0, 1), moved, Identity), 0);
    Mat4 scaled = TRS(Vec3(5, 5, 5), Vec3(), Vec3(2, 2, 2));
    ExpectVec3Near(Vec3(0, 0, 2), Transform::Vector(0, 0, 1, scaled, Identity), 0);
    ExpectVec3Near(Vec3(0, 0, 0.5f), Transform::Vector(0, 0, 1, Identity, scaled), 1e-7f);
    ExpectVec3Near(Vec3(0, 0, 1), Transform::Normal(Vec3(0, 0, 1), scaled, Identity), 0);
    // Normals are brought to unit length after the conversion, so neither the scale nor the input
    // length of 3 remains. A zero normal stays zero and does not become NaN.
    ExpectVec3Near(Vec3(0, 0, 1), Transform::Normal(0, 0, 3, Identity, scaled), 1e-7f);
    ExpectVec3Near(Vec3(), Transform::Normal(Vec3(), scaled, Identity), 0);

    // Identity spaces are skipped: the input comes back bit for bit.
    float nan = std::numeric_limits<float>::quiet_NaN();
    // Values that matrix arithmetic could change: adding 0 turns -0 into +0, NaN spreads to other
    // components, and 1e-40 is a denormal. NaN is not equal to itself, so the check compares bits.
    Vec3 odd(-0.0f, nan, 1e-40f);
    Vec3 same = Transform::Vector(odd, Identity, Identity);
    EXPECT_TRUE(SameBits(odd.x, same.x) && SameBits(odd.y, same.y) && SameBits(odd.z, same.z));
}

TEST(Transform, RotationsBetweenSpaces)
{
    Quat identity;
    ExpectSameRotation(identity, Transform::Rotation(identity, Identity, Identity), 0);

    Mat4 turned = TRS(Vec3(3, 4, 5), Vec3(0, 30, 0), Vec3(1, 1, 1));
    ExpectSameRotation(Quat(Vec3(0, 50, 0)), Transform::Rotation(Quat(Vec3(0, 20, 0)), turned, Identity), 1e-6f);
    ExpectSameRotation(Quat(Vec3(0, 20, 0)), Transform::Rotation(Quat(Vec3(0, 50, 0)), Identity, turned), 1e-6f);

    ExpectVec3Near(Vec3(0, 50, 0), Transform::Rotation(Vec3(0, 20, 0), turned, Identity), 1e-3f);
    ExpectVec3Near(Vec3(0, 20, 0), Transform::Rotation(0, 50, 0, Identity, turned), 1e-3f);
    ExpectVec3Near(Vec3(10, 20, 30), Transform::Rotation(Vec3(10, 20, 30), Identity, Identity), 1e-3f);

    // A uniformly scaled space gives the same rotation as an unscaled one.
    Mat4 scaled = TRS(Vec3(), Vec3(0, 30, 0), Vec3(2, 2, 2));
    ExpectSameRotation(Quat(Vec3(0, 50, 0)), Transform::Rotation(Quat(Vec3(0, 20, 0)), scaled, Identity), 1e-5f);
}

TEST(Transform, PlanesMoveWithTheirSpace)
{
    Plane five(0, 1, 0, -5);
    Plane same = Transform::Plane(five, Identity, Identity);
    EXPECT_TRUE(same.a == 0 && same.b == 1 && same.c == 0 && same.d == -5);

    Mat4 raised;
    raised.SetTranslation(0, 3, 0);
    Plane eight = Transform::Plane(five, raised, Identity);
    EXPECT_NEAR(1, eight.b, 1e-6f);
    EXPECT_NEAR(-8, eight.d, 1e-5f);
    Plane back = Transform::Plane(0, 1, 0, -8, Identity, raised);
    EXPECT_NEAR(-5, back.d, 1e-5f);

    // A normal that is not of unit length still gives the same plane, with a unit normal.
    Plane longnormal = Transform::Plane(0, 2, 0, -10, raised, Identity);
    // 2y - 10 = 0 is the plane y = 5, so d has to be divided along with the normal before raising
    // it by 3 gives -8.
    EXPECT_NEAR(1, longnormal.b, 1e-6f);
    EXPECT_NEAR(-8, longnormal.d, 1e-5f);

    Mat4 turned = TRS(Vec3(), Vec3(0, 0, 90), Vec3(1, 1, 1));
    Plane side = Transform::Plane(five, turned, Identity);
    // The normal times -d is the point of the plane nearest the origin. It must lie 5 out along X,
    // and the sign of a picks the side, so the test does not depend on the direction of the turn.
    ExpectVec3Near(Vec3(5, 0, 0) * (side.a > 0 ? 1.0f : -1.0f), side.GetNormal() * -side.d, 1e-5f);
}

TEST(Transform, BoxesTakeTheBoundsOfTheirCorners)
{
    // This space sends local X to +Z and local Z to -X. The corner (2, 1, 1) therefore lands on
    // (-1, 1, 2), and min and max have to be sorted out anew.
    Mat4 space(Vec4(0, 0, 1, 0), Vec4(0, 1, 0, 0), Vec4(-1, 0, 0, 0), Vec4(0, 0, 0, 1));
    AABB box = Transform::AABB(AABB(0, 0, 0, 2, 1, 1), space, Identity);
    ExpectVec3Near(Vec3(-1, 0, 0), box.min, 0);
    ExpectVec3Near(Vec3(0, 1, 2), box.max, 0);
    ExpectVec3Near(Vec3(-0.5f, 0.5f, 1), box.center, 0);

    Mat4 moved = TRS(Vec3(10, 0, 0), Vec3(0, 45, 0), Vec3(1, 1, 1));
    AABB rotated = Transform::AABB(AABB(-1, -1, -1, 1, 1, 1), moved, Identity);
    float half = std::sqrt(2.0f);
    // The cube's corners reach sqrt(2) along X and Z after 45 degrees. Turning just min and max
    // would not do, as one of those axes would then get no extent at all.
    ExpectVec3Near(Vec3(10 - half, -1, -half), rotated.min, 1e-5f);
    ExpectVec3Near(Vec3(10 + half, 1, half), rotated.max, 1e-5f);
}
