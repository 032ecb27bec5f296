/*
 * Pins down the quaternion conventions that rotation code depends on: the signs, the order of
 * products, and which operations expect unit length. Quaternions are built from Euler angles, from
 * an angle and axis, or from text, and then combined, interpolated and taken apart again. A
 * quaternion and its negation stand for the same rotation, so several tests feed in both and
 * expect one answer. Products are also compared with matrix products, which ties the two
 * representations together.
 */
#include <cmath>

#include "MathTestSupport.h"
#include "math/Mat4.h"
#include "math/Quat.h"

namespace {
// Sine and cosine of 45 degrees. A quaternion holds half the angle, so a turn of 90 degrees gives
// this value.
const float Half = 0.70710678f;

Mat4 RotationOf(const Quat& q)
{
    Mat4 m;
    m.SetRotation(q);
    return m;
}
}

TEST(Quat, FromEulerAngles)
{
    struct Case
    {
        Vec3 angles;
        Quat expected;
    };
    // Euler angles give negative vector parts here, while the angle and axis constructor gives
    // positive ones: 90 about X is x = -Half in this table but +Half there.
    const Case cases[] = {
        {Vec3(0, 0, 0), Quat(0, 0, 0, 1)},
        {Vec3(0, 90, 0), Quat(0, -Half, 0, Half)},
        {Vec3(90, 0, 0), Quat(-Half, 0, 0, Half)},
        {Vec3(0, 0, 90), Quat(0, 0, -Half, Half)},
    };
    for (const Case& c : cases)
    {
        Quat q(c.angles);
        SCOPED_TRACE(c.angles.ToString() + " gave " + q.ToString());
        EXPECT_NEAR(c.expected.x, q.x, 1e-4f);
        EXPECT_NEAR(c.expected.y, q.y, 1e-4f);
        EXPECT_NEAR(c.expected.z, q.z, 1e-4f);
        EXPECT_NEAR(c.expected.w, q.w, 1e-4f);
    }
    // Angles are wrapped into [0, 360) first.
    Quat a(Vec3(370, 0, 0)), b(Vec3(10, 0, 0));
    EXPECT_FLOAT_EQ(b.x, a.x);
    EXPECT_FLOAT_EQ(b.w, a.w);
    // Comparing components shows the wrapping: the half angles -45 and 135 differ by 180 degrees,
    // so without it all signs would be flipped, though the rotation is the same.
    Quat c(Vec3(0, -90, 0)), d(Vec3(0, 270, 0));
    EXPECT_EQ(d.y, c.y);
    EXPECT_EQ(d.w, c.w);
    // The product Qz * Qx * Qy of the single-axis rotations.
    Vec3 angles(20, 30, 40);
    Quat product = Quat(Vec3(0, 0, angles.z)) * Quat(Vec3(angles.x, 0, 0)) * Quat(Vec3(0, angles.y, 0));
    ExpectSameRotation(product, Quat(angles), 1e-6f);
}

TEST(Quat, FromAngleAndAxis)
{
    // The half angle is 90, so w is cos 90 = 0 and the axis is scaled by sin 90 = 1, which keeps
    // its length of 2.
    Quat q(180, Vec3(0, 2, 0));
    EXPECT_NEAR(0, q.x, 1e-6f);
    EXPECT_NEAR(2, q.y, 1e-6f) << "the axis is not normalised";
    EXPECT_NEAR(0, q.w, 1e-6f);
    Quat r(90, Vec3(1, 0, 0));
    EXPECT_NEAR(Half, r.x, 1e-6f);
    EXPECT_NEAR(Half, r.w, 1e-6f);
}

TEST(Quat, TextAndDefault)
{
    Quat identity;
    EXPECT_TRUE(identity.x == 0 && identity.y == 0 && identity.z == 0 && identity.w == 1);
    Quat half(std::string("0.5"));
    EXPECT_TRUE(half.x == 0.5f && half.y == 0.5f && half.z == 0.5f && half.w == 0.5f);
    Quat partial(std::string("1,2"));
    EXPECT_TRUE(partial.x == 1 && partial.y == 2 && partial.z == 2 && partial.w == 2);
    Quat empty(std::string(""));
    EXPECT_TRUE(empty.x == 0 && empty.w == 0);

    EXPECT_EQ("0.000000,0.000000,0.000000,1.000000", identity.ToString());
    EXPECT_EQ("0.000000,0.000000,0.000000,1.000000", static_cast<Object&>(identity).ToString());
    EXPECT_EQ("{}", static_cast<Object&>(identity).Debug());
    EXPECT_EQ("Quat", identity.GetClassName());
    EXPECT_EQ(0, identity.GetClass());

    // No stream record: Object's Write writes nothing.
    TempDir folder;
    Stream* out = FileSystem::WriteFile(folder / "quat.bin");
    // An ASSERT, because the lines after it use the pointer and must not run when it is null.
    ASSERT_NE(nullptr, out);
    identity.Write(out);
    out->Release();
    EXPECT_EQ("", folder.Read("quat.bin"));
}

TEST(Quat, ProductsRotateByTheLeftFirst)
{
    Quat a(Vec3(10, 20, 30));
    Quat b(Vec3(-40, 50, 60));
    // The quaternion product a * b matches the matrix product with the operands swapped. Keep this
    // in mind when moving code between the two forms.
    ExpectMat4Near(RotationOf(b) * RotationOf(a), RotationOf(a * b), 2e-6f);
    ExpectMat4Near(RotationOf(a.Multiply(b)), RotationOf(a * b), 0);

    Quat h(1, 2, 3, 4), k(5, 6, 7, 8);
    Quat p = h * k;
    EXPECT_EQ(4 * 5 + 1 * 8 + 2 * 7 - 3 * 6, p.x);
    EXPECT_EQ(4 * 6 + 2 * 8 + 3 * 5 - 1 * 7, p.y);
    EXPECT_EQ(4 * 7 + 3 * 8 + 1 * 6 - 2 * 5, p.z);
    EXPECT_EQ(4 * 8 - 1 * 5 - 2 * 6 - 3 * 7, p.w);
    EXPECT_EQ(70, h.Dot(k));

    Quat crossed = Quat(1, 0, 0, 7) * Vec3(0, 1, 0);
    EXPECT_TRUE(crossed.x == 0 && crossed.y == 0 && crossed.z == 1 && crossed.w == 7);
    EXPECT_TRUE(crossed.x == Quat(1, 0, 0, 7).CrossVector(Vec3(0, 1, 0)).x);
}

TEST(Quat, InverseIsTheConjugateAndNormalizeDividesAllFour)
{
    Quat q(1, 2, 3, 4);
    Quat inverse = q.Inverse();
    EXPECT_TRUE(inverse.x == -1 && inverse.y == -2 && inverse.z == -3 && inverse.w == 4);
    Quat n = Quat(0, 0, 3, 4).Normalize();
    EXPECT_FLOAT_EQ(0.6f, n.z);
    EXPECT_FLOAT_EQ(0.8f, n.w);
    EXPECT_TRUE(std::isnan(Quat(0, 0, 0, 0).Normalize().w));
}

TEST(Quat, SlerpTakesTheShorterWay)
{
    Quat a(Vec3(10, 20, 30));
    Quat b(Vec3(-30, 60, 5));
    Quat negated(-a.x, -a.y, -a.z, -a.w);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        // The ends coincide here, so the sine of the angle between them is 0 and the usual slerp
        // formula would divide by it. These calls need a path that avoids the division.
        ExpectSameRotation(a, a.Slerp(a, t), 1e-6f);
        ExpectSameRotation(a, a.Slerp(negated, t), 1e-6f);
    }
    ExpectSameRotation(a, a.Slerp(b, 0), 1e-6f);
    ExpectSameRotation(b, a.Slerp(b, 1), 1e-5f);

    Quat mid = Quat().Slerp(Quat(90, Vec3(0, 1, 0)), 0.5f);
    ExpectSameRotation(Quat(45, Vec3(0, 1, 0)), mid, 1e-5f);
    // Through the negated end the path is the same short one.
    Quat far = Quat(90, Vec3(0, 1, 0));
    Quat farnegated(-far.x, -far.y, -far.z, -far.w);
    ExpectSameRotation(mid, Quat().Slerp(farnegated, 0.5f), 1e-5f);
}

TEST(Quat, AngularVelocityIsDegreesPerUnitOfTime)
{
    Quat turn(90, Vec3(0, 1, 0));
    ExpectVec3Near(Vec3(0, 180, 0), Quat().AngularVelocity(turn, 0.5), 1e-3f);
    Quat negated(-turn.x, -turn.y, -turn.z, -turn.w);
    // The negated end must be read as the short turn too. Taken literally it is 270 degrees the
    // other way, which would give -540 instead of 180.
    ExpectVec3Near(Vec3(0, 180, 0), Quat().AngularVelocity(negated, 0.5), 1e-3f);
    ExpectVec3Near(Vec3(), turn.AngularVelocity(turn, 1), 0);
    ExpectVec3Near(Vec3(-30, 0, 0), Quat().AngularVelocity(Quat(-60, Vec3(1, 0, 0)), 2), 1e-3f);
    EXPECT_TRUE(std::isinf(Quat().AngularVelocity(turn, 0).y));
}

TEST(Quat, AxisAndAngle)
{
    float angle = -1;
    Vec3 axis(9, 9, 9);
    // The count is raised to 2 so that an assignment overwriting the whole object, count included,
    // would show up.
    axis.AddRef();
    Quat().GetAxisAngle(angle, axis);
    EXPECT_EQ(0, angle);
    EXPECT_TRUE(axis == Vec3(0, 0, 0));
    EXPECT_EQ(2, axis.GetRefCount()) << "only the components are written";

    Quat(90, Vec3(1, 0, 0)).GetAxisAngle(angle, axis);
    EXPECT_NEAR(90, angle, 1e-4f);
    ExpectVec3Near(Vec3(1, 0, 0), axis, 1e-5f);
    axis.Release();

    // No angle has a cosine of 2, so a w outside -1 to 1 yields NaN for the angle, while the zero
    // vector part still gives a zero axis.
    Quat(0, 0, 0, 2).GetAxisAngle(angle, axis);
    EXPECT_TRUE(std::isnan(angle));
    EXPECT_TRUE(axis == Vec3(0, 0, 0));
}
