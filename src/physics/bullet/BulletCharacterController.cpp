/*
 * Moves a character in fixed steps: Update turns input or the navigation agent's position into a
 * desired horizontal velocity, limits the change, adds gravity and hands over to Move. Move goes
 * in two half steps, each followed by ResolveContacts against the entities in nearby and, unless
 * the character rises, by FindGround, which sets the feet on the ground. The velocity is then read
 * back from the distance really covered, so matrix is the authority on position and airborne,
 * groundvelocity and velocity carry over to the next update. GoToPoint, Follow and Stop only steer
 * the agent that Update runs after.
 */
#include "physics/bullet/BulletCharacterController.h"

#include <cmath>

#include "core/Time.h"
#include "math/Math.h"
#include "math/PickInfo.h"
#include "physics/PhysicsDriver.h"
#include "physics/Shape.h"
#include "physics/Simulation.h"
#include "physics/bullet/BulletBody.h"
#include "physics/bullet/BulletCollision.h"
#include "physics/bullet/BulletShape.h"
#include "scene/Entity.h"
#include "scene/SceneTerrain.h"
#include "scene/World.h"

namespace {
// Half of a step's displacement per sub-step.
const int SubSteps = 2;
// While airborne: the share of the input direction in the desired velocity,
// and the factor on maxacceleration.
const float AirControl = 0.05f;
const float AirAcceleration = 0.25f;
// Largest turn per step while navigating (degrees), and the least speed at
// which the controller turns; also the rest threshold.
const float NavigationTurn = 5;
const float RestSpeed = 0.01f;
// The ground probe reaches this far below the feet.
const float GroundProbeDepth = 0.1f;
// Push on a dynamic ground body: the force factor; the factor on the
// probe's length times the body's mass is 0, so a character presses on a
// body by its own vertical momentum alone.
const float GroundPushFactor = 20;
const float GroundPushDepthFactor = 0;
// The agent is moved to the entity when they drift further apart than this.
const float AgentResync = 1.5f;
// A followed entity is looked at again after this many milliseconds, give or
// take the jitter, and re-targeted when it moved further than the distance.
const int FollowRecheck = 1000;
const float FollowJitter = 250;
const float FollowRetarget = 1.5f;
// The terrain's slope is measured over this distance around the feet.
const float TerrainSlopeSpan = 0.05f;
// Degrees by which a normal worked out in floats may be off.
const float SlopeRounding = 0.01f;

float HorizontalLength(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}
}

// The answers object is owned and may be null: the character then meets only other characters and
// the terrain's elevation. The postures must be stored before MakeCollisions, which builds from
// them.
BulletCharacterController::BulletCharacterController(Entity* owner, float radius, float height, float stepheight,
                                                     float maxslope, float crouchheight,
                                                     const Ref<Shape> (&postures)[4],
                                                     std::unique_ptr<CharacterQueries> answers)
    : clock(Time::GetCurrent), queries(std::move(answers))
{
    entity = owner;
    MakeAgent();
    for (int n = 0; n < 4; ++n) shapes[n] = postures[n];
    MakeCollisions();
    World* world = entity != nullptr ? entity->world : nullptr;
    if (world != nullptr && entity->body != nullptr) entity->SetShape(shapes[0]);
    this->radius = radius;
    this->height = height;
    this->maxslope = maxslope;
    this->crouchheight = crouchheight;
    if (world != nullptr)
    {
        world->controllers.PushFront(this);
        worldlist = &world->controllers;
    }
    this->stepheight = stepheight;
}

// The order matters: Stop still needs the agent and the follower list, and GetEntityBody still
// needs entity, so entity is cleared last.
BulletCharacterController::~BulletCharacterController()
{
    Stop();
    for (Ref<Shape>& shape : shapes) shape = nullptr;
    LeaveWorldList();
    DropAgent();
    // The entity left character mode: its body is no longer kinematic.
    BulletBody* body = GetEntityBody();
    if (body != nullptr && !entity->Leaving()) body->MatchMode();
    entity = nullptr;
}

// Null without an entity, without a body, or when the body is not a Bullet one; callers test for
// it.
BulletBody* BulletCharacterController::GetEntityBody() const
{
    if (entity == nullptr) return nullptr;
    return dynamic_cast<BulletBody*>(entity->body.get());
}

// Builds one collision per posture at scale 1. Afterwards collisions[n] is never null, since a
// missing or partless shape gets an empty collision, while libraryshapes[n] is null for an empty
// one.
void BulletCharacterController::MakeCollisions()
{
    for (int n = 0; n < 4; ++n)
    {
        BulletShape* shape = dynamic_cast<BulletShape*>(shapes[n].Get());
        collisions[n] = shape != nullptr && shape->CountParts() > 0 ? shape->GetScaledCollision(Vec3(1, 1, 1), 0)
                                                                    : std::make_unique<BulletCollision>();
        if (collisions[n] == nullptr) collisions[n] = std::make_unique<BulletCollision>();
        libraryshapes[n] = collisions[n]->Empty() ? nullptr : collisions[n]->Build(btVector3(0, 0, 0));
    }
}

float BulletCharacterController::FacingOffset()
{
    return entity != nullptr ? entity->GetCharacterControllerAngle() : 0;
}

// --- Navigation.

void BulletCharacterController::MakeAgent()
{
    // Without a world or a navigation mesh agent stays null, and GoToPoint then fails; for that
    // reason each use of agent is guarded.
    World* world = entity != nullptr ? entity->world : nullptr;
    if (world != nullptr && world->navmesh != nullptr) agent = world->navmesh->CreateAgent(entity->GetPosition(true));
}

void BulletCharacterController::DropAgent()
{
    agent.reset();
}

void BulletCharacterController::PlaceAgent()
{
    if (agent == nullptr || entity == nullptr) return;
    Vec3 p = entity->GetPosition(true);
    agent->SetPosition(p.x, p.y, p.z);
}

// Also called by another character's controller when the two overlap. MakeAgent runs with the lock
// held, so it must not call Wake itself: a std::mutex cannot be locked twice by one thread. An
// agent that could not be made earlier, for want of a navigation mesh, gets another chance here.
void BulletCharacterController::Wake()
{
    std::lock_guard<std::mutex> lock(wakelock);
    asleep = false;
    if (agent == nullptr) MakeAgent();
}

bool BulletCharacterController::SendAgent(const Vec3& point)
{
    return agent != nullptr && agent->GoToPoint(point.x, point.y, point.z);
}

void BulletCharacterController::LeaveFollowers()
{
    if (followerlist != nullptr) followerlist->Erase(this);
    followerlist = nullptr;
    followtarget = nullptr;
}

// Ends any following, even when called from Follow. Returns false and puts the character to sleep
// when there is no agent or the agent refuses the point; destination is stored either way.
bool BulletCharacterController::GoToPoint(float x, float y, float z, float speed, float acceleration)
{
    Wake();
    if (agent != nullptr)
    {
        agent->SetWalk(speed, acceleration, true);
        navigating = agent->GoToPoint(x, y, z);
    }
    else
        navigating = false;
    destination = Vec3(x, y, z);
    LeaveFollowers();
    if (!navigating) Sleep();
    return navigating;
}

bool BulletCharacterController::Follow(Entity* target, float speed, float acceleration)
{
    if (target == nullptr)
    {
        Stop();
        return false;
    }
    // Asking again for the entity already followed returns false and changes nothing, the speed
    // and acceleration included.
    if (target == followtarget) return false;
    LeaveFollowers();
    maxacceleration = acceleration;
    Vec3 p = target->GetPosition(true);
    if (!GoToPoint(p.x, p.y, p.z, speed, acceleration)) return false;
    // Set only after GoToPoint, whose LeaveFollowers would clear both again. The list belongs to
    // the target, so followerlist is kept to let LeaveFollowers take this controller out of it.
    followtarget = target;
    followerlist = &target->followers;
    followerlist->PushFront(this);
    return true;
}

void BulletCharacterController::Stop()
{
    LeaveFollowers();
    navigating = false;
    if (agent != nullptr) agent->Stop();
}

void BulletCharacterController::UpdateNavigation()
{
    if (!navigating && followtarget == nullptr) return;
    Vec3 here = entity->GetPosition(true);
    // A character held back by contacts falls behind its agent; past the limit the agent is
    // brought back to the character rather than the reverse.
    if (agent != nullptr && agent->GetPosition().DistanceToPoint(here) > AgentResync)
    {
        agent->SetPosition(here.x, here.y, here.z);
        asleep = false;
    }
    if (followtarget == nullptr) return;
    asleep = false;
    int now = clock();
    if (now - followtime <= FollowRecheck) return;
    // The jitter is stored in the time itself, so the next look comes 750 to 1250 ms from now.
    // With now at 5000 and a jitter of 200, followtime is 5200 and the next look waits until the
    // clock is past 6200.
    followtime = static_cast<int>(now + Math::Random(-FollowJitter, FollowJitter));
    Vec3 p = followtarget->GetPosition(true);
    if (p.DistanceToPoint(destination) > FollowRetarget)
    {
        navigating = SendAgent(p);
        // Stored even if the agent refused the point, so a new attempt waits until the target is
        // more than 1.5 away from here.
        destination = p;
    }
}

// --- Placement.

void BulletCharacterController::SetMatrix(const Mat4& m)
{
    entity->SetMatrix(m, true);
    if (agent != nullptr) agent->SetPosition(m.t.x, m.t.y, m.t.z);
}

void BulletCharacterController::SetRotation(float pitch, float yaw, float roll, bool global)
{
    // Update builds rotation from angle alone, so the yaw has to be kept here or the next update
    // would turn the character back.
    angle = yaw;
    bool locked = entity->lockcount > 0;
    entity->lockcount = 1;
    entity->SetRotation(pitch, yaw, roll, global);
    entity->lockcount = locked ? 1 : 0;
    if (!locked) entity->UpdateKidsMatrices();
}

void BulletCharacterController::AddForce(const Vec3& force)
{
    float mass = entity != nullptr ? entity->GetMass() : 0;
    // Rejects zero mass before the division. The force changes the velocity at once, with no time
    // factor: 20 on a mass of 10 adds 2.
    if (!(mass > 0)) return;
    velocity += force / mass;
}

void BulletCharacterController::PlaceBody()
{
    BulletBody* body = GetEntityBody();
    if (body == nullptr) return;
    // Only the rotation and the feet's position go to the body, so a scale in matrix does not
    // reach it.
    Mat4 feet;
    feet.SetRotation(rotation);
    feet.t = Vec4(matrix.t.x, matrix.t.y, matrix.t.z, 1);
    body->PlaceKinematic(feet, rotation);
}

// --- The update.

void BulletCharacterController::Update()
{
    float c = Math::Cos(angle);
    float s = Math::Sin(angle);
    touchingtrigger = false;
    // Must run before the test of asleep: following an entity, or an agent that drifted away,
    // clears the flag.
    UpdateNavigation();
    if (asleep)
    {
        // The entity's last placement comes to rest on the feet, not part way through the last move.
        prevmatrix = matrix;
        prevrotation = rotation;
        return;
    }

    Simulation* simulation = entity->world != nullptr ? entity->world->simulation.get() : nullptr;
    laststep = simulation != nullptr ? simulation->stepcounter : laststep;
    prevmatrix = matrix;
    prevrotation = rotation;
    Shape* posture = shapes[CurrentShape()];
    if (posture != nullptr && entity->GetShape() != posture) entity->SetShape(posture);

    Vec3 t = matrix.GetTranslation();
    Vec3 desired;
    if (navigating && agent != nullptr)
    {
        Vec3 walker = agent->GetPosition();
        // Asks for the speed that closes the gap to the agent in one step: were there 60 steps per
        // second, a gap of 0.1 would ask for 6. The acceleration limits below still apply.
        desired.x = (walker.x - t.x) * Simulation::StepsPerSecond;
        desired.z = (walker.z - t.z) * Simulation::StepsPerSecond;
    }
    else if (GetAirborne())
    {
        // In the air 95% of the present velocity is kept: with velocity.x at 4 and a turned input
        // of 2, the result is 3.8 + 0.1 = 3.9.
        desired.x = (1 - AirControl) * velocity.x + AirControl * (c * input.x + s * input.z);
        desired.z = (1 - AirControl) * velocity.z + AirControl * (c * input.z - s * input.x);
    }
    else
    {
        // Turns the input from the character's frame into the world's: at angle 90, an input.z of
        // 1 becomes desired.x 1 and desired.z 0.
        desired.x = c * input.x + s * input.z;
        desired.z = c * input.z - s * input.x;
    }
    if (input.y > 0) velocity.y += input.y;
    desired += groundvelocity;
    desired.y = 0;
    // Cleared after it was added, so the first update after leaving a moving ground still carries
    // its velocity. Here airborne is the result of the previous Move.
    if (airborne) groundvelocity = Vec3();

    if (!(entity->GetMass() > 0))
    {
        // A massless character stands; its pending jump goes with this update
        // rather than being added to the velocity again at every one.
        input.y = 0;
        if (agent != nullptr && !navigating && followtarget == nullptr) SendAgent(t);
        stale = false;
        PlaceBody();
        return;
    }

    Vec3 change = desired - velocity;
    change.y = 0;
    float allowed = airborne ? maxacceleration * AirAcceleration : maxacceleration;
    // Slowing down uses maxdeceleration, in the air as well. Only horizontal speeds are compared,
    // so a fast fall does not count as moving too fast.
    if (HorizontalLength(velocity) > HorizontalLength(desired)) allowed = maxdeceleration;
    float length = change.Length();
    velocity += change.Normalize() * Math::Min(allowed, length);

    float speed = HorizontalLength(velocity);
    float wanted = HorizontalLength(desired);
    // Puts the whole horizontal velocity onto the desired direction, so no sideways rest of the
    // old one remains. With nothing wanted there is no direction, and the division would be by
    // zero.
    if (wanted > 0)
    {
        float along = Math::Inc(wanted, speed, maxacceleration);
        velocity.x = desired.x / wanted * along;
        velocity.z = desired.z / wanted * along;
    }
    if (navigating && velocity.Length() > RestSpeed)
        angle = Math::IncAngle(Math::ATan2(velocity.x, velocity.z), angle, NavigationTurn);
    if (entity->GetGravityMode() && entity->world != nullptr)
        velocity += entity->world->gravity / Simulation::StepsPerSecond;

    Move();

    // Comes after Move, which settles airborne, groundvelocity and touchingtrigger. A character
    // inside a trigger stays awake, because the trigger is reported only from contacts resolved in
    // an update.
    if (!navigating && followtarget == nullptr && groundvelocity.Length() < RestSpeed &&
        velocity.Length() < RestSpeed && input.x == 0 && input.y == 0 && input.z == 0 && !airborne &&
        !touchingtrigger)
        Sleep();
    nearby.clear();
    // A jump is an impulse for one update; left in place it would be added to velocity.y again at
    // the next.
    input.y = 0;
    t = matrix.GetTranslation();
    // Keeps an idle agent at the character's feet, so that it does not stay behind and a later
    // route starts from here.
    if (agent != nullptr && !navigating && followtarget == nullptr) SendAgent(t);
    rotation = Quat(Vec3(0, angle, 0));
    stale = false;
    PlaceBody();
}

// Entities are gathered once for both half steps. airborne starts as true and only FindGround
// clears it, so a rising character, which is not probed, counts as airborne.
void BulletCharacterController::Move()
{
    airborne = true;
    Vec3 start = matrix.GetTranslation();
    Vec3 step = velocity / Simulation::StepsPerSecond;
    GatherNearbyEntities();
    bool landed = false;
    for (int n = 0; n < SubSteps; ++n)
    {
        Vec3 t = matrix.GetTranslation() + step * (1.0f / SubSteps);
        matrix.t = Vec4(t.x, t.y, t.z, 1);
        ResolveContacts();
        // A rising character is not probed, or a jump would be pulled back to the ground in its
        // first step.
        if (velocity.y <= 0 && FindGround())
        {
            landed = true;
            // The second half step goes on level, since the feet already rest on the ground.
            step.y = 0;
        }
    }
    // Taken from the real displacement, so whatever a wall took away is lost from the velocity
    // too. The two lines below keep a climbed step or a push upwards from becoming a jump.
    velocity = (matrix.GetTranslation() - start) * Simulation::StepsPerSecond;
    if (!airborne) velocity.y = Math::Min(velocity.y, 0.0f);
    if (landed) velocity.y = 0;
}

// --- The ground.

bool BulletCharacterController::GroundConsiders(Body* body)
{
    // The character's own body would otherwise carry it. Terrain is left out because TerrainGround
    // answers for it by elevation.
    if (body == nullptr || body->entity == nullptr || body == GetEntityBody()) return false;
    if (body->entity->GetClass() == Object::TerrainClass) return false;
    PhysicsDriver* driver = entity != nullptr ? entity->physicsdriver : nullptr;
    if (driver == nullptr) return false;
    return driver->GetCollisionResponse(entity->GetCollisionType(), body->entity->GetCollisionType()) ==
           Collision::Collide;
}

// Shared by the ground probe and ResolveBody, so a face is judged alike by both. With maxslope 45,
// a slope of 45.005 passes and 45.02 does not, except on terrain, which adds its own rounding.
bool BulletCharacterController::Walkable(float slope, Entity* ground)
{
    float tolerance = SlopeRounding;
    if (SceneTerrain* terrain = TerrainOf(ground)) tolerance += terrain->GetSlopeRounding();
    return slope <= maxslope + tolerance;
}

bool BulletCharacterController::FindGround()
{
    Vec3 t = matrix.GetTranslation();
    // Starting a step's height above the feet lets the probe find a ledge to climb: with the feet
    // at 2 and stepheight 0.5 it runs from 2.5 to 1.9, and a top at 2.3 lifts the feet there.
    Vec3 start(t.x, t.y + stepheight, t.z);
    groundprobedepth = GroundProbeDepth;
    Vec3 end(t.x, t.y - groundprobedepth, t.z);
    PickInfo pick;
    if (!CastGround(start, end, pick)) return false;
    airborne = false;
    // Ground just below the feet ends the airborne state but does not hold them: the character
    // keeps sinking until the ground is level with the feet or above.
    if (pick.position.y < t.y) return false;
    Entity* ground = pick.entity;
    groundvelocity = ground != nullptr ? ground->GetPointVelocity(pick.position) : Vec3();
    matrix.t.y = pick.position.y;
    if (ground != nullptr && ground->GetCollisionType() == Collision::Scene && ground->GetMass() > 0)
    {
        // velocity.y is at most 0 here and PickGroundHit reverses the normal, so the force points
        // into the ground. A mass of 10 falling at 0.5 gives -5, times 20 a push of 100.
        float push = entity->GetMass() * velocity.y +
                     std::fabs(start.y - end.y) * GroundPushDepthFactor * ground->GetMass();
        ground->AddPointForce(-pick.normal * push * GroundPushFactor, Vec3(t.x, pick.position.y, t.z), true);
    }
    if (ground != nullptr && entity->physicsdriver != nullptr)
    {
        float speed = (ground->GetVelocity(true) - entity->GetVelocity(true)).Length();
        entity->physicsdriver->AddCollision(ground->body.get(), entity->body.get(), pick.position, pick.normal,
                                            speed, 0);
    }
    // Done after the push, which needs the falling speed; the second half step then finds 0 and
    // does not push again.
    velocity.y = Math::Max(velocity.y, 0.0f);
    return true;
}

bool BulletCharacterController::CastGround(const Vec3& start, const Vec3& end, PickInfo& pick)
{
    hitcount = queries != nullptr ? queries->SweepGround(*this, start, end, hits) : 0;
    bool found = PickGroundHit(start, end, pick);
    // The terrain is asked last and overwrites pick only where it is higher than the body found.
    if (TerrainGround(end, found, pick)) return true;
    return found;
}

bool BulletCharacterController::TerrainGround(const Vec3& end, bool found, PickInfo& pick)
{
    World* world = entity != nullptr ? entity->world : nullptr;
    SceneTerrain* terrain = world != nullptr ? world->terrain : nullptr;
    if (terrain == nullptr) return false;
    Vec3 t = matrix.GetTranslation();
    float h = terrain->GetElevation(t.x, t.z);
    if (!(h > end.y) || (found && !(h > pick.position.y))) return false;
    // The terrain obeys the slope rule of every other ground.
    Vec3 normal = TerrainSurfaceNormal(terrain, t.x, t.z);
    // The angle between the normal and the vertical, in degrees: a normal.y of 0.5 gives 90 - 30 =
    // 60.
    if (!(normal.y > 0) || !Walkable(90 - Math::ASin(normal.y), terrain)) return false;
    pick.entity = terrain;
    pick.position = Vec3(t.x, h, t.z);
    pick.normal = terrain->GetNormal(t.x, t.z);
    return true;
}

SceneTerrain* BulletCharacterController::TerrainOf(Entity* ground)
{
    World* world = ground != nullptr ? ground->world : nullptr;
    return world != nullptr && world->terrain == ground ? world->terrain : nullptr;
}

Vec3 BulletCharacterController::TerrainSurfaceNormal(SceneTerrain* terrain, float x, float z)
{
    float d = TerrainSlopeSpan;
    float dx = terrain->GetElevation(x + d, z) - terrain->GetElevation(x - d, z);
    float dz = terrain->GetElevation(x, z + d) - terrain->GetElevation(x, z - d);
    return Vec3(-dx, 2 * d, -dz).Normalize();
}

bool BulletCharacterController::PickGroundHit(const Vec3& start, const Vec3& end, PickInfo& pick)
{
    bool found = false;
    for (int n = 0; n < hitcount && n < CharacterQueries::MaxGroundHits; ++n)
    {
        const CharacterQueries::GroundHit& hit = hits[n];
        if (hit.body == nullptr) continue;
        // The contact is moved along by the share of the sweep done: from 2.5 to 1.9 at parameter
        // 0.5, it goes down 0.3.
        Vec3 point = hit.point + (end - start) * hit.parameter;
        // Higher than a step above the feet, so it cannot be climbed.
        if (start.y < point.y) continue;
        if (!(hit.normal.y > 0)) continue;
        if (!Walkable(90 - Math::ASin(hit.normal.y), hit.body->entity)) continue;
        // The highest walkable point wins; of equal ones the first stays.
        if (found && !(point.y > pick.position.y)) continue;
        found = true;
        pick.entity = hit.body->entity;
        pick.position = point;
        pick.normal = -hit.normal;
    }
    return found;
}

void BulletCharacterController::GatherNearbyEntities()
{
    nearby.clear();
    if (entity == nullptr || entity->world == nullptr) return;
    Vec3 t = matrix.GetTranslation();
    Vec3 here = entity->GetPosition(true);
    CharacterControllerList::Walk walk(entity->world->controllers);
    while (CharacterController* other = walk.Step())
    {
        Entity* e = other->entity;
        if (e == nullptr || e == entity || e->Hidden() || e->GetPhysicsMode() != Entity::CharacterPhysics) continue;
        if (e->GetPosition(true).DistanceToPoint(here) < 2 * height) nearby.push_back(e);
    }
    if (queries == nullptr) return;
    // The margin of 1 leaves room for the step's movement: radius 0.4 and height 1.8 with the feet
    // at the origin give -1.4 to 1.4 sideways and -1 to 2.8 upwards.
    AABB box(Vec3(t.x - radius - 1, t.y - 1, t.z - radius - 1), Vec3(t.x + radius + 1, t.y + height + 1, t.z + radius + 1));
    nearbodies.clear();
    queries->BodiesInBox(*this, box, nearbodies);
    for (Body* body : nearbodies)
    {
        // The terrain is among them: its walkable slopes are left to the ground
        // probe like any other, its steep ones push the character back.
        Entity* e = body != nullptr ? body->entity : nullptr;
        if (e == nullptr || e->Hidden() || e->GetPhysicsMode() != Entity::RigidBodyPhysics) continue;
        nearby.push_back(e);
    }
}
