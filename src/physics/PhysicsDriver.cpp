/*
 * Keeps the table of which collision types respond to each other and collects the contacts
 * reported during a physics step. A new driver empties the table, then writes the default pairs
 * into it. Setting and reading a response both order the pair first, so one half of the square
 * table serves both orders. Contacts go into one list per thread index, each with its own counter,
 * and the current driver is held by the registry.
 */
#include "physics/PhysicsDriver.h"

#include "files/DriverRegistry.h"
#include "physics/Body.h"
#include "physics/Shape.h"

namespace {
// The pairs that respond by default, in the order the table is filled.
struct DefaultResponse
{
    int typea;
    int typeb;
    int response;
};
// A pair not listed stays at None: Debris with Character, for example, gets no response until one
// is set.
const DefaultResponse DefaultResponses[] = {
    {Collision::Scene, Collision::Character, Collision::Collide},
    {Collision::Character, Collision::Character, Collision::Collide},
    {Collision::Prop, Collision::Character, Collision::Collide},
    {Collision::Debris, Collision::Scene, Collision::Collide},
    {Collision::Debris, Collision::Prop, Collision::Collide},
    {Collision::Scene, Collision::Prop, Collision::Collide},
    {Collision::Prop, Collision::Prop, Collision::Collide},
    {Collision::Character, Collision::Trigger, Collision::Trigger},
    {Collision::Character, Collision::Fluid, Collision::Trigger},
    {Collision::Projectile, Collision::Prop, Collision::Collide},
    {Collision::Projectile, Collision::Scene, Collision::Collide},
    {Collision::LineOfSight, Collision::Scene, Collision::Collide},
};

bool ValidType(int type)
{
    return type >= 0 && type < PhysicsDriver::CollisionTypeCount;
}

using Registry = DriverRegistry<PhysicsDriver>;
}

PhysicsDriver* PhysicsDriver::GetCurrent()
{
    return Registry::CurrentOrDefault();
}

PhysicsDriver* PhysicsDriver::SetCurrent(PhysicsDriver* driver)
{
    return Registry::Exchange(driver);
}

PhysicsDriver::PhysicsDriver()
{
    // The table has no initializer, so its cells are indeterminate until this call; it must come
    // before the defaults.
    ClearCollisionResponses();
    for (const DefaultResponse& entry : DefaultResponses)
        SetCollisionResponse(entry.typea, entry.typeb, entry.response);
}

PhysicsDriver::~PhysicsDriver()
{
    picksphere = nullptr;
    Registry::Forget(this);
}

void PhysicsDriver::AddCollision(Body* body0, Body* body1, const Vec3& position, const Vec3& normal, float speed,
                                 int thread)
{
    if (thread < 0 || thread >= CollisionListCount) return;
    if (body0 == nullptr || body1 == nullptr) return;
    if (body0->entity == nullptr || body1->entity == nullptr) return;
    // The counter, not the list's size, tells how many records are valid. The list only grows
    // here, so once the counter is set back, old records are overwritten without a new allocation.
    int count = ++collisioncounts[thread];
    std::vector<Collision>& list = collisionlists[thread];
    if (static_cast<int>(list.size()) < count) list.resize(count);
    Collision& record = list[count - 1];
    record.body0 = body0;
    record.body1 = body1;
    record.position = position;
    record.normal = normal;
    record.speed = speed;
}

void PhysicsDriver::ClearCollisionResponses()
{
    for (auto& row : collisionresponses)
        for (int& cell : row) cell = Collision::None;
}

void PhysicsDriver::SetCollisionResponse(int typea, int typeb, int response)
{
    if (!ValidType(typea) || !ValidType(typeb)) return;
    // Debris (5) with Scene (2) is stored at [2][5], the cell that Scene with Debris also reaches.
    if (typea > typeb)
        collisionresponses[typeb][typea] = response;
    else
        collisionresponses[typea][typeb] = response;
}

int PhysicsDriver::GetCollisionResponse(int typea, int typeb)
{
    // Entities take any collision type from scripts: outside the table nothing responds.
    if (!ValidType(typea) || !ValidType(typeb)) return Collision::None;
    return typea > typeb ? collisionresponses[typeb][typea] : collisionresponses[typea][typeb];
}
