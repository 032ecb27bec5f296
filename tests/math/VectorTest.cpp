/*
 * Checks the vector types against known numbers: how they are built from numbers, text and one
 * another, and how they index, compute, compare, measure, print and stream. The tests keep their
 * data in locals and share only the two row types below, so they can run alone and in any order.
 * Several walk a table of inputs and expected values. Comparisons are mostly exact, because the
 * inputs are chosen so that the result is known to the last bit; only the Euler angles are given a
 * tolerance.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "MathTestSupport.h"
#include "math/Quat.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "math/dVec3.h"
#include "math/iVec.h"

namespace {
// The constructor under test runs while the table is being filled, so a row holds its finished
// result beside the components expected of it.
struct Vec3Case
{
    Vec3 made;
    float x, y, z;
};

// One row serves four types: Vec2 checks x and y, Vec3 and dVec3 also z, Vec4 all four. The
// numbers must be exact in float, because dVec3 is compared with them in double.
struct TextCase
{
    const char* text;
    float x, y, z, w;
};
}

TEST(Vectors, ConstructorsFillMissingComponentsFromTheOneBefore)
{
    const Vec3Case cases[] = {
        {Vec3(), 0, 0, 0},       {Vec3(7), 7, 7, 7},
        {Vec3(1, 2), 1, 2, 2},   {Vec3(1, 2, 3), 1, 2, 3},
        {Vec3(dVec3(0.1, 2, 3)), static_cast<float>(0.1), 2, 3},
    };
    for (const Vec3Case& c : cases)
    {
        // Compared field by field, so that this check does not lean on operator==.
        EXPECT_EQ(c.x, c.made.x);
        EXPECT_EQ(c.y, c.made.y);
        EXPECT_EQ(c.z, c.made.z);
    }

    // The last component given is repeated: (1, 2) becomes (1, 2, 2, 2), and a single 5 fills all
    // four.
    Vec4 v4a(1, 2), v4b(1, 2, 3), v4c(Vec3(1, 2, 3), 9), v4d(5);
    EXPECT_TRUE(v4a == Vec4(1, 2, 2, 2));
    EXPECT_TRUE(v4b == Vec4(1, 2, 3, 3));
    EXPECT_TRUE(v4c == Vec4(1, 2, 3, 9));
    EXPECT_TRUE(v4d == Vec4(5, 5, 5, 5));
    EXPECT_TRUE(Vec4() == Vec4(0, 0, 0, 0));

    EXPECT_TRUE(dVec3(7) == dVec3(7, 7, 7));
    EXPECT_TRUE(dVec3(1, 2) == dVec3(1, 2, 2));
    // 0.1f widened is about 0.1000000015, not the double 0.1, so the expected value has to start
    // from the float too.
    EXPECT_EQ(static_cast<double>(0.1f), dVec3(Vec3(0.1f, 0, 0)).x) << "widened exactly";

    Vec2 v2(4);
    EXPECT_EQ(4, v2.x);
    EXPECT_EQ(4, v2.y);
}

TEST(Vectors, TextConstructorsReadCommaSeparatedNumbers)
{
    // A field that is missing at the end repeats the one before, but an empty or unreadable field
    // counts as 0: "1,2" gives 1, 2, 2, 2 while "1,,3" gives 1, 0, 3, 3. Numbers after the fourth
    // are dropped, and in " 2x" the blank and the trailing letter do no harm.
    const TextCase cases[] = {
        {"1,2", 1, 2, 2, 2},       {"1,2,3,4,5", 1, 2, 3, 4}, {"abc", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},          {"5", 5, 5, 5, 5},         {"a,2,3", 0, 2, 3, 3},
        {" 1.5e1, 2x,-3", 15, 2, -3, -3}, {"1,,3", 1, 0, 3, 3}, {"0.5", 0.5f, 0.5f, 0.5f, 0.5f},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        Vec2 v2{std::string(c.text)};
        EXPECT_EQ(c.x, v2.x);
        EXPECT_EQ(c.y, v2.y);
        Vec3 v3{std::string(c.text)};
        EXPECT_EQ(c.x, v3.x);
        EXPECT_EQ(c.y, v3.y);
        EXPECT_EQ(c.z, v3.z);
        Vec4 v4{std::string(c.text)};
        EXPECT_TRUE(v4 == Vec4(c.x, c.y, c.z, c.w)) << v4.ToString();
        dVec3 d{std::string(c.text)};
        EXPECT_EQ(c.x, d.x);
        EXPECT_EQ(c.y, d.y);
        EXPECT_EQ(c.z, d.z);
    }
    // dVec3 reads at double precision, the float vectors narrow.
    EXPECT_EQ(0.1, dVec3(std::string("0.1")).x);
    EXPECT_EQ(0.1f, Vec3(std::string("0.1")).x);
}

TEST(Vectors, AreObjectsWithClassIdZeroAndTheirOwnNames)
{
    Vec2 v2;
    Vec3 v3;
    Vec4 v4;
    dVec3 d;
    // Calling through Object pointers shows that the answers come from the vector's own type and
    // not from the static type of the variable.
    Object* objects[] = {&v2, &v3, &v4, &d};
    const char* names[] = {"Vec2", "Vec3", "Vec4", "dVec3"};
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_EQ(0, objects[n]->GetClass());
        EXPECT_EQ(names[n], objects[n]->GetClassName());
        EXPECT_EQ(1, objects[n]->GetRefCount());
    }
}

TEST(Vectors, CopiesCarryTheObjectHeader)
{
    int marker = 0;
    Vec3 source(1, 2, 3);
    source.SetUserData(&marker);
    // Raises the count from 1 to 2, so that a copied count can be told from the 1 of a new object.
    source.AddRef();
    Vec3 copy(source);
    EXPECT_EQ(&marker, copy.GetUserData());
    EXPECT_EQ(2, copy.GetRefCount());
    EXPECT_TRUE(copy == source);

    Vec3 assigned;
    assigned = source;
    EXPECT_EQ(&marker, assigned.GetUserData());
    EXPECT_EQ(2, assigned.GetRefCount());
    // Undoes the AddRef above, leaving source with the count it started with.
    source.Release();
}

TEST(Vectors, IndexOperatorsNeverLeaveTheComponents)
{
    Vec3 v(1, 2, 3);
    const int indices[] = {0, 1, 2, 3, 7, -1};
    // An index outside 0 to 2 falls back to x in Vec3 and dVec3; in Vec4 one outside 0 to 3 falls
    // back to w.
    const float v3expected[] = {1, 2, 3, 1, 1, 1};
    Vec4 w(1, 2, 3, 4);
    const float v4expected[] = {1, 2, 3, 4, 4, 4};
    dVec3 d(1, 2, 3);
    for (int n = 0; n < 6; ++n)
    {
        EXPECT_EQ(v3expected[n], v[indices[n]]) << indices[n];
        EXPECT_EQ(v4expected[n], w[indices[n]]) << indices[n];
        EXPECT_EQ(v3expected[n], d[indices[n]]) << indices[n];
    }
    // The operator hands out a reference, so a write through a bad index changes the fallback
    // component.
    v[7] = 9;
    EXPECT_EQ(9, v.x);
    w[-1] = 9;
    EXPECT_EQ(9, w.w);

    Vec2 p(1, 2);
    EXPECT_EQ(1, p[0]);
    EXPECT_EQ(2, p[1]);
    // Vec2 differs from the larger vectors: a bad index raises an engine error instead of picking
    // a component.
    EXPECT_ENGINE_ERROR(p[2], "Index out of range.");
    EXPECT_ENGINE_ERROR(p[-1], "Index out of range.");
}

TEST(Vectors, Vec3ArithmeticIsComponentWise)
{
    Vec3 a(1, 2, 3);
    Vec3 b(4, 5, 6);
    EXPECT_TRUE(a + b == Vec3(5, 7, 9));
    EXPECT_TRUE(a - b == Vec3(-3, -3, -3));
    EXPECT_TRUE(a * b == Vec3(4, 10, 18));
    EXPECT_TRUE(b / a == Vec3(4, 2.5f, 2));
    EXPECT_TRUE(a * 2 == Vec3(2, 4, 6));
    EXPECT_TRUE(a / 2 == Vec3(0.5f, 1, 1.5f));
    EXPECT_TRUE(a + 1 == Vec3(2, 3, 4));
    EXPECT_TRUE(a - 1 == Vec3(0, 1, 2));
    EXPECT_TRUE(-a == Vec3(-1, -2, -3));
    // Inverse is the negated vector, not the reciprocal of its components.
    EXPECT_TRUE(a.Inverse() == Vec3(-1, -2, -3));
    // % is the dot product: 1*4 + 2*5 + 3*6 = 32. The ^ in the next check is the cross product.
    EXPECT_EQ(32, a % b);
    EXPECT_TRUE((Vec3(1, 0, 0) ^ Vec3(0, 1, 0)) == Vec3(0, 0, 1));
    EXPECT_TRUE(a == Vec3(1, 2, 3)) << "operands unchanged";

    Vec3 c = a;
    // Equal addresses show that += returns the vector itself and not a copy.
    EXPECT_EQ(&c, &(c += b));
    EXPECT_TRUE(c == Vec3(5, 7, 9));
    // c goes from (5, 7, 9) back to (1, 2, 3), then to (4, 10, 18). Small whole numbers keep these
    // steps exact.
    c -= b;
    c *= b;
    EXPECT_TRUE(c == Vec3(4, 10, 18));
    c /= b;
    EXPECT_TRUE(c == a);
    c *= 3;
    c /= 3;
    EXPECT_TRUE(c == a);

    // The sum with a dVec3 is formed in double.
    dVec3 sum = Vec3(1, 1, 1) + dVec3(1e-12, 0, 0);
    // Near 1 a float moves in steps of about 1.2e-7, so a sum formed in float would lose the 1e-12
    // and give exactly 1.
    EXPECT_EQ(1 + 1e-12, sum.x);
}

TEST(Vectors, DivisionByZeroFollowsIeee)
{
    Vec3 v = Vec3(1, 2, 3) / 0;
    EXPECT_TRUE(std::isinf(v.x) && std::isinf(v.y) && std::isinf(v.z));
    Vec3 n = Vec3() / 0;
    // 0 / 0 is NaN, which equals nothing, itself included, so it has to be asked for with isnan.
    EXPECT_TRUE(std::isnan(n.x));
}

TEST(Vectors, EqualityIsExact)
{
    float one = 1;
    // The closest float above 1. A comparison with a tolerance would take the two for equal and
    // fail the checks below.
    float next = std::nextafter(one, 2.0f);
    EXPECT_TRUE(Vec3(1, 2, 3) == Vec3(1, 2, 3));
    EXPECT_TRUE(Vec3(1, 2, next) != Vec3(1, 2, 1));
    EXPECT_FALSE(Vec4(1, 2, 3, next) == Vec4(1, 2, 3, 1));
    EXPECT_TRUE(dVec3(1, 2, 3) != dVec3(1, 2, std::nextafter(3.0, 4.0)));
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Vec3(nan) == Vec3(nan));
}

TEST(Vectors, LessAndGreaterAreLexicographicExceptForIntegerVectors)
{
    struct Case
    {
        Vec3 a, b;
        bool less, greater;
    };
    // The first component that differs decides: (1, 5, 0) is less than (2, 0, 0) whatever y holds,
    // and (1, 3, 0) is greater than (1, 2, 9) because y is settled before z. Equal vectors are
    // neither less nor greater, hence two flags.
    const Case cases[] = {
        {Vec3(1, 5, 0), Vec3(2, 0, 0), true, false},   {Vec3(2, 0, 0), Vec3(1, 5, 0), false, true},
        {Vec3(1, 2, 3), Vec3(1, 2, 3), false, false},  {Vec3(1, 2, 3), Vec3(1, 2, 4), true, false},
        {Vec3(1, 3, 0), Vec3(1, 2, 9), false, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.less, c.a < c.b) << c.a.ToString() << " < " << c.b.ToString();
        EXPECT_EQ(c.greater, c.a > c.b) << c.a.ToString() << " > " << c.b.ToString();
        EXPECT_EQ(c.less, dVec3(c.a) < dVec3(c.b));
        // w is 0 on both sides, so the first three components decide here; the check after the
        // loop lets w decide.
        EXPECT_EQ(c.less, Vec4(c.a, 0) < Vec4(c.b, 0));
    }
    EXPECT_TRUE(Vec4(1, 2, 3, 4) < Vec4(1, 2, 3, 5));
    EXPECT_TRUE(Vec2(1, 5) > Vec2(1, 4));

    // Any component decides: both orders can hold at once.
    EXPECT_TRUE(iVec3(1, 5, 0) < iVec3(2, 0, 0));
    // 0 < 5 in y is enough, as 1 < 2 in x was the other way round. Such an order is unfit for
    // std::sort or as the key order of a std::map, which need a strict weak ordering.
    EXPECT_TRUE(iVec3(2, 0, 0) < iVec3(1, 5, 0));
    EXPECT_TRUE(iVec2(2, 0) < iVec2(1, 5) && iVec2(1, 5) < iVec2(2, 0));
    EXPECT_TRUE(iVec4(0, 0, 0, 1) > iVec4(9, 9, 9, 0));
    EXPECT_FALSE(iVec4(1, 1, 1, 1) < iVec4(1, 1, 1, 1));
    EXPECT_EQ(0, iVec4().w);
}

TEST(Vectors, LengthsNormalsAndDistances)
{
    EXPECT_EQ(5, Vec3(3, 4, 0).Length());
    EXPECT_TRUE(Vec3(3, 0, 4).Normalize() == Vec3(0.6f, 0, 0.8f));
    // A zero vector stays zero here, as it does for Vec2 and dVec3; Vec4 divides 0 by 0 and gives
    // NaN.
    EXPECT_TRUE(Vec3().Normalize() == Vec3());
    EXPECT_EQ(5, Vec3(1, 1, 1).DistanceToPoint(Vec3(4, 5, 1)));
    EXPECT_EQ(5, Vec2(3, 4).Length());
    EXPECT_EQ(0.6f, Vec2(3, 4).Normalize().x);
    EXPECT_EQ(0, Vec2().Normalize().x);
    EXPECT_EQ(5, Vec2(1, 1).DistanceToPoint(Vec2(4, 5)));

    EXPECT_EQ(2, Vec4(1, 1, 1, 1).Length());
    EXPECT_EQ(10, Vec4(1, 2, 3, 4) % Vec4(1, 1, 1, 1));
    EXPECT_TRUE(Vec4(2, 0, 0, 0).Normalize() == Vec4(1, 0, 0, 0));
    EXPECT_TRUE(std::isnan(Vec4().Normalize().x)) << "no test for 0";
    EXPECT_EQ(2, Vec4().DistanceToPoint(Vec4(1, 1, 1, 1)));

    Vec3 v(1, 2, 3);
    EXPECT_TRUE(v.xy().x == 1 && v.xy().y == 2);
    EXPECT_TRUE(v.zy().x == 3 && v.zy().y == 2);
    EXPECT_TRUE(v.xz().x == 1 && v.xz().y == 3);
    Vec4 w(1, 2, 3, 4);
    EXPECT_TRUE(w.xyz() == v);
    EXPECT_EQ(2, w.xy().y);

    Vec2 p(1, 2);
    // (1, 2) becomes (3, 8), then (4, 9), then (2, 4.5).
    p *= Vec2(3, 4);
    p += Vec2(1, 1);
    p /= 2;
    EXPECT_EQ(2, p.x);
    EXPECT_EQ(4.5f, p.y);
    Vec2 q = Vec2(1, 2) * 3;
    EXPECT_EQ(6, q.y);
    Vec4 r = Vec4(1, 2, 3, 4) + Vec4(1);
    // From (2, 3, 4, 5) to (4, 6, 8, 10), then (1, 1.5, 2, 2.5), and with 1 added the expected
    // vector.
    r *= 2;
    r /= 4;
    r += Vec4(1);
    EXPECT_TRUE(r == Vec4(2, 2.5f, 3, 3.5f));
}

TEST(Vectors, DoubleVectorsNarrowWhereTheEngineDoes)
{
    // a * s narrows s to float first; a *= s keeps the double.
    dVec3 scaled = dVec3(1, 1, 1) * 0.1;
    EXPECT_EQ(static_cast<double>(0.1f), scaled.x);
    dVec3 inplace(1, 1, 1);
    inplace *= 0.1;
    EXPECT_EQ(0.1, inplace.x);
    // 3 is exact in float, so narrowing the divisor changes nothing, and the quotient is a full
    // double.
    EXPECT_EQ(1 / static_cast<double>(3.0f), (dVec3(1) / 3.0).x);

    dVec3 d(1e-9, 0, 0);
    // Length and Dot return their result at float precision, while DistanceToPoint keeps the
    // double.
    EXPECT_EQ(static_cast<float>(1e-9), d.Length());
    EXPECT_EQ(1e-9, d.DistanceToPoint(dVec3()));
    EXPECT_EQ(1e-9, dVec3().DistanceToPoint(Vec3(0, 0, 0)) + 1e-9);
    EXPECT_EQ(static_cast<float>(3e-18), dVec3(1e-9, 1, 0).Dot(dVec3(3e-9, 0, 0)));
    EXPECT_TRUE(dVec3().Normalize() == dVec3());
    EXPECT_EQ(1, dVec3(0, 0, 3).Normalize().z);

    EXPECT_TRUE(dVec3(1, 2, 3) + Vec3(1, 1, 1) == dVec3(2, 3, 4));
    EXPECT_TRUE(dVec3(1, 2, 3) - Vec3(1, 1, 1) == dVec3(0, 1, 2));
    EXPECT_TRUE((dVec3(1, 0, 0) ^ dVec3(0, 1, 0)) == dVec3(0, 0, 1));
    EXPECT_TRUE(-dVec3(1, 2, 3) == dVec3(1, 2, 3).Inverse());
    dVec3 e(2, 4, 6);
    // Runs (2, 4, 6) to (1, 2, 3), (0, 1, 2), (1, 2, 3), (2, 4, 6) and back to (1, 2, 3).
    e /= dVec3(2);
    e -= dVec3(1);
    e += dVec3(1);
    e *= dVec3(2);
    e /= 2.0;
    EXPECT_TRUE(e == dVec3(1, 2, 3));
}

TEST(Vectors, TextForms)
{
    Vec3 v(1, 2.5f, -3);
    EXPECT_EQ("1.000000, 2.500000, -3.000000", v.ToString());
    // Debug prints up to six significant digits and drops trailing zeros, where ToString prints
    // six decimals.
    EXPECT_EQ("_{1,2.5,-3}", v.Debug());
    std::string converted = v;
    EXPECT_EQ(v.ToString(), converted);
    EXPECT_EQ("_{1e+06,1.23457e-05,0}", Vec3(1e6f, 1.234567e-5f, 0).Debug());

    // Through Object: Vec3 and dVec3 replace ToString, Vec2 and Vec4 do not.
    Vec2 v2(1, 2);
    Vec4 v4(1, 2, 3, 4);
    dVec3 d(1, 2, 3);
    EXPECT_EQ("1.000000, 2.500000, -3.000000", static_cast<Object&>(v).ToString());
    EXPECT_EQ("1.000000, 2.000000, 3.000000", static_cast<Object&>(d).ToString());
    // Through Object, Vec2 and Vec4 give the object's address; called on the vector itself,
    // ToString gives the numbers. Code that holds an Object reference must not count on the
    // numbers.
    EXPECT_EQ(Object::GetAddress(&v2), static_cast<Object&>(v2).ToString());
    EXPECT_EQ(Object::GetAddress(&v4), static_cast<Object&>(v4).ToString());
    EXPECT_EQ("1.000000, 2.000000", v2.ToString());
    EXPECT_EQ("1.000000, 2.000000, 3.000000, 4.000000", v4.ToString());
    EXPECT_EQ("_{1,2}", static_cast<Object&>(v2).Debug());
    EXPECT_EQ("_{1,2,3,4}", static_cast<Object&>(v4).Debug());
    EXPECT_EQ("_{1,2,3}", static_cast<Object&>(d).Debug());
    // The last number shows double precision: the nearest float to 123456789 is 123456792.
    EXPECT_EQ("0.100000, 0.000000, 123456789.000000", dVec3(0.1, 0, 123456789).ToString());

    // The widest float fits the text buffer whole.
    float big = std::numeric_limits<float>::max();
    std::string wide = Vec4(-big).ToString();
    // The largest float has 39 digits before its point, so a component takes 47 characters with
    // sign and decimals, and the four with their separators 194. Four points show that no
    // component was cut off before its decimals.
    EXPECT_EQ(4u, static_cast<size_t>(std::count(wide.begin(), wide.end(), '.')));
    double huge = std::numeric_limits<double>::max();
    std::string widest = dVec3(-huge).ToString();
    // Here a component has 309 digits before its point, which makes 955 characters in all.
    EXPECT_EQ(3u, static_cast<size_t>(std::count(widest.begin(), widest.end(), '.')));
}

TEST(Vectors, StreamRecordsAreLittleEndianFloats)
{
    Vec2 v2(1.5f, -2), r2;
    EXPECT_EQ(FloatBytes({1.5f, -2}), RoundTrip(v2, r2));
    EXPECT_TRUE(r2.x == 1.5f && r2.y == -2);

    Vec3 v3(1, 2.25f, -3), r3;
    EXPECT_EQ(FloatBytes({1, 2.25f, -3}), RoundTrip(v3, r3));
    EXPECT_TRUE(r3 == v3);

    Vec4 v4(1, 2, 3, 0.125f), r4;
    EXPECT_EQ(FloatBytes({1, 2, 3, 0.125f}), RoundTrip(v4, r4));
    EXPECT_TRUE(r4 == v4);

    // dVec3 keeps only float precision through a stream.
    dVec3 d(0.1, 1e10 + 1, 3), rd;
    // Floats near 1e10 lie 1024 apart, so 1e10 + 1 is stored as 1e10 and the added 1 is lost.
    EXPECT_EQ(FloatBytes({0.1f, static_cast<float>(1e10 + 1), 3}), RoundTrip(d, rd));
    EXPECT_EQ(static_cast<double>(0.1f), rd.x);
    EXPECT_EQ(static_cast<double>(static_cast<float>(1e10 + 1)), rd.y);
}

// Angles turned into a quaternion and back should return unchanged, within a tolerance for the
// trigonometry. At X = 90 only the difference of Y and Z counts: (90, 30, 20) comes back as (90,
// 10, 0), since 30 - 20 = 10.
TEST(Vectors, EulerAnglesFromAQuaternion)
{
    ExpectVec3Near(Vec3(30, 45, 60), Vec3(Quat(Vec3(30, 45, 60))), 1e-3f);
    ExpectVec3Near(Vec3(-20, 170, -100), Vec3(Quat(Vec3(-20, 170, -100))), 1e-3f);
    // Near X = 90 the Z angle is folded into Y: the same rotation. The arc
    // sine there turns one float step of its argument into about 0.03 degrees.
    ExpectVec3Near(Vec3(90, 10, 0), Vec3(Quat(Vec3(90, 30, 20))), 0.05f);
    // The same angles by way of dVec3, then narrowed to Vec3.
    ExpectVec3Near(Vec3(30, 45, 60), Vec3(dVec3(Quat(Vec3(30, 45, 60)))), 1e-3f);
    ExpectVec3Near(Vec3(), Vec3(Quat()));
}
