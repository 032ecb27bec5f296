#include "physics/bullet/BulletPhysicsDriver.h"

#include "physics/bullet/BulletBody.h"
#include "physics/bullet/BulletCollision.h"
#include "physics/bullet/BulletConvert.h"
#include "physics/bullet/BulletShape.h"
#include "physics/bullet/BulletSimulation.h"

BulletPhysicsDriver::BulletPhysicsDriver()
{
    // Size 1: a radius of 0.5, which entity picks stretch to the pick's own.
    picksphere = Ref<Shape>::Adopt(
        CreatePrimitiveShape(Shape::SphereShape, Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(1, 1, 1)));
}

BulletPhysicsDriver::~BulletPhysicsDriver() = default;

Simulation* BulletPhysicsDriver::CreateSimulation()
{
    BulletSimulation* simulation = new BulletSimulation;
    simulation->driver = this;
    return simulation;
}

Shape* BulletPhysicsDriver::CreateShape()
{
    BulletShape* shape = new BulletShape;
    shape->driver = this;
    return shape;
}

Body* BulletPhysicsDriver::CreateBody()
{
    BulletBody* body = new BulletBody;
    body->driver = this;
    return body;
}

Shape* BulletPhysicsDriver::CreatePrimitiveShape(int kind, const Vec3& position, const Vec3& rotation,
                                                 const Vec3& size)
{
    BulletPrimitive primitive;
    primitive.kind = kind;
    primitive.position = position;
    primitive.rotation = rotation;
    primitive.size = size;
    std::unique_ptr<BulletCollision> collision = primitive.MakeCollision();
    if (collision == nullptr) return nullptr;

    BulletShape* shape = new BulletShape;
    shape->driver = this;
    shape->kind = kind;
    shape->position = position;
    shape->rotation = rotation;
    shape->size = size;
    shape->AddPart(std::move(collision), primitive);
    shape->FinishParts();
    return shape;
}

btConvexShape* BulletPhysicsDriver::CastSphere(const Vec3& radius)
{
    if (castsphere == nullptr)
    {
        btVector3 center(0, 0, 0);
        btScalar unit = 1;
        castsphere = std::make_unique<btMultiSphereShape>(&center, &unit, 1);
    }
    castsphere->setLocalScaling(ToBt(radius));
    return castsphere.get();
}
