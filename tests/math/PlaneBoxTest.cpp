/*
 * Checks plane equations and axis-aligned boxes against values worked out by hand. The plane tests
 * go from building and flipping a plane to cutting it with segments and with two other planes. The
 * box tests rest on centre, size and radius being derived from the two corners, and show which
 * operations refresh them. Results that come out exact are compared exactly, the others within a
 * small tolerance. The tests build their own objects, so they share no state and need no order.
 */
#include <cmath>

#include "MathTestSupport.h"
#include "math/AABB.h"
#include "math/Plane.h"
#include "math/Triangle.h"

TEST(Plane, ConstructionAndDistance)
{
    Plane p(Vec3(0, 5, 0), Vec3(0, 1, 0));
    EXPECT_TRUE(p.a == 0 && p.b == 1 && p.c == 0 && p.d == -5);
    // d is minus the dot product of normal and point, here -5, so the distance is the plane
    // equation itself: 7 - 5 = 2 in front, and -5 for the origin behind.
    EXPECT_EQ(2, p.DistanceToPoint(Vec3(3, 7, 1)));
    EXPECT_EQ(-5, p.DistanceToPoint(0, 0, 0));
    EXPECT_TRUE(p.GetNormal() == Vec3(0, 1, 0));
    // The normal is used as given.
    Plane long_(Vec3(0, 1, 0), Vec3(0, 2, 0));
    EXPECT_EQ(-2, long_.d);

    Plane through(Triangle(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)));
    EXPECT_TRUE(through.a == 0 && through.b == 0 && through.c == 1 && through.d == 0);
    // The edges from the first vertex are (0, 2, 0) and (2, 0, 0), and their cross product points
    // to -Z. With c = -1 and z = 3 on the plane, d must be 3.
    Plane raised(Triangle(Vec3(0, 0, 3), Vec3(0, 2, 3), Vec3(2, 0, 3)));
    EXPECT_TRUE(raised.c == -1 && raised.d == 3) << "winding decides the side";

    EXPECT_EQ("Plane", p.GetClassName());
    EXPECT_EQ(0, p.GetClass());
    EXPECT_EQ("{}", static_cast<Object&>(p).Debug());
    EXPECT_EQ("0.000000, 1.000000, 0.000000, -5.000000\n", p.ToString());
    // Through an Object reference the address text comes back instead of the four numbers, so
    // Plane's ToString hides the base method and does not override it.
    EXPECT_EQ(Object::GetAddress(&p), static_cast<Object&>(p).ToString());
}

TEST(Plane, InverseInvertAndNormalize)
{
    Plane p(1, 2, 3, 4);
    Plane inverse = p.Inverse();
    EXPECT_TRUE(inverse.a == -1 && inverse.d == -4);
    EXPECT_EQ(1, p.a) << "Inverse leaves the plane alone";
    EXPECT_EQ(&p, &p.Invert());
    EXPECT_TRUE(p.a == -1 && p.b == -2 && p.c == -3 && p.d == -4);

    Plane n(0, 2, 0, -4);
    EXPECT_EQ(&n, &n.Normalize());
    EXPECT_TRUE(n.a == 0 && n.b == 1 && n.c == 0 && n.d == -4) << "d is not divided";
    EXPECT_TRUE(std::isnan(Plane(0, 0, 0, 1).Normalize().a));
}

TEST(Plane, IntersectsLine)
{
    struct Case
    {
        Vec3 p0, p1;
        bool bothsides;
        bool expected;
        Vec3 hit;
    };
    const Plane ground(0, 1, 0, 0);
    // Without bothsides, a segment counts only when it runs from the front of the plane to the
    // back. The fourth row starts 3 above and ends 1 below, so it crosses after 3/4 of its length:
    // x = 2 + 0.75 * 2 = 3.5.
    const Case cases[] = {
        {Vec3(0, 1, 0), Vec3(0, -1, 0), false, true, Vec3(0, 0, 0)},
        {Vec3(0, -1, 0), Vec3(0, 1, 0), false, false, Vec3()},
        {Vec3(0, -1, 0), Vec3(0, 1, 0), true, true, Vec3(0, 0, 0)},
        {Vec3(2, 3, 0), Vec3(4, -1, 0), false, true, Vec3(3.5f, 0, 0)},
        {Vec3(0, 1, 0), Vec3(5, 1.00001f, 0), true, false, Vec3()},  // parallel within 1e-4
        {Vec3(0, 3, 0), Vec3(0, 2, 0), true, false, Vec3()},         // crossing beyond p1
        {Vec3(0, 3, 0), Vec3(0, 2, 0), false, false, Vec3()},
        {Vec3(0, 0, 0), Vec3(0, -1, 0), false, true, Vec3(0, 0, 0)},  // starting on the plane
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.p0.ToString() + " to " + c.p1.ToString());
        // The start value is a marker: on a miss, hit must still hold it after the call.
        Vec3 hit(7, 7, 7);
        EXPECT_EQ(c.expected, ground.IntersectsLine(c.p0, c.p1, hit, c.bothsides));
        ExpectVec3Near(c.expected ? c.hit : Vec3(7, 7, 7), hit, 1e-6f);
    }
}

TEST(Plane, IntersectsPlanes)
{
    Plane x(1, 0, 0, -1), y(0, 1, 0, -2), z(0, 0, 1, -3);
    ExpectVec3Near(Vec3(1, 2, 3), x.IntersectsPlanes(y, z), 0);
    Plane slanted(Vec3(1, 2, 3), Vec3(1, 1, 0).Normalize());
    ExpectVec3Near(Vec3(1, 2, 3), slanted.IntersectsPlanes(Plane(Vec3(1, 2, 3), Vec3(0, 1, 1)), z), 1e-5f);
    // Two identical planes have no single common point with a third, so the determinant is zero
    // and the result is not finite. Callers have to test for that.
    Vec3 none = x.IntersectsPlanes(x, z);
    EXPECT_FALSE(std::isfinite(none.x));
}

TEST(AABB, ConstructionAndDerivedValues)
{
    AABB box(0, 0, 0, 2, 4, 6);
    ExpectVec3Near(Vec3(1, 2, 3), box.center, 0);
    ExpectVec3Near(Vec3(2, 4, 6), box.size, 0);
    EXPECT_FLOAT_EQ(std::sqrt(56.0f) / 2, box.radius);
    AABB sorted(2, 4, 6, 0, 0, 0);
    EXPECT_TRUE(sorted.min == box.min && sorted.max == box.max && sorted.radius == box.radius);
    // Corners given as vectors are taken as they are.
    AABB reversed(Vec3(2, 4, 6), Vec3(0, 0, 0));
    EXPECT_TRUE(reversed.size == Vec3(-2, -4, -6));
    // With min above max no coordinate can meet both limits, so even a point between the corners
    // is outside.
    EXPECT_FALSE(reversed.IntersectsPoint(Vec3(1, 1, 1)));

    AABB empty;
    EXPECT_TRUE(empty.min == Vec3() && empty.max == Vec3() && empty.center == Vec3() && empty.radius == 0);
    EXPECT_EQ("0.000000, 0.000000, 0.000000; 0.000000, 0.000000, 0.000000", empty.ToString());
    EXPECT_EQ("{min=_{0,0,0},max=_{2,4,6},center=_{1,2,3},size=_{2,4,6},radius=3.74166}",
              static_cast<Object&>(box).Debug());
    EXPECT_EQ("0.000000, 0.000000, 0.000000; 2.000000, 4.000000, 6.000000", static_cast<Object&>(box).ToString());
    EXPECT_EQ("AABB", box.GetClassName());
    EXPECT_EQ(0, box.GetClass());

    box.min = Vec3(-2, 0, 0);
    EXPECT_EQ(1, box.center.x) << "direct writes wait for Update";
    box.Update();
    EXPECT_EQ(0, box.center.x);
}

TEST(AABB, PointAndBoxTests)
{
    AABB unit(0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(unit.IntersectsPoint(Vec3(1, 0.5f, 0.5f))) << "faces count as inside";
    EXPECT_FALSE(unit.IntersectsPoint(Vec3(1.1f, 0.5f, 0.5f)));
    EXPECT_TRUE(unit.IntersectsPoint(Vec3(1.1f, 0.5f, 0.5f), 0.2f));

    EXPECT_TRUE(unit.IntersectsAABB(AABB(1, 0, 0, 2, 1, 1))) << "sharing a face";
    EXPECT_FALSE(unit.IntersectsAABB(AABB(1.5f, 0, 0, 2, 1, 1)));
    EXPECT_TRUE(unit.IntersectsAABB(AABB(1.5f, 0, 0, 2, 1, 1), 0.5f));
    EXPECT_FALSE(unit.IntersectsAABB(AABB(0, -3, 0, 1, -2, 1)));

    EXPECT_TRUE(unit.ContainsAABB(AABB(0, 0, 0, 1, 1, 1)));
    EXPECT_TRUE(unit.ContainsAABB(AABB(0.2f, 0.2f, 0.2f, 0.8f, 0.8f, 0.8f)));
    EXPECT_FALSE(unit.ContainsAABB(AABB(0.2f, 0.2f, 0.2f, 1.8f, 0.8f, 0.8f)));

    AABB merged = unit;
    // Merge takes the smaller min and the larger max per axis and refreshes the derived values, so
    // the centre is right without a call to Update.
    merged.Merge(AABB(-1, 2, 0.5f, 0, 3, 0.7f));
    EXPECT_TRUE(merged.min == Vec3(-1, 0, 0) && merged.max == Vec3(1, 3, 1));
    ExpectVec3Near(Vec3(0, 1.5f, 0.5f), merged.center, 0);

    // Compare is true as soon as one corner value matches.
    EXPECT_TRUE(unit.Compare(AABB(0, 5, 5, 6, 6, 6)));
    EXPECT_TRUE(unit.Compare(unit));
    EXPECT_FALSE(unit.Compare(AABB(2, 2, 2, 3, 3, 3)));
    EXPECT_TRUE(unit.Compare(AABB(-5, -5, -5, 6, 6, 1)));
}

TEST(AABB, PlaneSides)
{
    AABB unit(0, 0, 0, 1, 1, 1);
    // The corner distances run from 0 to 1: none behind and some in front gives 1, and the
    // mirrored plane gives -1. The flat box further down has corners on neither side, so it gives
    // 0, as a box that is cut does.
    EXPECT_EQ(1, unit.IntersectsPlane(Plane(0, 1, 0, 0))) << "touching the bottom face";
    EXPECT_EQ(0, unit.IntersectsPlane(Plane(0, 1, 0, -0.5f)));
    EXPECT_EQ(-1, unit.IntersectsPlane(Plane(0, 1, 0, -2)));
    EXPECT_EQ(-1, unit.IntersectsPlane(Plane(0, -1, 0, 0)));
    EXPECT_EQ(0, AABB(0, 0, 0, 1, 0, 1).IntersectsPlane(Plane(0, 1, 0, 0))) << "lying in the plane";
    EXPECT_EQ(0, unit.IntersectsPlane(Plane(Vec3(0.5f, 0.5f, 0.5f), Vec3(1, 1, 1))));
}

TEST(AABB, IntersectsLine)
{
    struct Case
    {
        Vec3 p0, p1;
        float margin;
        bool expected;
    };
    const AABB unit(0, 0, 0, 1, 1, 1);
    // In the two corner rows x + y stays at 2.5 along the segment while the box only reaches 2, so
    // it misses although the segment's own bounds overlap the box. A margin of 0.3 moves the
    // corner to 1.3 + 1.3 = 2.6, and the segment hits.
    const Case cases[] = {
        {Vec3(-1, 0.5f, 0.5f), Vec3(2, 0.5f, 0.5f), 0, true},
        {Vec3(2, 0.5f, 0.5f), Vec3(3, 0.5f, 0.5f), 0, false},  // both ends beyond one face
        {Vec3(-1, 2, 0.5f), Vec3(2, 2, 0.5f), 0, false},
        {Vec3(-1, -1, -1), Vec3(2, 2, 2), 0, true},
        {Vec3(0.8f, 1.7f, 0.5f), Vec3(1.7f, 0.8f, 0.5f), 0, false},  // passes a corner by
        {Vec3(0.8f, 1.7f, 0.5f), Vec3(1.7f, 0.8f, 0.5f), 0.3f, true},
        {Vec3(0.5f, 0.5f, 0.5f), Vec3(0.6f, 0.5f, 0.5f), 0, true},  // inside
        {Vec3(0.5f, 5, 0.5f), Vec3(0.5f, 0.9f, 0.5f), 0, true},
        {Vec3(-3, 0.5f, 0.5f), Vec3(-2, 0.5f, 0.5f), 0, false},
        {Vec3(2, 0.5f, 0.5f), Vec3(1.5f, 0.5f, 0.5f), 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, unit.IntersectsLine(c.p0, c.p1, c.margin))
            << c.p0.ToString() << " to " << c.p1.ToString() << " margin " << c.margin;
}

TEST(AABB, DistanceToPoint)
{
    AABB unit(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(3, unit.DistanceToPoint(Vec3(4, 0, 0)));
    EXPECT_EQ(2, unit.DistanceToPoint(Vec3(4, 0, 0), 1));
    // The margin widens the box on each axis before measuring, so its corner reaches this point.
    // Subtracting 0.5 from the plain distance of about 0.87 would not give 0.
    EXPECT_EQ(0, unit.DistanceToPoint(Vec3(1.5f, 1.5f, 1.5f), 0.5f));
    EXPECT_EQ(0, unit.DistanceToPoint(Vec3(0.5f, 1, 0.5f)));
    EXPECT_FLOAT_EQ(std::sqrt(3.0f), unit.DistanceToPoint(Vec3(-1, -1, 2)));
    EXPECT_EQ(0, unit.DistanceToPoint(Vec3(4, 0, 0), 5));
}

TEST(AABB, StreamRecordHoldsTheCornersOnly)
{
    AABB box(-1, 0, 0.5f, 2, 4, 6);
    AABB read;
    // The derived values are absent from the bytes, so reading has to compute them again from the
    // corners.
    EXPECT_EQ(FloatBytes({-1, 0, 0.5f, 2, 4, 6}), RoundTrip(box, read));
    EXPECT_TRUE(read.min == box.min && read.max == box.max);
    EXPECT_TRUE(read.center == box.center && read.size == box.size && read.radius == box.radius)
        << "Read updates the derived values";
}
