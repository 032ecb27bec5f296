// The contact resolution of the Bullet character controller: after each half
// move, the feet are pushed out of steep faces, walls and ceilings of the
// nearby bodies and out of other characters; walkable contacts and step
// risers are left to the ground probe.
#include <cmath>
#include <string>

#include "math/Math.h"
#include "math/Plane.h"
#include "physics/PhysicsDriver.h"
#include "physics/Simulation.h"
#include "physics/bullet/BulletCharacterController.h"
#include "scene/Entity.h"
#include "scene/World.h"
#include "terrain/Terrain.h"

namespace {
// Contacts whose penetration (after the clamp) is below this are ignored.
const float LeastPenetration = 0.01f;
// The least upward normal of a steep face whose push is made horizontal.
const float SteepFaceRise = 0.001f;
// Slopes above this, at the feet, are step risers.
const float RiserSlope = 89;
// The reference point of the contact planes lies at this share of the
// standing height; the push on a body with mass and the controller's share of
// the correction against it use the same factor.
const float Half = 0.5f;
const float StepsPerSecond = BulletCharacterController::StepsPerSecond;

const std::string CollisionFunction = "Collision";

float Slope(const Vec3& normal)
{
    return 90 - Math::ASin(Math::Clamp(normal.y, -1, 1));
}

// Tells e's script of other, unless e was released during this update.
void TellScript(Entity* e, Entity* other, const Vec3& position, const Vec3& normal)
{
    if (e->GetRefCount() == 0 || !e->hascollision) return;
    e->CallFunction(CollisionFunction, other, position, normal, 0);
}
}

void BulletCharacterController::ResolveContacts()
{
    if (entity == nullptr) return;
    Vec3 t = matrix.GetTranslation();
    Vec3 reference(t.x, t.y + Half * height, t.z);
    float mass = entity->GetMass();
    for (size_t n = 0; n < nearby.size(); ++n)
    {
        Entity* other = nearby[n];
        if (other->GetPhysicsMode() == Entity::RigidBodyPhysics)
            ResolveBody(other, reference, mass);
        else if (other->GetPhysicsMode() == Entity::CharacterPhysics)
            ResolveCharacter(other, mass);
        Vec3 moved = matrix.GetTranslation() + correctionmin + correctionmax;
        matrix.t = Vec4(moved.x, moved.y, moved.z, 1);
        correctionmin = Vec3();
        correctionmax = Vec3();
    }
}

void BulletCharacterController::ResolveBody(Entity* other, const Vec3& reference, float mass)
{
    Body* body = other->body.get();
    if (body == nullptr || queries == nullptr) return;
    float othermass = body->entity != nullptr ? body->entity->GetMass() : 0;
    PhysicsDriver* driver = body->driver;
    Body* own = entity->body.get();
    if (driver == nullptr || own == nullptr) return;
    int response = driver->GetCollisionResponse(body->collisiontype, own->collisiontype);
    if (response == Collision::None) return;
    Vec3 t = matrix.GetTranslation();
    if (response == Collision::Trigger)
    {
        if (queries->Overlaps(*this, t, body))
        {
            driver->AddCollision(own, body, Vec3(), Vec3(), 0, 0);
            touchingtrigger = true;
        }
        return;
    }

    // The pair test meets a terrain triangle by triangle: where an edge between
    // two triangles runs through the character, its normal points out sideways
    // through that edge, even on level ground. What the character meets there
    // is the terrain's surface.
    Terrain* terrain = dynamic_cast<Terrain*>(other);
    CharacterQueries::Contact contacts[CharacterQueries::MaxContacts];
    int count = queries->Contacts(*this, t, body, contacts);
    for (int n = 0; n < count && n < CharacterQueries::MaxContacts; ++n)
    {
        const Vec3& p = contacts[n].point;
        Vec3 normal = terrain != nullptr ? TerrainSurfaceNormal(terrain, p.x, p.z) : contacts[n].normal;
        float depth = contacts[n].depth;
        if (depth == 0) continue;
        if (maxcorrection > 0) depth = Math::Min(depth, maxcorrection);
        if (depth < LeastPenetration) continue;
        if (Plane(p, normal.Normalize()).DistanceToPoint(reference) < 0) continue;
        if (response == Collision::Collide && body->entity != nullptr && othermass > 0)
            body->entity->AddPointForce(-normal * depth * StepsPerSecond * mass * Half, p, true);
        float slope = Slope(normal);
        bool walkable = Walkable(slope, other);
        if (normal.y > 0 && p.y > t.y + stepheight && walkable) continue;
        if (p.y <= t.y + stepheight && (walkable || slope > RiserSlope || normal.y < 0)) continue;
        if (normal.y >= SteepFaceRise) normal.y = 0;
        if (normal.x == 0 && normal.y == 0 && normal.z == 0) continue;
        Vec3 correction = normal * depth;
        if (response == Collision::Collide)
        {
            float share = othermass == 0 ? 1 : Half;
            Vec3 c = correction * share;
            correctionmin = Vec3(Math::Min(correctionmin.x, c.x), Math::Min(correctionmin.y, c.y),
                                 Math::Min(correctionmin.z, c.z));
            correctionmax = Vec3(Math::Max(correctionmax.x, c.x), Math::Max(correctionmax.y, c.y),
                                 Math::Max(correctionmax.z, c.z));
        }
        driver->AddCollision(own, body, p, correction, depth, 0);
    }
}

void BulletCharacterController::ResolveCharacter(Entity* other, float)
{
    CharacterController* them = other->controller;
    if (them == nullptr) return;
    Vec3 t = matrix.GetTranslation();
    Vec3 tc = them->matrix.GetTranslation();
    if (tc.y > t.y + GetHeight() || t.y > tc.y + them->GetHeight()) return;
    Vec3 separation(t.x - tc.x, 0, t.z - tc.z);
    float overlap = radius + them->radius - separation.Length();
    if (overlap <= 0) return;
    them->Wake();
    PhysicsDriver* driver = entity->world != nullptr && entity->world->simulation != nullptr
                                ? entity->world->simulation->driver.Get()
                                : entity->physicsdriver.Get();
    if (driver == nullptr) return;
    int response = driver->GetCollisionResponse(entity->GetCollisionType(), other->GetCollisionType());
    if (response == Collision::None) return;
    if (response == Collision::Trigger)
    {
        TellScript(other, entity, Vec3(), Vec3());
        TellScript(entity, other, Vec3(), Vec3());
        return;
    }
    if (maxcorrection > 0) overlap = Math::Min(overlap, maxcorrection);
    Vec3 q = separation.Normalize() * (overlap / 2);
    if (!navigating)
    {
        correctionmin.x = Math::Min(correctionmin.x, q.x);
        correctionmin.z = Math::Min(correctionmin.z, q.z);
        correctionmax.x = Math::Max(correctionmax.x, q.x);
        correctionmax.z = Math::Max(correctionmax.z, q.z);
    }
    other->AddForce(-q * StepsPerSecond, true);
    Vec3 meeting = entity->mat.GetTranslation() + q;
    TellScript(other, entity, meeting, q);
    TellScript(entity, other, meeting, q);
}
