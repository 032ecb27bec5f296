// Hull parts on Bullet: hull vertices nearer than the weld distance are one
// whichever weld cells they fall in, and a hull's collision at its own scale
// is the one its points make afresh, bit for bit.
#include <cstring>
#include <string>
#include <vector>

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include "physics/BulletFixture.h"
#include "physics/ShapeSurfaces.h"

namespace {
void ExpectSameBits(const btVector3& expected, const btVector3& actual, const std::string& what)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        btScalar a = expected[axis];
        btScalar b = actual[axis];
        EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(a))) << what << " axis " << axis << ": " << a << " " << b;
    }
}

// A thin tetrahedron whose two corners on the x axis lie at x0 and x1: both
// are hull vertices, and welded into one they leave three points, no solid.
std::vector<Vec3> Sliver(float x0, float x1)
{
    float middle = (x0 + x1) / 2;
    return {Vec3(x0, 0, 0), Vec3(x1, 0, 0), Vec3(middle, 1, 0), Vec3(middle, 0, 1)};
}

// Twelve points spread without a pattern, some inside the hull of the others.
std::vector<Vec3> Scattered()
{
    std::vector<Vec3> points;
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) % 1000) / 250.0f - 2;
    };
    for (int n = 0; n < 12; ++n)
    {
        float x = next();
        float y = next();
        float z = next();
        points.emplace_back(x, y, z);
    }
    return points;
}
}

TEST(BulletHullTest, PointsNearerThanTheWeldAreOneWhicheverCellsTheyFallIn)
{
    struct Case
    {
        const char* what;
        std::vector<Vec3> points;
        bool solid;  // the hull keeps a volume: the two corners stayed apart
    };
    const Case cases[] = {
        {"0.007 apart in one cell", Sliver(0.5015f, 0.5085f), false},
        {"0.007 apart across a cell boundary", Sliver(0.996f, 1.003f), false},
        {"0.009 apart across a boundary below zero", Sliver(-0.0045f, 0.0045f), false},
        {"0.011 apart across a cell boundary", Sliver(0.996f, 1.007f), true},
        {"0.015 apart in neighbouring cells", Sliver(0.501f, 0.516f), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BulletHull hull(c.points);
        EXPECT_EQ(!c.solid, hull.Empty());
        EXPECT_EQ(c.solid, !hull.MakeCollision()->Empty());
    }
}

TEST(BulletHullTest, ACollisionAtItsOwnScaleIsTheOneItsPointsMakeAfresh)
{
    std::vector<Vec3> offcorners = CubeCorners();
    for (const Vec3& corner : CubeCorners()) offcorners.push_back(corner * 1.004f + Vec3(0.002f, -0.001f, 0));
    struct Case
    {
        const char* what;
        std::vector<Vec3> points;
    };
    const Case cases[] = {
        {"a cube's corners", CubeCorners()},
        {"scattered points", Scattered()},
        {"a cube with points just off its corners", offcorners},
        {"a sliver too thin to shrink", Sliver(0, 0.02f)},
        {"a sliver that welds away", Sliver(0.996f, 1.003f)},
        {"three points", {Vec3(), Vec3(1, 0, 0), Vec3(0, 1, 0)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<BulletCollision> collision = BulletHull(c.points).MakeCollision();
        BulletPiece afresh;
        ASSERT_EQ(BulletHull::MakePiece(c.points, afresh), !collision->Empty());
        if (collision->Empty()) continue;
        ASSERT_EQ(1u, collision->pieces.size());
        const BulletPiece& piece = collision->pieces[0];
        EXPECT_EQ(0, std::memcmp(&afresh.mass.volume, &piece.mass.volume, sizeof(btScalar)));
        ExpectSameBits(afresh.mass.centroid, piece.mass.centroid, "centroid");
        ExpectSameBits(afresh.mass.inertia, piece.mass.inertia, "inertia");
        auto* expected = static_cast<btConvexHullShape*>(afresh.shape.get());
        auto* actual = static_cast<btConvexHullShape*>(piece.shape.get());
        btScalar margins[2] = {expected->getMargin(), actual->getMargin()};
        EXPECT_EQ(0, std::memcmp(&margins[0], &margins[1], sizeof(btScalar)));
        ASSERT_EQ(expected->getNumPoints(), actual->getNumPoints());
        for (int p = 0; p < expected->getNumPoints(); ++p)
            ExpectSameBits(expected->getUnscaledPoints()[p], actual->getUnscaledPoints()[p],
                           "point " + std::to_string(p));
    }
}
