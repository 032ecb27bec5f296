/*
 * Builds the Bullet objects behind the engine's physics interface. Shapes follow one path: source
 * data (a primitive's numbers, a surface's vertices and triangles, a height grid) becomes a
 * BulletPart, AddPart gives it an unscaled library collision, and FinishParts then refreshes the
 * shape's bounds, except for heightfields. Character controllers are put together from four such
 * primitive shapes. The cast sphere is made late and shared: a sweep restretches it, so two sweeps
 * cannot hold different radii at once.
 */
#include "physics/bullet/BulletPhysicsDriver.h"

#include "graphics/Surface.h"
#include "navigation/Agent.h"
#include "navigation/NavMesh.h"
#include "physics/bullet/BulletBody.h"
#include "physics/bullet/BulletCharacterController.h"
#include "physics/bullet/BulletCharacterQueries.h"
#include "physics/bullet/BulletCollision.h"
#include "physics/bullet/BulletConvert.h"
#include "physics/bullet/BulletDecomposition.h"
#include "physics/bullet/BulletHeightfield.h"
#include "physics/bullet/BulletJoint.h"
#include "physics/bullet/BulletPrimitive.h"
#include "physics/bullet/BulletShape.h"
#include "physics/bullet/BulletSimulation.h"
#include "scene/World.h"

namespace {
// The ground probe's cylinders are this share of the character's radius.
const float SlimCharacter = 0.9f;

// Every vertex position of the surface.
std::vector<Vec3> Positions(Surface* surface)
{
    // Vertices that no triangle uses are kept too, so that entry v is the surface's vertex v and
    // the corners from TriangleIndices index this array directly.
    std::vector<Vec3> positions(surface->CountVertices());
    for (int v = 0; v < surface->CountVertices(); ++v) positions[v] = surface->GetVertexPosition(v);
    return positions;
}

// The corners of its triangles, none for surfaces of other primitive types.
std::vector<int> TriangleIndices(Surface* surface)
{
    std::vector<int> indices;
    if (surface->primitivetype != Surface::Triangles) return indices;
    // A flat list: triangle t has its corners at 3t, 3t + 1 and 3t + 2.
    indices.reserve(static_cast<size_t>(surface->CountTriangles()) * 3);
    for (int t = 0; t < surface->CountTriangles(); ++t)
        for (int corner = 0; corner < 3; ++corner) indices.push_back(surface->GetTriangleVertex(t, corner));
    return indices;
}
}

BulletPhysicsDriver::BulletPhysicsDriver()
{
    // Size 1: a radius of 0.5, which entity picks stretch to the pick's own.
    picksphere = Ref<Shape>::Adopt(
        CreatePrimitiveShape(Shape::SphereShape, Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(1, 1, 1)));
}

// Defined here, where btMultiSphereShape is a complete type: the header only declares it, and
// castsphere cannot delete an incomplete type.
BulletPhysicsDriver::~BulletPhysicsDriver() = default;

Simulation* BulletPhysicsDriver::CreateSimulation()
{
    BulletSimulation* simulation = new BulletSimulation;
    simulation->driver = Ref<PhysicsDriver>(this);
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

Joint* BulletPhysicsDriver::CreateJoint()
{
    return new BulletJoint;
}

CharacterController* BulletPhysicsDriver::CreateCharacterController(Entity* entity, float radius, float height,
                                                                    float stepheight, float maxslope,
                                                                    float crouchheight)
{
    BulletCharacterController* controller = new BulletCharacterController;
    controller->entity = entity;
    // Entity and world may both be missing; the agent, the entity's shape and the controller list
    // are then left out, and the queries get no simulation.
    World* world = entity != nullptr ? entity->world : nullptr;
    if (world != nullptr)
        if (NavMesh* mesh = dynamic_cast<NavMesh*>(world->navmesh.Get()))
            controller->agent = new Agent(mesh, entity->GetPosition(true));
    // Slots 0 and 1 are the full-width standing and crouched cylinders, 2 and 3 the slim pair.
    // With radius 0.5 and height 1.8, slot 0 is 1.0 wide and centred at y 0.9, which puts its foot
    // at y 0; slot 2 is 0.9 wide.
    const float radii[4] = {radius, radius, radius * SlimCharacter, radius * SlimCharacter};
    const float lengths[4] = {height, crouchheight, height, crouchheight};
    for (int n = 0; n < 4; ++n)
    {
        float length = lengths[n];
        controller->shapes[n] = Ref<Shape>::Adopt(CreatePrimitiveShape(
            Shape::CylinderShape, Vec3(0, length / 2, 0), Vec3(0, 0, 0), Vec3(radii[n] * 2, length, radii[n] * 2)));
    }
    controller->MakeCollisions();
    controller->queries = std::make_unique<BulletCharacterQueries>(
        world != nullptr ? dynamic_cast<BulletSimulation*>(world->simulation.get()) : nullptr);
    if (world != nullptr && entity->body != nullptr) entity->SetShape(controller->shapes[0]);
    controller->radius = radius;
    controller->height = height;
    controller->maxslope = maxslope;
    controller->crouchheight = crouchheight;
    if (world != nullptr)
    {
        world->controllers.PushFront(controller);
        controller->worldlist = &world->controllers;
    }
    controller->stepheight = stepheight;
    return controller;
}

Shape* BulletPhysicsDriver::CreatePrimitiveShape(int kind, const Vec3& position, const Vec3& rotation,
                                                 const Vec3& size)
{
    auto primitive = std::make_unique<BulletPrimitive>(kind, position, rotation, size);
    // A trial build that refuses an unknown kind before a shape is allocated, so that there is
    // nothing to release; AddPart builds the collision that the shape keeps.
    if (primitive->MakeCollision() == nullptr) return nullptr;
    BulletShape* shape = new BulletShape;
    shape->driver = this;
    shape->kind = kind;
    shape->position = position;
    shape->rotation = rotation;
    shape->size = size;
    shape->AddPart(std::move(primitive));
    shape->FinishParts();
    return shape;
}

BulletShape* BulletPhysicsDriver::ShapeToExtend(Shape* shape)
{
    // A shape of another driver gives null, not a new shape, and the callers return that null
    // without adding anything.
    if (shape != nullptr) return dynamic_cast<BulletShape*>(shape);
    return static_cast<BulletShape*>(CreateShape());
}

Shape* BulletPhysicsDriver::CreateConvexHullShape(Surface* surface, Shape* shape)
{
    if (surface == nullptr) return nullptr;
    BulletShape* target = ShapeToExtend(shape);
    if (target == nullptr) return nullptr;
    // This also sets the shape's kind, so extending a shape of another kind turns it into a hull
    // shape.
    target->AddConvexHullPart(Positions(surface));
    target->FinishParts();
    return target;
}

Shape* BulletPhysicsDriver::CreatePolyMeshShape(Surface* surface, Shape* shape)
{
    if (surface == nullptr) return nullptr;
    BulletShape* target = ShapeToExtend(shape);
    if (target == nullptr) return nullptr;
    target->AddPolyMeshPart(Positions(surface), TriangleIndices(surface));
    target->FinishParts();
    return target;
}

Shape* BulletPhysicsDriver::CreateConvexDecompositionShape(Surface* surface)
{
    if (surface == nullptr) return nullptr;
    BulletTriangleMesh::Arrays mesh;
    for (const Vec3& p : Positions(surface)) mesh.vertices.insert(mesh.vertices.end(), {p.x, p.y, p.z});
    mesh.indices = TriangleIndices(surface);
    BulletShape* shape = static_cast<BulletShape*>(CreateShape());
    shape->kind = Shape::ConvexDecompositionShape;
    shape->AddPart(std::make_unique<BulletDecomposition>(mesh));
    shape->FinishParts();
    return shape;
}

Shape* BulletPhysicsDriver::CreateHeightfieldShape(int resolution, unsigned short* heights, float horizontalscale,
                                                   float verticalscale)
{
    BulletShape* shape = static_cast<BulletShape*>(CreateShape());
    shape->kind = Shape::HeightfieldShape;
    shape->AddPart(std::make_unique<BulletHeightfield>(resolution, heights, horizontalscale, verticalscale));
    return shape;
}

btConvexShape* BulletPhysicsDriver::CastSphere(const Vec3& radius)
{
    if (castsphere == nullptr)
    {
        // A multi-sphere is scaled axis by axis, where btSphereShape takes its radius from x
        // alone, so unequal radii give an ellipsoid.
        btVector3 center(0, 0, 0);
        btScalar unit = 1;
        castsphere = std::make_unique<btMultiSphereShape>(&center, &unit, 1);
    }
    // The base radius is 1, so the scale is the radii themselves: (0.5, 1, 0.5) is twice as tall
    // as it is wide. It replaces the previous call's scale and does not build up on it.
    castsphere->setLocalScaling(ToBt(radius));
    return castsphere.get();
}
