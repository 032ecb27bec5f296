// Shapes on Bullet: the primitives' exact bounds and orientation, collisions
// for bodies at a scale, picks by ray and by sweep, copies.
#include "physics/BulletFixture.h"
#include "math/PickInfo.h"

namespace {
Ref<BulletShape> Primitive(Shape* (*make)(float, float, float, float, float, float, float, float, float), float x,
                           float y, float z, float pitch, float yaw, float roll, float width, float height,
                           float depth)
{
    return Ref<BulletShape>::Adopt(static_cast<BulletShape*>(make(x, y, z, pitch, yaw, roll, width, height, depth)));
}
}

class BulletShapeTest : public testing::Test
{
protected:
    ScopedCurrent<BulletPhysicsDriver> physics;
};

TEST_F(BulletShapeTest, PrimitivesHaveExactBounds)
{
    struct Case
    {
        const char* name;
        Ref<BulletShape> shape;
        Vec3 min;
        Vec3 max;
    };
    const Case cases[] = {
        {"box", Primitive(Shape::Box, 1, 2, 3, 0, 0, 0, 2, 4, 6), Vec3(0, 0, 0), Vec3(2, 4, 6)},
        {"box turned about y", Primitive(Shape::Box, 0, 0, 0, 0, 90, 0, 2, 4, 6), Vec3(-3, -2, -1), Vec3(3, 2, 1)},
        {"sphere takes the width", Primitive(Shape::Sphere, 0, 0, 0, 0, 0, 0, 2, 5, 7), Vec3(-1, -1, -1),
         Vec3(1, 1, 1)},
        {"cylinder upright", Primitive(Shape::Cylinder, 0, 0, 0, 0, 0, 0, 2, 3, 9), Vec3(-1, -1.5f, -1),
         Vec3(1, 1.5f, 1)},
        {"cylinder on its side", Primitive(Shape::Cylinder, 0, 0, 0, 0, 0, 90, 2, 3, 9), Vec3(-1.5f, -1, -1),
         Vec3(1.5f, 1, 1)},
        {"cone tilted 45 degrees", Primitive(Shape::Cone, 0, 0, 0, 0, 0, 45, 2, 2, 2),
         Vec3(-0.70710678f, -1.41421356f, -1), Vec3(1.41421356f, 0.70710678f, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectVec3Near(c.min, c.shape->aabb.min);
        ExpectVec3Near(c.max, c.shape->aabb.max);
        // The library's own box of the part: the same, padded by its collision margin.
        btVector3 low;
        btVector3 high;
        c.shape->GetScaledCollision(Vec3(1, 1, 1), 0)->Build(btVector3(0, 0, 0))->getAabb(btTransform::getIdentity(),
                                                                                          low, high);
        ExpectVec3Near(c.min, ToVec3(low), 0.1f);
        ExpectVec3Near(c.max, ToVec3(high), 0.1f);
    }
}

TEST_F(BulletShapeTest, TheConesApexPointsUp)
{
    Ref<BulletShape> cone = Primitive(Shape::Cone, 0, 0, 0, 0, 0, 0, 2, 2, 2);
    PickInfo pick;
    // Straight down the axis the apex is hit; 0.9 out, the slope is met near the
    // base (the library's collision margin pads the slope a little).
    ASSERT_TRUE(cone->Pick(Vec3(0, 5, 0), Vec3(0, -5, 0), pick, Vec3(), true));
    EXPECT_NEAR(1, pick.position.y, 0.05f);
    ASSERT_TRUE(cone->Pick(Vec3(0.9f, 5, 0), Vec3(0.9f, -5, 0), pick, Vec3(), true));
    EXPECT_NEAR(-0.8f, pick.position.y, 0.1f);
}

TEST_F(BulletShapeTest, ABodyGetsAnInstanceNearScaleOneAndARebuiltPrimitiveOtherwise)
{
    Ref<BulletShape> box = Primitive(Shape::Box, 1, 1, 1, 0, 0, 0, 2, 4, 6);
    struct Case
    {
        Vec3 scale;
        bool shared;
    };
    // The difference is taken in single precision: 1.01 - 1 is just below 0.01.
    const Case cases[] = {{Vec3(1.005f, 1, 0.995f), true}, {Vec3(1.01f, 1, 1), true}, {Vec3(1.02f, 1, 1), false}};
    std::unique_ptr<BulletCollision> unscaled = box->GetScaledCollision(Vec3(1, 1, 1), 0);
    for (const Case& c : cases)
    {
        std::unique_ptr<BulletCollision> collision = box->GetScaledCollision(c.scale, 0);
        ASSERT_EQ(1u, collision->pieces.size());
        EXPECT_EQ(c.shared, collision->pieces[0].shape == unscaled->pieces[0].shape) << c.scale.ToString();
    }
    std::unique_ptr<BulletCollision> scaled = box->GetScaledCollision(Vec3(2, 1, 0.5f), 0);
    const btBoxShape* library = static_cast<const btBoxShape*>(scaled->pieces[0].shape.get());
    ExpectVec3Near(Vec3(2, 2, 1.5f), ToVec3(library->getHalfExtentsWithMargin()));
    ExpectVec3Near(Vec3(2, 1, 0.5f), ToVec3(scaled->pieces[0].offset.getOrigin()));
    EXPECT_EQ(nullptr, box->GetScaledCollision(Vec3(1, 1, 1), 1));
}

TEST_F(BulletShapeTest, PicksByRayAndBySweep)
{
    Ref<BulletShape> box = Primitive(Shape::Box, 0, 0, 0, 0, 0, 0, 1, 1, 1);
    PickInfo pick;
    ASSERT_TRUE(box->Pick(Vec3(-5, 0.2f, 0), Vec3(5, 0.2f, 0), pick, Vec3(), true));
    ExpectVec3Near(Vec3(-0.5f, 0.2f, 0), pick.position, 1e-3f);
    ExpectVec3Near(Vec3(-1, 0, 0), pick.normal, 1e-3f);
    EXPECT_FALSE(box->Pick(Vec3(-5, 2, 0), Vec3(5, 2, 0), pick, Vec3(), true));
    // A ray from inside hits where it starts.
    ASSERT_TRUE(box->Pick(Vec3(0.4f, 0, 0), Vec3(5, 0, 0), pick, Vec3(), true));
    ExpectVec3Near(Vec3(0.4f, 0, 0), pick.position);

    // A sphere of radius 0.5 swept along x stops with its centre 1 from the box's.
    ASSERT_TRUE(box->Pick(Vec3(-5, 0, 0), Vec3(5, 0, 0), pick, Vec3(0.5f, 0.5f, 0.5f), true));
    ExpectVec3Near(Vec3(-1, 0, 0), pick.position, 0.02f);
    ExpectVec3Near(Vec3(-1, 0, 0), pick.normal, 1e-3f);
    // Passing 0.9 above the box's top it still grazes with radius 0.5, not with 0.3.
    PickInfo untouched;
    EXPECT_TRUE(box->Pick(Vec3(-5, 0.9f, 0), Vec3(5, 0.9f, 0), untouched, Vec3(0.5f, 0.5f, 0.5f), false));
    EXPECT_EQ(-1, untouched.triangle);
    ExpectVec3Near(Vec3(), untouched.position);
    EXPECT_FALSE(box->Pick(Vec3(-5, 0.9f, 0), Vec3(5, 0.9f, 0), untouched, Vec3(0.3f, 0.3f, 0.3f), false));
}

TEST_F(BulletShapeTest, ACopyKeepsKindAndDriverButNoParts)
{
    Ref<BulletShape> box = Primitive(Shape::Box, 0, 0, 0, 0, 0, 0, 1, 1, 1);
    Ref<BulletShape> copy = Ref<BulletShape>::Adopt(static_cast<BulletShape*>(box->Copy()));
    EXPECT_EQ(Shape::BoxShape, copy->kind);
    EXPECT_EQ(physics.driver, copy->driver);
    EXPECT_EQ(0, copy->CountParts());
    PickInfo pick;
    EXPECT_FALSE(copy->Pick(Vec3(-5, 0, 0), Vec3(5, 0, 0), pick, Vec3(), true));
    // The driver's pick sphere: size 1, radius 0.5.
    EXPECT_EQ(Shape::SphereShape, physics.driver->picksphere->kind);
    ExpectVec3Near(Vec3(1, 1, 1), physics.driver->picksphere->size);
    ExpectVec3Near(Vec3(0.5f, 0.5f, 0.5f), physics.driver->picksphere->aabb.max);
}
