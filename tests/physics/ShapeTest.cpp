// The primitive shapes reach the current physics driver through one forward.
#include "physics/Shape.h"

#include "core/Ref.h"
#include "files/DriverRegistry.h"
#include "support/ScopedCurrent.h"
#include "support/TestPhysicsDriver.h"
#include "support/TestSupport.h"

namespace {
using Primitive = Shape* (*)(float, float, float, float, float, float, float, float, float);

// One row per primitive; all four factories share a signature, so a single loop can call them
// through a pointer.
struct PrimitiveCase
{
    const char* name;
    Primitive make;
    int kind;
};

const PrimitiveCase PrimitiveCases[] = {
    {"Box", Shape::Box, Shape::BoxShape},
    {"Cylinder", Shape::Cylinder, Shape::CylinderShape},
    {"Cone", Shape::Cone, Shape::ConeShape},
    {"Sphere", Shape::Sphere, Shape::SphereShape},
};
}

// All nine arguments differ, so a forward that swapped two of them or mixed up position, rotation
// and size would fail.
TEST(Shape, PrimitivesGoToTheCurrentDriverWithTheirKindAndPlacement)
{
    ScopedCurrent<TestPhysicsDriver> physics;
    for (const PrimitiveCase& primitive : PrimitiveCases)
    {
        Ref<Shape> shape = Ref<Shape>::Adopt(primitive.make(1, 2, 3, 10, 20, 30, 4, 5, 6));
        // Stops here on null, since the checks below dereference the shape.
        ASSERT_NE(nullptr, shape) << primitive.name;
        EXPECT_EQ(primitive.kind, shape->kind) << primitive.name;
        EXPECT_EQ(physics.driver, shape->driver) << primitive.name;
        EXPECT_EQ(Vec3(1, 2, 3), shape->position) << primitive.name;
        EXPECT_EQ(Vec3(10, 20, 30), shape->rotation) << primitive.name;
        EXPECT_EQ(Vec3(4, 5, 6), shape->size) << primitive.name;
    }
}

TEST(Shape, PrimitivesWithoutAPhysicsDriverAreNull)
{
    // Both the default factory and the current driver are taken away, and both are kept to be put
    // back for later tests.
    DriverRegistry<PhysicsDriver>::Factory registered = DriverRegistry<PhysicsDriver>::GetDefault();
    DriverRegistry<PhysicsDriver>::SetDefault(nullptr);
    PhysicsDriver* previous = PhysicsDriver::SetCurrent(nullptr);
    // EXPECT rather than ASSERT: a failure must not leave the test before the driver and factory
    // are restored.
    for (const PrimitiveCase& primitive : PrimitiveCases)
        EXPECT_EQ(nullptr, primitive.make(0, 0, 0, 0, 0, 0, 1, 1, 1)) << primitive.name;
    PhysicsDriver::SetCurrent(previous);
    DriverRegistry<PhysicsDriver>::SetDefault(registered);
}
