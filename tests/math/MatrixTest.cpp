/*
 * Checks Mat4 and Mat3: construction, element access, products, inverses, decomposition and the
 * text and stream forms. Matrices are stored as rows i, j, k and t, with the translation in t, and
 * a point is transformed as x*i + y*j + z*k + t. Exact cases use small whole numbers that can be
 * worked by hand; general properties, such as an inverse undoing its matrix, run over
 * pseudo-random matrices from Values. Many expectations fix conventions that callers depend on,
 * such as the sense of Y rotations and which setters keep the translation.
 */
#include <cmath>
#include <random>

#include "MathTestSupport.h"
#include "math/Mat3.h"
#include "math/Math.h"
#include "math/Mat4.h"
#include "math/Quat.h"

namespace {
const Mat4 Identity;

// Deterministic pseudo-random values for the property tests.
class Values
{
public:
    // The engine's sequence is fixed by the standard but the distribution's arithmetic is not, so
    // the values may differ between standard libraries. Tests must rely on the ranges, not on
    // particular numbers.
    float Between(float low, float high) { return std::uniform_real_distribution<float>(low, high)(engine); }
    // The order in which the three arguments are evaluated is up to the compiler, so which draw
    // becomes x may vary too.
    Vec3 Point() { return Vec3(Between(-50, 50), Between(-50, 50), Between(-50, 50)); }
    // Principal ranges, away from X = +-90 where Y and Z merge.
    Vec3 Angles() { return Vec3(Between(-85, 85), Between(-179, 179), Between(-179, 179)); }
    // Non-zero, either sign.
    Vec3 Scale()
    {
        // The sizes stay between 0.2 and 5, so the matrices remain invertible and the rounding
        // errors stay within the tolerances used below.
        Vec3 s(Between(0.2f, 5), Between(0.2f, 5), Between(0.2f, 5));
        // About three in ten get a negative y, which mirrors the matrix and makes its determinant
        // negative.
        if (Between(0, 1) < 0.3f) s.y = -s.y;
        return s;
    }
    Quat Rotation() { return Quat(Angles()); }
    Mat4 Affine()
    {
        Mat4 m;
        m.SetTRS(Point(), Rotation(), Scale());
        return m;
    }

private:
    // Each test makes its own Values and so starts the sequence afresh, whatever ran before it.
    std::mt19937 engine{12345};
};

Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale)
{
    Mat4 m;
    m.SetTRS(position, rotation, scale);
    return m;
}
}

TEST(Mat4, Constructors)
{
    EXPECT_TRUE(Mat4() == Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    Mat4 rows(Vec4(1, 2, 3, 4), Vec4(5, 6, 7, 8), Vec4(9, 10, 11, 12), Vec4(13, 14, 15, 16));
    float elements[16];
    for (int n = 0; n < 16; ++n) elements[n] = static_cast<float>(n + 1);
    EXPECT_TRUE(rows == Mat4(elements));
    EXPECT_TRUE(rows == Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));
    // Sixteen elements fill the rows in order, so the seventh is the third of row j.
    EXPECT_EQ(7, rows.j.z);
    // Rows given as Vec3 get w parts of 0, 0, 0 and 1, which keeps the matrix affine.
    EXPECT_TRUE(Mat4(Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9), Vec3(10, 11, 12)) ==
                Mat4(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1));

    // The text form starts from zeros, not the identity, and repeats nothing.
    EXPECT_TRUE(Mat4(std::string("")) == Mat4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(Mat4(std::string("1,2")) == Mat4(1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    // A seventeenth number is ignored.
    EXPECT_TRUE(Mat4(std::string("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17")) == rows);

    EXPECT_EQ(0, rows.GetClass());
    EXPECT_EQ("Mat4", rows.GetClassName());
}

TEST(Mat4, CopiesCarryTheHeadersOfTheMatrixAndItsRows)
{
    Mat4 m;
    int marker = 0;
    m.SetUserData(&marker);
    m.t.SetUserData(&marker);
    m.t.x = 5;
    Mat4 copy = m;
    EXPECT_EQ(&marker, copy.GetUserData());
    EXPECT_EQ(&marker, copy.t.GetUserData());
    EXPECT_EQ(5, copy.t.x);

    // Set operations change elements only; the rows stay the same objects.
    m.t.AddRef();
    m.SetIdentity();
    m *= Mat4();
    // One reference from construction and one from AddRef. A row that had been replaced, or had
    // its header overwritten, would not show 2.
    EXPECT_EQ(2, m.t.GetRefCount());
    // Balances the AddRef before the matrix and its row go out of scope.
    m.t.Release();
}

TEST(Mat4, RowIndexSelectsIForAnyOtherIndex)
{
    Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // Only 1, 2 and 3 select j, k and t. Everything else answers row i, so a bad index reads or
    // writes i instead of going out of bounds.
    const int indices[] = {0, 1, 2, 3, 4, -1};
    const float firsts[] = {1, 5, 9, 13, 1, 1};
    for (int n = 0; n < 6; ++n) EXPECT_EQ(firsts[n], m[indices[n]].x) << indices[n];
    m[7].x = 99;
    EXPECT_EQ(99, m.i.x);
    m[3].w = 7;
    EXPECT_EQ(7, m.t.w);
}

TEST(Mat4, ProductsApplyTheRightMatrixFirst)
{
    Mat4 translate;
    translate.SetTranslation(1, 2, 3);
    ExpectVec3Near(Vec3(2, 3, 4), translate * Vec3(1, 1, 1), 0);
    Mat4 turn;
    turn.SetRotationY(90);
    // Turning 90 degrees about Y makes row i (0, 0, 1), so X goes to Z, and Z goes to -X.
    ExpectVec3Near(Vec3(0, 0, 1), turn * Vec3(1, 0, 0));
    ExpectVec3Near(Vec3(-1, 0, 0), turn * Vec3(0, 0, 1));
    // Turn first, then move.
    ExpectVec3Near(Vec3(1, 2, 4), (translate * turn) * Vec3(1, 0, 0));

    // Row r of A*B is B.r.x*A.i + B.r.y*A.j + B.r.z*A.k + B.r.w*A.t, w parts included.
    Mat4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Mat4 b(2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0);
    Mat4 product = a * b;
    // b.i is (2, 0, 0, 1), so the row is 2*a.i + a.t: 2*1 + 13 = 15, 2*2 + 14 = 18 and so on. b.t
    // has w = 0 and picks a.i alone, without a.t.
    ExpectVec4Near(Vec4(15, 18, 21, 24), product.i, 0);
    ExpectVec4Near(a.j, product.j, 0);
    ExpectVec4Near(a.k, product.k, 0);
    ExpectVec4Near(a.i, product.t, 0);
    EXPECT_TRUE(product == a.Multiply(b));
    Mat4 inplace = a;
    EXPECT_EQ(&inplace, &(inplace *= b));
    EXPECT_TRUE(inplace == product);

    Values values;
    for (int n = 0; n < 50; ++n)
    {
        Mat4 p = values.Affine();
        Mat4 q = values.Affine();
        Vec3 point = values.Point();
        // Applying the product must equal applying q and then p. The tolerance is wide because
        // points and offsets reach 50 and scales reach 5, which magnifies float rounding.
        ExpectVec3Near((p * q) * point, p * (q * point), 2e-3f);
    }
}

TEST(Mat4, LessAndGreaterLookForAnyElement)
{
    Mat4 a(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2);
    Mat4 b(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // i.x is 1 against 2, which makes a less; t.w is 1 against 2 the other way round, which makes
    // b less as well. The operators are therefore unfit for sorting or ordered containers.
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < a) << "not an ordering";
    EXPECT_TRUE(a > b);
    EXPECT_FALSE(a < a);
    EXPECT_FALSE(a > a);
    EXPECT_TRUE(a != b);
}

TEST(Mat4, TransposeAndDeterminant)
{
    Mat4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_TRUE(a.Transpose() == Mat4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
    EXPECT_TRUE(a.Transpose().Transpose() == a);
    Mat4 s;
    s.SetScale(Vec3(2, 3, 4));
    EXPECT_EQ(24, s.GetDeterminant());
    // The rows are evenly spaced, so they depend on each other linearly, and whole numbers this
    // small leave no rounding error.
    EXPECT_EQ(0, a.GetDeterminant());
}

TEST(Mat4, InverseUndoesAffineMatrices)
{
    Mat4 translate;
    translate.SetTranslation(1, 2, 3);
    Mat4 back;
    back.SetTranslation(-1, -2, -3);
    EXPECT_TRUE(translate.Inverse() == back);
    EXPECT_TRUE(translate.GetInverse() == back);

    Values values;
    for (int n = 0; n < 100; ++n)
    {
        Mat4 m = values.Affine();
        // Both orders are checked, as a result that is right from one side only is not an inverse.
        ExpectMat4Near(Identity, m.Inverse() * m, 2e-4f);
        ExpectMat4Near(Identity, m * m.Inverse(), 2e-4f);
    }

    // w parts play no role: the inverse is always affine.
    Mat4 projection;
    // A frustum has -1 in k.w and 0 in t.w, so it shows that the inverse does not take these over.
    // It is not the true inverse of a projection.
    projection.SetFrustum(-1, 1, -1, 1, 1, 10);
    Mat4 inverse = projection.Inverse();
    EXPECT_TRUE(inverse.i.w == 0 && inverse.j.w == 0 && inverse.k.w == 0 && inverse.t.w == 1);

    // A scale of 0 on Y makes the determinant 0. Inverse does not refuse such a matrix but returns
    // elements that are not finite, so callers have to test for this themselves.
    Mat4 flat = TRS(Vec3(1, 2, 3), Quat(), Vec3(1, 0, 1));
    Mat4 broken = flat.Inverse();
    EXPECT_FALSE(std::isfinite(broken.i.x));
}

TEST(Mat4, ScaleQuaternionAndRotationOfTRS)
{
    Values values;
    for (int n = 0; n < 50; ++n)
    {
        Quat q = values.Rotation();
        // The three scales differ so that mixed-up axes would show, and the rotation must come out
        // unaffected by them.
        Mat4 m = TRS(values.Point(), q, Vec3(2, 3, 4));
        ExpectVec3Near(Vec3(2, 3, 4), m.GetScale(), 1e-5f);
        ExpectSameRotation(q, m.GetQuaternion(), 2e-5f);
    }
    ExpectVec3Near(Vec3(5, 6, 7), TRS(Vec3(5, 6, 7), Quat(), Vec3(1)).GetTranslation(), 0);

    // The two ways of making a rotation turn Y in opposite senses.
    Mat4 direct;
    direct.SetRotation(10, 20, 30);
    // Angles passed straight to SetRotation come back from GetRotation with Y negated; those that
    // went through a Quat come back unchanged.
    ExpectVec3Near(Vec3(10, -20, 30), direct.GetRotation(), 1e-3f);
    ExpectVec3Near(Vec3(10, 20, 30), TRS(Vec3(), Quat(Vec3(10, 20, 30)), Vec3(1)).GetRotation(), 1e-3f);
}

TEST(Mat4, EulerQuaternionMatrixRoundTrip)
{
    Values values;
    for (int n = 0; n < 200; ++n)
    {
        Vec3 angles = values.Angles();
        SCOPED_TRACE(angles.ToString());
        Mat4 viaquat;
        viaquat.SetRotation(Quat(angles));
        Mat4 direct;
        // Y is negated here to make the direct form agree with the one through the quaternion.
        direct.SetRotation(angles.x, -angles.y, angles.z);
        ExpectMat4Near(direct, viaquat, 2e-6f);
        // Angles get a much looser tolerance than elements: with X near 85 degrees, a tiny error
        // in its sine is a far larger one in the angle.
        ExpectVec3Near(angles, viaquat.GetRotation(), 5e-3f);
        ExpectSameRotation(Quat(angles), viaquat.GetQuaternion(), 2e-6f);
    }
}

TEST(Mat4, QuaternionFromEachLargestDiagonalCandidate)
{
    // Half turns about X, Y and Z make T1, T2 and T3 the largest; a small turn T0.
    const Quat rotations[] = {Quat(10, Vec3(0, 1, 0)), Quat(180, Vec3(1, 0, 0)), Quat(180, Vec3(0, 1, 0)),
                              Quat(180, Vec3(0, 0, 1)), Quat(170, Vec3(0.6f, 0, 0.8f))};
    // The last rotation has no zero in x, z or w: half of 170 is 85 degrees, giving about 0.6, 0.8
    // and 0.09. It therefore exercises the sums of off-diagonal elements, which a plain half turn
    // leaves at zero.
    for (const Quat& q : rotations)
    {
        SCOPED_TRACE(q.ToString());
        Mat4 m;
        m.SetRotation(q);
        Quat back = m.GetQuaternion();
        ExpectSameRotation(q, back, 1e-6f);
        Mat4 rebuilt;
        rebuilt.SetRotation(back);
        ExpectMat4Near(m, rebuilt, 1e-6f);
    }
    // The Z half turn answers the negated quaternion, the same rotation.
    Mat4 z;
    z.SetRotation(Quat(180, Vec3(0, 0, 1)));
    // The sign is pinned although q and -q rotate alike, because callers that compare or
    // interpolate components would notice a change.
    EXPECT_NEAR(-1, z.GetQuaternion().z, 1e-6f);
}

TEST(Mat4, GetQuaternionLeavesTheMatrixAlone)
{
    Mat4 m = TRS(Vec3(1, 2, 3), Quat(Vec3(10, 20, 30)), Vec3(2, 3, 4));
    // Unusual w parts make it visible if one of the getters normalises or resets the matrix in
    // place.
    m.i.w = 0.5f;
    m.t.w = 3;
    Mat4 before = m;
    m.GetQuaternion();
    m.GetRotation();
    m.GetScale();
    EXPECT_TRUE(m == before);
}

TEST(Mat4, NormalizeDividesRowsByTheirFourComponentLength)
{
    Mat4 m(3, 0, 0, 4, 0, 2, 0, 0, 0, 0, 5, 0, 7, 8, 9, 1);
    Mat4 n = m.Normalize();
    // The length of row i includes w: sqrt(9 + 16) = 5, so 3 and 4 become 0.6 and 0.8. Row t is
    // not divided.
    ExpectVec4Near(Vec4(0.6f, 0, 0, 0.8f), n.i, 1e-7f);
    ExpectVec4Near(Vec4(0, 1, 0, 0), n.j, 0);
    ExpectVec4Near(Vec4(0, 0, 1, 0), n.k, 0);
    ExpectVec4Near(Vec4(7, 8, 9, 1), n.t, 0);
    EXPECT_TRUE(m == Mat4(3, 0, 0, 4, 0, 2, 0, 0, 0, 0, 5, 0, 7, 8, 9, 1));
    // A row of zeros has length 0, and 0 / 0 gives NaN; there is no guard for it.
    EXPECT_TRUE(std::isnan(Mat4(0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1).Normalize().i.x));
}

TEST(Mat4, SetOperations)
{
    // Starting from sixteen different values shows that SetTranslation writes every element, not
    // just row t.
    Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    m.SetTranslation(Vec3(1, 2, 3));
    EXPECT_TRUE(m == Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1));
    m.SetScale(Vec3(2, 3, 4));
    EXPECT_TRUE(m == Mat4(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1));
    m.SetIdentity();
    EXPECT_TRUE(m == Identity);

    // The float overloads are used on purpose: the comparisons below are exact, so the expected
    // sines must be the very values the setters compute.
    float c = Math::Cos(30.0f), s = Math::Sin(30.0f);
    m.SetRotationX(30);
    EXPECT_TRUE(m == Mat4(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1));
    m.SetRotationY(30);
    EXPECT_TRUE(m == Mat4(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1));
    m.SetRotationZ(30);
    EXPECT_TRUE(m == Mat4(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));

    // Euler rows as the closed form gives them; t is kept.
    float x = 10, y = 20, z = 30;
    float cx = Math::Cos(x), sx = Math::Sin(x), cy = Math::Cos(y), sy = Math::Sin(y), cz = Math::Cos(z),
          sz = Math::Sin(z);
    Mat4 e(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    e.SetRotation(Vec3(x, y, z));
    // With x and y at 0 this reduces to (cz, sz, 0), the row that SetRotationZ writes. The w parts
    // of i, j and k are cleared, while t stays as it was.
    ExpectVec4Near(Vec4(cz * cy - sz * sx * sy, sz * cx, cz * sy + sz * sx * cy, 0), e.i, 1e-6f);
    ExpectVec4Near(Vec4(-sz * cy - cz * sx * sy, cz * cx, cz * sx * cy - sz * sy, 0), e.j, 1e-6f);
    ExpectVec4Near(Vec4(-cx * sy, -sx, cx * cy, 0), e.k, 1e-6f);
    ExpectVec4Near(Vec4(13, 14, 15, 16), e.t, 0);

    // From a Quat t is reset; from a Vec4 read as a quaternion it is kept.
    Mat4 q(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    q.SetRotation(Vec4(0, 0, 0, 1));
    EXPECT_TRUE(q == Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 13, 14, 15, 16));
    q.SetRotation(Quat());
    EXPECT_TRUE(q == Identity);
    // The quaternion is used as given, not normalised.
    q.SetRotation(Quat(0, 0, 0, 2));
    EXPECT_TRUE(q == Identity);
    // A half turn about X, which flips Y and Z. Twice the squared x component is 2, and 1 - 2
    // gives the -1 on the diagonal.
    q.SetRotation(Quat(1, 0, 0, 0));
    EXPECT_TRUE(q == Mat4(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1));

    Mat4 trs = TRS(Vec3(1, 2, 3), Quat(90, Vec3(0, 0, 1)), Vec3(2, 3, 4));
    // The scale multiplies whole rows: the turned X axis (0, -1, 0) becomes (0, -2, 0), and the
    // turned Y axis (1, 0, 0) becomes (3, 0, 0).
    ExpectVec4Near(Vec4(0, -2, 0, 0), trs.i, 1e-6f);
    ExpectVec4Near(Vec4(3, 0, 0, 0), trs.j, 1e-6f);
    ExpectVec4Near(Vec4(0, 0, 4, 0), trs.k, 1e-6f);
    ExpectVec4Near(Vec4(1, 2, 3, 1), trs.t, 0);
}

TEST(Mat4, AlignToVectorTurnsTheChosenAxis)
{
    // The axis number picks the row that must end up along v: 0 for i, 1 for j and 2 for k. The
    // length of v plays no part, so expected is a unit vector.
    struct Case
    {
        Vec3 v;
        int axis;
        int row;
        Vec3 expected;
    };
    const Case cases[] = {
        {Vec3(0, 0, 5), 2, 2, Vec3(0, 0, 1)},   {Vec3(1, 0, 0), 1, 1, Vec3(1, 0, 0)},
        {Vec3(0, 1, 0), 0, 0, Vec3(0, 1, 0)},   {Vec3(1, 2, 3), 2, 2, Vec3(1, 2, 3).Normalize()},
        {Vec3(-4, 0, -1), 0, 0, Vec3(-4, 0, -1).Normalize()}, {Vec3(0, -3, 0), 1, 1, Vec3(0, -1, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.v.ToString() + " axis " + std::to_string(c.axis));
        Mat4 m;
        m.SetTranslation(7, 8, 9);
        // The translation is set first to show that aligning touches only the three axes.
        m.AlignToVector(c.v, c.axis);
        ExpectVec3Near(c.expected, m[c.row].xyz(), 1e-6f);
        ExpectVec4Near(Vec4(7, 8, 9, 1), m.t, 0);
        // Still a rotation.
        EXPECT_NEAR(1, m.GetDeterminant(), 1e-5f);
    }

    Mat4 zero;
    // A zero vector has no direction, so the matrix is left alone instead of being filled with
    // NaN.
    zero.AlignToVector(Vec3(), 2);
    EXPECT_TRUE(zero == Identity);
    Mat4 other(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Mat4 before = other;
    // An axis outside 0 to 2 changes nothing, even with a usable vector.
    other.AlignToVector(Vec3(1, 0, 0), 3);
    EXPECT_TRUE(other == before);
}

TEST(Mat4, ProjectionsAsTheRendererExpectsThem)
{
    Mat4 ortho;
    ortho.SetOrtho(0, 800, 600, 0, -1, 1);
    // x is scaled by 2 / 800 and moved by -1, so 0 lands on -1 and 800 on 1. Likewise y runs from
    // -1 at 0 to 1 at 600, and z passes through unchanged.
    ExpectVec4Near(Vec4(2.0f / 800, 0, 0, 0), ortho.i, 0);
    ExpectVec4Near(Vec4(0, 2.0f / 600, 0, 0), ortho.j, 0);
    ExpectVec4Near(Vec4(0, 0, 1, 0), ortho.k, 0);
    ExpectVec4Near(Vec4(-1, -1, 0, 1), ortho.t, 0);

    Mat4 frustum;
    frustum.SetFrustum(-1, 1, -0.5f, 0.5f, 1, 10);
    ExpectVec4Near(Vec4(1, 0, 0, 0), frustum.i, 0);
    ExpectVec4Near(Vec4(0, 2, 0, 0), frustum.j, 0);
    // With near 1 and far 10, k.z is -(10 + 1) / (10 - 1) and t.z is -2 * 10 * 1 / (10 - 1). The
    // -1 in k.w puts -z into the result's w, which the perspective division uses.
    ExpectVec4Near(Vec4(0, 0, static_cast<float>(-11.0 / 9), -1), frustum.k, 0);
    ExpectVec4Near(Vec4(0, 0, static_cast<float>(-20.0 / 9), 0), frustum.t, 0);

    Mat4 offcentre;
    offcentre.SetFrustum(0, 2, 1, 3, 0.5f, 100);
    // The offsets are sum over difference of opposite sides: (2 + 0) / (2 - 0) = 1 and (3 + 1) /
    // (3 - 1) = 2. A symmetric frustum has 0 in both.
    EXPECT_EQ(1, offcentre.k.x);
    EXPECT_EQ(2, offcentre.k.y);
}

TEST(Mat4, TextForms)
{
    EXPECT_EQ("1.000000, 0.000000, 0.000000, 0.000000;\n"
              "0.000000, 1.000000, 0.000000, 0.000000;\n"
              "0.000000, 0.000000, 1.000000, 0.000000;\n"
              "0.000000, 0.000000, 0.000000, 1.000000;",
              Mat4().ToString());
    Mat4 m;
    m.SetTranslation(1.5f, -2, 1e6f);
    // Debug prints numbers in the short form, 1.5 and 1e+06, while ToString uses six fixed
    // decimals.
    EXPECT_EQ("{[0]=_{1,0,0,0},[1]=_{0,1,0,0},[2]=_{0,0,1,0},[3]=_{1.5,-2,1e+06,1}}",
              static_cast<Object&>(m).Debug());
    // Calling through Object still reaches Mat4's own text; Mat3 behaves differently below.
    EXPECT_EQ(m.ToString(), static_cast<Object&>(m).ToString());
}

TEST(Mat4, StreamRecordIsSixteenFloatsRowByRow)
{
    Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16.5f);
    Mat4 read(std::string(""));
    // The record is 64 bytes with no header. The half in the last element would be lost if the
    // values were stored as whole numbers.
    EXPECT_EQ(FloatBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16.5f}), RoundTrip(m, read));
    EXPECT_TRUE(read == m);
}

TEST(Mat3, Operations)
{
    Mat3 identity;
    EXPECT_TRUE(identity.i == Vec3(1, 0, 0) && identity.j == Vec3(0, 1, 0) && identity.k == Vec3(0, 0, 1));
    Mat4 source(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Mat3 part(source);
    // Taking the 3x3 part drops the w column and row t.
    EXPECT_TRUE(part.i == Vec3(1, 2, 3) && part.j == Vec3(5, 6, 7) && part.k == Vec3(9, 10, 11));
    EXPECT_TRUE(part[1] == Vec3(5, 6, 7));
    EXPECT_TRUE(part[2] == Vec3(9, 10, 11));
    // As with Mat4, any index but 1 and 2 means row i, for writing too.
    EXPECT_TRUE(part[3] == Vec3(1, 2, 3));
    EXPECT_TRUE(part[-1] == Vec3(1, 2, 3));
    part[7] = Vec3(0, 0, 0);
    EXPECT_TRUE(part.i == Vec3(0, 0, 0));

    Mat3 t = Mat3(Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9)).Transpose();
    EXPECT_TRUE(t.i == Vec3(1, 4, 7) && t.j == Vec3(2, 5, 8) && t.k == Vec3(3, 6, 9));
    EXPECT_EQ(0, t.GetDeterminant());

    // The product agrees with Mat4's on the 3x3 parts.
    Values values;
    for (int n = 0; n < 30; ++n)
    {
        Mat4 a = values.Affine();
        Mat4 b = values.Affine();
        Mat3 product = Mat3(a) * Mat3(b);
        Mat3 expected(a * b);
        // This holds because affine matrices have w = 0 in i, j and k, so the translation of a
        // never enters the 3x3 part of the product.
        for (int r = 0; r < 3; ++r) ExpectVec3Near(expected[r], product[r], 1e-4f);
        Mat3 inverse = Mat3(a).Inverse() * Mat3(a);
        for (int r = 0; r < 3; ++r) ExpectVec3Near(identity[r], inverse[r], 2e-4f);
        EXPECT_NEAR(a.GetDeterminant(), Mat3(a).GetDeterminant(), 1e-3f);
    }

    Mat3 small(Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 2));
    // i.x is 0 against 1 in one direction and k.z is 1 against 2 in the other, so each is less
    // than the other.
    EXPECT_TRUE(small < identity && identity < small) << "not an ordering";
    EXPECT_TRUE(small > identity);
    EXPECT_FALSE(small < small);

    EXPECT_EQ("1.000000, 0.000000, 0.000000; 0.000000, 1.000000, 0.000000; 0.000000, 0.000000, 1.000000;",
              identity.ToString());
    // Object's Debug, ToString and Write.
    EXPECT_EQ("{}", static_cast<Object&>(identity).Debug());
    // Through Object, a Mat3 answers its address, while the direct call above gives the elements.
    // Code that holds only an Object pointer cannot get at the element text.
    EXPECT_EQ(Object::GetAddress(&identity), static_cast<Object&>(identity).ToString());
    EXPECT_EQ("Mat3", identity.GetClassName());
    EXPECT_EQ(0, identity.GetClass());
}
