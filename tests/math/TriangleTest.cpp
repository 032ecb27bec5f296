/*
 * Checks triangles in three areas: the data derived by Update, cutting by a plane, and hits by a
 * segment or a moving sphere. Split reports through its return value where the triangle lies or
 * how it was cut, and fills the output triangles only when it cuts. The hit tests call Update
 * first, so the plane and box are filled before the line is tested. Most cases use one right
 * triangle in the plane z = 0; a random run covers arbitrary positions and vertex orders.
 */
#include <cmath>
#include <random>

#include "MathTestSupport.h"
#include "math/Triangle.h"

namespace {
// Counter-clockwise seen from +Z, so the normal is (0, 0, 1); the area is 0.5. The comments below
// call the vertices V0, V1 and V2 in this order.
Triangle Unit()
{
    return Triangle(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0));
}

// Half the length of the cross product of two edges. It reads only the vertices, so it also works
// on pieces that had no Update.
float Area(const Triangle& t)
{
    return (t.vertices[1] - t.vertices[0]).Cross(t.vertices[2] - t.vertices[0]).Length() / 2;
}

// A triangle whose vertices show that Split did not write it.
Triangle Untouched()
{
    return Triangle(Vec3(9, 9, 9), Vec3(9, 9, 9), Vec3(9, 9, 9));
}

bool IsUntouched(const Triangle& t)
{
    return t.vertices[0] == Vec3(9, 9, 9) && t.vertices[1] == Vec3(9, 9, 9) && t.vertices[2] == Vec3(9, 9, 9);
}
}

TEST(Triangle, UpdateNormalFlipAndIndex)
{
    Triangle t = Unit();
    EXPECT_TRUE(t.plane.a == 0 && t.plane.d == 0 && t.aabb.max == Vec3()) << "nothing computed before Update";
    t.Update();
    EXPECT_TRUE(t.plane.a == 0 && t.plane.b == 0 && t.plane.c == 1 && t.plane.d == 0);
    EXPECT_TRUE(t.aabb.min == Vec3(0, 0, 0) && t.aabb.max == Vec3(1, 1, 0));
    EXPECT_TRUE(t.aabb.center == Vec3(0.5f, 0.5f, 0));
    EXPECT_TRUE(t.GetNormal() == Vec3(0, 0, 1));
    // Flip swaps V0 and V1. GetNormal follows at once because it works from the vertices, while
    // the stored plane keeps the side found by the last Update.
    t.Flip();
    EXPECT_TRUE(t.GetNormal() == Vec3(0, 0, -1));
    EXPECT_EQ(1, t.plane.c) << "Flip leaves the plane alone";
    EXPECT_TRUE(t[0] == Vec3(1, 0, 0) && t[1] == Vec3(0, 0, 0) && t[2] == Vec3(0, 1, 0));
    // An index outside 0 to 2 falls back to the first vertex, so a wrong index does not show up as
    // a failure.
    EXPECT_TRUE(&t[5] == &t.vertices[0]);
    EXPECT_TRUE(&t[-1] == &t.vertices[0]);
    EXPECT_EQ("Object", t.GetClassName());
    EXPECT_EQ(0, t.tag);

    Triangle copy = t;
    EXPECT_TRUE(copy.plane.c == 1 && copy.aabb.max == Vec3(1, 1, 0) && copy[0] == t[0]);
}

TEST(Triangle, SplitCutsThroughTwoEdges)
{
    Triangle t = Unit();
    Triangle a, b, c;
    // The plane is x = 0.5, with V1 alone in front. It cuts V0-V1 at (0.5, 0, 0) and V1-V2 at
    // (0.5, 0.5, 0); the four-sided rest behind takes two triangles, a and b.
    EXPECT_EQ(-1, t.Split(Plane(1, 0, 0, -0.5f), a, b, c, 0.001f));
    bool holdsv1 = false, holdsp = false, holdsq = false;
    // The vertices are searched for in any position, since the test does not fix the order in
    // which a piece lists them.
    for (const Vec3& v : c.vertices)
    {
        holdsv1 = holdsv1 || v == Vec3(1, 0, 0);
        holdsp = holdsp || v == Vec3(0.5f, 0, 0);
        holdsq = holdsq || v == Vec3(0.5f, 0.5f, 0);
    }
    EXPECT_TRUE(holdsv1 && holdsp && holdsq) << "c is the piece in front";
    for (const Triangle* piece : {&a, &b, &c}) ExpectVec3Near(Vec3(0, 0, 1), piece->GetNormal(), 1e-6f);
    EXPECT_FLOAT_EQ(Area(t), Area(a) + Area(b) + Area(c));
}

TEST(Triangle, SplitLeavesWholeTrianglesAlone)
{
    struct Case
    {
        Plane plane;
        int expected;
    };
    // Vertices within epsilon count as on the plane and do not decide the side. In the last row V0
    // and V1 are at -0.0005, inside the 0.001 allowed, so V2 alone decides and the answer is
    // Front. With no vertex off the plane the answer is also Front.
    const Case cases[] = {
        {Plane(1, 0, 0, 0), Triangle::Front},   // V0 and V2 on the plane, V1 in front
        {Plane(-1, 0, 0, 0), Triangle::Back},   // the same plane facing away
        {Plane(1, 1, 0, -1), Triangle::Back},   // V1 and V2 on the plane, V0 behind
        {Plane(0, 0, 1, 0), Triangle::Front},   // lying in the plane
        {Plane(0, 0, 1, 1), Triangle::Front},   // wholly in front
        {Plane(0, 0, 1, -1), Triangle::Back},   // wholly behind
        {Plane(0, 1, 0, -0.0005f), Triangle::Front},  // V0 and V1 within epsilon
    };
    for (const Case& c : cases)
    {
        Triangle a = Untouched(), b = Untouched(), d = Untouched();
        // The triangle is fresh from Unit, so Split has to give the right answer without an
        // earlier Update by the caller.
        EXPECT_EQ(c.expected, Unit().Split(c.plane, a, b, d, 0.001f)) << c.plane.ToString();
        EXPECT_TRUE(IsUntouched(a) && IsUntouched(b) && IsUntouched(d));
    }
}

TEST(Triangle, SplitThroughAVertexMakesTwoPieces)
{
    Plane diagonal(1, -1, 0, 0);  // through V0 and the middle of V1-V2
    Triangle a, b, c = Untouched();
    EXPECT_EQ(0, Unit().Split(diagonal, a, b, c, 0.001f));
    EXPECT_TRUE(IsUntouched(c));
    for (const Triangle* piece : {&a, &b})
    {
        ExpectVec3Near(Vec3(0, 0, 1), piece->GetNormal(), 1e-6f);
        bool holdscut = false;
        for (const Vec3& v : piece->vertices) holdscut = holdscut || v == Vec3(0.5f, 0.5f, 0);
        EXPECT_TRUE(holdscut);
    }
    EXPECT_FLOAT_EQ(0.5f, Area(a) + Area(b));
    // The plane passes through the origin, so the sum of the vertices lies on the same side as
    // their centre and needs no division by 3.
    EXPECT_GT(diagonal.DistanceToPoint(a.vertices[0] + a.vertices[1] + a.vertices[2]), 0) << "a holds V1";
}

TEST(Triangle, SplitPiecesLieOnTheirSidesForEveryVertexOrder)
{
    // The seed is fixed, but C++ leaves open the order in which arguments are evaluated and how
    // the distribution uses the engine. The cases can differ between compilers, so only a minimum
    // count is checked at the end.
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> coordinate(-5, 5);
    int checked = 0;
    for (int n = 0; n < 300; ++n)
    {
        Triangle t(Vec3(coordinate(engine), coordinate(engine), coordinate(engine)),
                   Vec3(coordinate(engine), coordinate(engine), coordinate(engine)),
                   Vec3(coordinate(engine), coordinate(engine), coordinate(engine)));
        if (Area(t) < 0.5f) continue;
        // The factor 0.3 keeps the plane's point within 1.5 of the origin on each axis, so that
        // many planes cut their triangle. The unit normal makes the distances below true lengths.
        Plane p(Vec3(coordinate(engine), coordinate(engine), coordinate(engine)) * 0.3f,
                Vec3(coordinate(engine), coordinate(engine), coordinate(engine)).Normalize());
        Triangle a, b, c;
        int result = t.Split(p, a, b, c, 0.01f);
        if (result != 1 && result != -1) continue;
        ++checked;
        SCOPED_TRACE("case " + std::to_string(n) + " result " + std::to_string(result));
        // -1: a and b behind, c in front; 1: a behind, b and c in front.
        const Triangle* behind[] = {&a, result == -1 ? &b : nullptr};
        const Triangle* front[] = {&c, result == 1 ? &b : nullptr};
        for (const Triangle* piece : behind)
        {
            if (piece == nullptr) continue;
            // Much tighter than the epsilon of 0.01 given to Split, so the new vertices must lie
            // on the plane itself and not merely near it.
            for (const Vec3& v : piece->vertices) EXPECT_LE(p.DistanceToPoint(v), 1e-4f);
        }
        for (const Triangle* piece : front)
        {
            if (piece == nullptr) continue;
            for (const Vec3& v : piece->vertices) EXPECT_GE(p.DistanceToPoint(v), -1e-4f);
        }
        EXPECT_NEAR(Area(t), Area(a) + Area(b) + Area(c), 1e-3f * Area(t));
        Vec3 normal = t.GetNormal();
        for (const Triangle* piece : {&a, &b, &c})
        {
            // The normal of a sliver is mostly rounding error, so its direction is not compared.
            if (Area(*piece) > 1e-4f)
            {
                EXPECT_GT(piece->GetNormal().Dot(normal), 0);
            }
        }
    }
    // Keeps the test from passing when nearly all cases were skipped by the two continue lines.
    EXPECT_GT(checked, 50);
}

TEST(Triangle, SplitWithATinyEpsilonStillCutsOnThePlane)
{
    // The crossing edges run within 1e-4 of parallel to the plane, which the
    // plane's own segment test refuses.
    Triangle t(Vec3(0, 2e-5f, 0), Vec3(1, -2e-5f, 0), Vec3(0, 2e-5f, 1));
    Triangle a, b, c;
    // All vertices are 2e-5 from the plane, beyond the epsilon of 1e-6, so none counts as lying on
    // it. V1 is alone behind, which makes the result 1.
    int result = t.Split(Plane(0, 1, 0, 0), a, b, c, 1e-6f);
    EXPECT_EQ(1, result);
    for (const Triangle* piece : {&a, &b, &c})
        for (const Vec3& v : piece->vertices) EXPECT_NEAR(0, v.y, 2e-5f);
    EXPECT_NEAR(Area(t), Area(a) + Area(b) + Area(c), 1e-5f);
}

TEST(Triangle, SegmentIntersection)
{
    Triangle t = Unit();
    t.Update();
    Vec3 hit;
    EXPECT_TRUE(t.IntersectsLine(Vec3(0.25f, 0.25f, 1), Vec3(0.25f, 0.25f, -1), hit));
    ExpectVec3Near(Vec3(0.25f, 0.25f, 0), hit, 1e-6f);
    EXPECT_FALSE(t.IntersectsLine(Vec3(0.25f, 0.25f, -1), Vec3(0.25f, 0.25f, 1), hit)) << "from behind";
    EXPECT_FALSE(t.IntersectsLine(Vec3(2, 2, 1), Vec3(2, 2, -1), hit)) << "outside: u = 2";
    EXPECT_FALSE(t.IntersectsLine(Vec3(0.6f, 0.6f, 1), Vec3(0.6f, 0.6f, -1), hit)) << "beyond the hypotenuse";
    EXPECT_FALSE(t.IntersectsLine(Vec3(0.25f, 0.25f, 1), Vec3(0.25f, 0.25f, 0.5f), hit)) << "stops short";
    // This line meets z = 0 after a third of its length, at (0.5, 0.5, 0). That is exactly on the
    // hypotenuse, so the border belongs to the triangle.
    EXPECT_TRUE(t.IntersectsLine(Vec3(1, 1, 1), Vec3(-0.5f, -0.5f, -2), hit));
}

TEST(Triangle, SweptSphereTouchesFaceEdgesAndCorners)
{
    Triangle t = Unit();
    t.Update();
    const float r = 0.1f;
    Vec3 hit;
    EXPECT_TRUE(t.IntersectsLine(Vec3(0.25f, 0.25f, 1), Vec3(0.25f, 0.25f, -1), hit, r));
    // hit is the centre of the sphere at first contact, not the point touched, so it stays one
    // radius above the face.
    ExpectVec3Near(Vec3(0.25f, 0.25f, 0.1f), hit, 1e-6f);

    // Beside the edge V0-V1: the centre passes 0.05 from it.
    EXPECT_TRUE(t.IntersectsLine(Vec3(0.5f, -0.05f, 1), Vec3(0.5f, -0.05f, -1), hit, r));
    // At first contact the centre is 0.1 from the edge. With 0.05 of that sideways, the height is
    // sqrt(0.01 - 0.0025) = sqrt(0.0075).
    ExpectVec3Near(Vec3(0.5f, -0.05f, std::sqrt(0.0075f)), hit, 1e-5f);
    // Beside the hypotenuse V1-V2.
    EXPECT_TRUE(t.IntersectsLine(Vec3(0.55f, 0.55f, 1), Vec3(0.55f, 0.55f, -1), hit, r));
    float gap = 0.1f / std::sqrt(2.0f);
    ExpectVec3Near(Vec3(0.55f, 0.55f, std::sqrt(0.01f - gap * gap)), hit, 1e-5f);

    // Past the corner V1.
    EXPECT_TRUE(t.IntersectsLine(Vec3(1.05f, -0.05f, 1), Vec3(1.05f, -0.05f, -1), hit, r));
    // The corner is 0.05 away along both X and Y, 0.005 squared in total, which leaves 0.01 -
    // 0.005 for the squared height.
    ExpectVec3Near(Vec3(1.05f, -0.05f, std::sqrt(0.005f)), hit, 1e-5f);

    Vec3 untouched(7, 7, 7);
    EXPECT_FALSE(t.IntersectsLine(Vec3(2, 2, 1), Vec3(2, 2, -1), untouched, r));
    // The centre passes 0.2 beside the edge, twice the radius, so nothing is touched.
    EXPECT_FALSE(t.IntersectsLine(Vec3(0.5f, -0.2f, 1), Vec3(0.5f, -0.2f, -1), untouched, r));
    EXPECT_FALSE(t.IntersectsLine(Vec3(0.25f, 0.25f, -1), Vec3(0.25f, 0.25f, 1), untouched, r)) << "from behind";
    EXPECT_FALSE(t.IntersectsLine(Vec3(0.25f, 0.25f, 1), Vec3(0.25f, 0.25f, 0.5f), untouched, r)) << "stops short";
    EXPECT_TRUE(untouched == Vec3(7, 7, 7));
}
