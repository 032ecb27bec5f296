// Picks on shapes of surfaces and heightfields: rays with the nearest
// triangle they hit; sweeps; one shape swept against another; a
// heightfield picked in its entity's centred space and edited under a body.
#include <string>

#include "math/PickInfo.h"
#include "physics/BulletFixture.h"
#include "physics/ShapeSurfaces.h"
#include "support/CpuGraphicsDriver.h"

namespace {
Ref<BulletShape> Own(Shape* shape)
{
    return Ref<BulletShape>::Adopt(static_cast<BulletShape*>(shape));
}

// Two unit quads facing up, one at y = 0 (triangles 0 and 1) and one at y = 1 (2 and 3).
Ref<BulletShape> TwoFloors()
{
    std::vector<Vec3> vertices;
    std::vector<std::array<int, 3>> triangles;
    for (float y : {0.0f, 1.0f})
    {
        int first = static_cast<int>(vertices.size());
        for (Vec3 corner : {Vec3(0, y, 0), Vec3(1, y, 0), Vec3(1, y, 1), Vec3(0, y, 1)}) vertices.push_back(corner);
        triangles.push_back({first, first + 2, first + 1});
        triangles.push_back({first, first + 3, first + 2});
    }
    return Own(Shape::PolyMesh(MakeSurface(vertices, triangles)));
}

PickInfo Untouched()
{
    PickInfo pick;
    pick.position = Vec3(7, 7, 7);
    return pick;
}
}

class ShapePickTest : public testing::Test
{
protected:
    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<BulletPhysicsDriver> physics;
};

TEST_F(ShapePickTest, ARayGivesTheNearestTriangleWhetherClosestOrNotAndASweepOnlyWhenClosest)
{
    Ref<BulletShape> floors = TwoFloors();
    struct Case
    {
        std::string name;
        Vec3 p0;
        Vec3 p1;
        float y;
        int triangle;
        Vec3 normal;
    };
    // (0.75, 0.25) lies in the first triangle of each quad, (0.25, 0.75) in the second.
    const Case cases[] = {
        {"down", Vec3(0.75f, 5, 0.25f), Vec3(0.75f, -5, 0.25f), 1, 2, Vec3(0, 1, 0)},
        {"down through the second", Vec3(0.25f, 5, 0.75f), Vec3(0.25f, -5, 0.75f), 1, 3, Vec3(0, 1, 0)},
        // The normal faces the ray, from below as from above.
        {"up", Vec3(0.25f, -5, 0.75f), Vec3(0.25f, 5, 0.75f), 0, 1, Vec3(0, -1, 0)},
        {"up through the first", Vec3(0.75f, -5, 0.25f), Vec3(0.75f, 5, 0.25f), 0, 0, Vec3(0, -1, 0)},
    };
    for (const Case& c : cases)
        for (bool closest : {true, false})
        {
            SCOPED_TRACE(c.name + (closest ? ", closest" : ", not closest"));
            PickInfo pick;
            ASSERT_TRUE(floors->Pick(c.p0, c.p1, pick, Vec3(), closest));
            EXPECT_NEAR(c.y, pick.position.y, 1e-5f);
            EXPECT_EQ(c.triangle, pick.triangle);
            ExpectVec3Near(c.normal, pick.normal);
        }
    PickInfo pick;
    EXPECT_FALSE(floors->Pick(Vec3(2, 5, 2), Vec3(2, -5, 2), pick, Vec3(), true));

    // A sphere of radius 0.25 stops on the upper floor; without closest it only says so.
    ASSERT_TRUE(floors->Pick(Vec3(0.5f, 5, 0.5f), Vec3(0.5f, -5, 0.5f), pick, Vec3(0.25f, 0.25f, 0.25f), true));
    EXPECT_NEAR(1.25f, pick.position.y, 0.01f);
    ExpectVec3Near(Vec3(0, 1, 0), pick.normal, 1e-3f);
    PickInfo untouched = Untouched();
    EXPECT_TRUE(floors->Pick(Vec3(0.5f, 5, 0.5f), Vec3(0.5f, -5, 0.5f), untouched, Vec3(0.25f, 0.25f, 0.25f), false));
    ExpectVec3Near(Vec3(7, 7, 7), untouched.position);
    EXPECT_FALSE(floors->Pick(Vec3(1.5f, 5, 0.5f), Vec3(1.5f, -5, 0.5f), untouched, Vec3(0.25f, 0.25f, 0.25f), true));
}

TEST_F(ShapePickTest, AShapeSweptAgainstAnother)
{
    Ref<BulletShape> floors = TwoFloors();
    Ref<BulletShape> box = Own(Shape::Box(0, 0.5f, 0, 0, 0, 0, 0.5f, 1, 0.5f));
    PickInfo pick;
    // The box's part sits 0.5 above its origin: its bottom meets the upper floor with the origin at y = 1.
    ASSERT_TRUE(floors->PickShape(box, Vec3(0.5f, 5, 0.5f), Vec3(0.5f, -5, 0.5f), pick, true));
    EXPECT_NEAR(1, pick.position.y, 0.01f);
    ExpectVec3Near(Vec3(0, 1, 0), pick.normal, 1e-3f);
    PickInfo untouched = Untouched();
    EXPECT_TRUE(floors->PickShape(box, Vec3(0.5f, 5, 0.5f), Vec3(0.5f, -5, 0.5f), untouched, false));
    ExpectVec3Near(Vec3(7, 7, 7), untouched.position);
    EXPECT_FALSE(floors->PickShape(box, Vec3(3, 5, 3), Vec3(3, -5, 3), pick, true));
    // A mesh does not sweep, and a shape without a kind takes part in nothing.
    EXPECT_FALSE(box->PickShape(floors, Vec3(0.5f, 5, 0.5f), Vec3(0.5f, -5, 0.5f), pick, true));
    Ref<BulletShape> empty = Own(physics.driver->CreateShape());
    EXPECT_FALSE(floors->PickShape(empty, Vec3(0.5f, 5, 0.5f), Vec3(0.5f, -5, 0.5f), pick, true));
    EXPECT_FALSE(empty->PickShape(box, Vec3(0.5f, 5, 0.5f), Vec3(0.5f, -5, 0.5f), pick, true));
}

TEST_F(ShapePickTest, AHeightfieldIsPickedCentredByItsRealHorizontalScale)
{
    // 8 samples a side 2 apart: the grid spans 0 to 14; picks come centred, moved by 8.
    Ref<BulletShape> field = Own(physics.driver->CreateHeightfieldShape(8, nullptr, 2, 10));
    struct Case
    {
        const char* name;
        Vec3 start;
        Vec3 radius;
        bool hit;
        float height;  // of the hit on the given segment
    };
    const Case cases[] = {
        {"ray at the centre", Vec3(0, 5, 0), Vec3(), true, 0},
        {"ray over the grid's last column", Vec3(5.9f, 5, -7.9f), Vec3(), true, 0},
        {"ray past the grid", Vec3(6.2f, 5, 0), Vec3(), false, 0},
        {"sweep at the centre", Vec3(0, 5, 0), Vec3(1, 1, 1), true, 1},
        {"sweep reaching over the edge", Vec3(6.5f, 5, 0), Vec3(1, 1, 1), true, 0},
        {"sweep past the edge", Vec3(7.5f, 5, 0), Vec3(1, 1, 1), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PickInfo pick;
        Vec3 end = c.start - Vec3(0, 10, 0);
        ASSERT_EQ(c.hit, field->Pick(c.start, end, pick, c.radius, true));
        if (!c.hit || c.radius.x > 0) continue;
        ExpectVec3Near(Vec3(c.start.x, c.height, c.start.z), pick.position, 1e-4f);
        ExpectVec3Near(Vec3(0, 1, 0), pick.normal, 1e-4f);
    }
    PickInfo swept;
    ASSERT_TRUE(field->Pick(Vec3(0, 5, 0), Vec3(0, -5, 0), swept, Vec3(1, 1, 1), true));
    EXPECT_NEAR(1, swept.position.y, 0.02f);
}

TEST_F(BulletWorldTest, ARaisedSampleLiftsTheBodyOnItAndARaySeesItAtOnce)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    // Samples 1 apart over 0 to 7, heights up to 4.
    Shape* heightfield = PhysicsDriver::GetCurrent()->CreateHeightfieldShape(8, nullptr, 1, 4);
    Ref<Shape> field(heightfield);
    Place(heightfield, Vec3(), 0);
    Pivot* box = Place(Shape::Box(), Vec3(3.5f, 0.5f, 3.5f), 1);
    Steps(20);
    EXPECT_NEAR(0.5f, box->GetPosition(true).y, 0.05f);

    // A sixteenth of the samples' range: 0.25 high, under the whole box.
    unsigned short* samples = field->GetElevations();
    for (int z = 2; z <= 5; ++z)
        for (int x = 2; x <= 5; ++x) samples[z * 8 + x] = 65535 / 16;
    PickInfo pick;
    // Picks come in the terrain's centred space: 4 from the grid's corner.
    ASSERT_TRUE(field->Pick(Vec3(-0.5f, 5, -0.5f), Vec3(-0.5f, -5, -0.5f), pick, Vec3(), true));
    EXPECT_NEAR(0.25f, pick.position.y, 1e-3f);
    Steps(30);
    EXPECT_NEAR(0.75f, box->GetPosition(true).y, 0.05f);
}
