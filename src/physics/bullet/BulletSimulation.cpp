/*
 * Runs one world's Bullet physics in fixed steps of game time, then places entities between their
 * last two states. Each step has two halves. Inside the library's advance, the near callback sorts
 * every candidate pair into ignored, trigger or solid, and adds trigger overlaps and touching
 * contact points to the driver's collision list. Afterwards that list is played out to entities,
 * and bodies in transformedbodies hand their transforms over and join movedbodies, which
 * interpolation reads. Entity code runs in the middle of this and may delete bodies, so a
 * departing body has to go through Forget, which clears its list links and any record still being
 * dispatched.
 */
#include "physics/bullet/BulletSimulation.h"

#include <cmath>
#include <string>

#include "core/Debug.h"
#include "core/GCSuspension.h"
#include "core/ScopeGuards.h"
#include "core/Time.h"
#include "physics/PhysicsDriver.h"
#include "physics/bullet/BulletConvert.h"
#include "physics/bullet/BulletJoint.h"
#include "scene/Entity.h"
#include "scene/World.h"

namespace {
// Contact solving: the library tries this many turned copies of a convex pair
// when a step finds fewer than this many points, so boxes rest on a face at once.
const int MultipointIterations = 3;
const int MultipointThreshold = 3;
// Below this tangential speed at a contact the surfaces stick: static friction
// holds, above it kinetic friction slides.
const btScalar StaticFrictionSpeed = 0.01f;

const std::string CollisionFunction = "Collision";


// Relies on each user pointer in this world being a BulletBody or null; callers test for null
// before using the result.
BulletBody* BodyOf(const btCollisionObject* object)
{
    return static_cast<BulletBody*>(object->getUserPointer());
}

// Takes a world-space point. The library wants the offset from the centre of mass and returns
// linear velocity plus the spin's share at that offset. Objects that are not rigid bodies count as
// standing still.
btVector3 VelocityAt(const btCollisionObject* object, const btVector3& point)
{
    const btRigidBody* body = btRigidBody::upcast(object);
    if (body == nullptr) return btVector3(0, 0, 0);
    return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

// Whether a closest-points query of a pair finds them touching or overlapping.
class OverlapResult : public btManifoldResult
{
public:
    OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
    // Replaces the base version, which would store the point in a manifold; this query has none.
    // Depth is a signed distance, so 0 (just touching) counts and a positive gap does not. One
    // touching point is enough, and later separated points do not clear the flag.
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override
    {
        if (depth <= 0) touching = true;
    }

    bool touching = false;
};

int GameClock()
{
    return Time::GetCurrent();
}
}

// The library's dispatcher, knowing the simulation whose pairs it handles.
class BulletDispatcher : public btCollisionDispatcher
{
public:
    BulletDispatcher(btCollisionConfiguration* configuration, BulletSimulation* simulation)
        : btCollisionDispatcher(configuration), simulation(simulation)
    {
    }

    BulletSimulation* const simulation;
};

// Static because the library takes a plain function pointer. The downcast holds because the
// constructor installs this callback on a BulletDispatcher and nothing else.
void BulletSimulation::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                    const btDispatcherInfo& info)
{
    static_cast<BulletDispatcher&>(dispatcher).simulation->HandlePair(pair, info);
}

BulletSimulation::BulletSimulation() : clock(GameClock)
{
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    configuration->setConvexConvexMultipointIterations(MultipointIterations, MultipointThreshold);
    dispatcher = std::make_unique<BulletDispatcher>(configuration.get(), this);
    dispatcher->setNearCallback(NearCallback);
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The library world keeps raw pointers to these four objects and deletes none of them, so they
    // must outlive it.
    library = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                        configuration.get());
    // Gravity reaches each body with its force (BulletBody::ApplyForces).
    library->setGravity(btVector3(0, 0, 0));
}

BulletSimulation::~BulletSimulation()
{
    // Joints that outlive the world (theirs and their entities' deletion
    // waits for a collection suspension to end) keep no constraint in it.
    while (library->getNumConstraints() > 0)
    {
        // Constraints go before bodies, since each one refers to the bodies it joins. Every pass
        // must take the last constraint out of the world, through Unlink or directly, or the loop
        // would not end.
        btTypedConstraint* constraint = library->getConstraint(library->getNumConstraints() - 1);
        BulletJoint* joint = static_cast<BulletJoint*>(constraint->getUserConstraintPtr());
        if (joint != nullptr)
            joint->Unlink(nullptr);
        else
            library->removeConstraint(constraint);
    }
    btCollisionObjectArray& objects = library->getCollisionObjectArray();
    while (objects.size() > 0)
    {
        // Same pattern as above: the last object is taken each time, and DestroyRigidBody has to
        // remove it from the world for the loop to advance.
        btCollisionObject* object = objects[objects.size() - 1];
        BulletBody* body = BodyOf(object);
        if (body != nullptr)
            body->DestroyRigidBody();
        else
            library->removeCollisionObject(object);
    }
    while (BulletBody* body = movedbodies.Front()) Forget(body);
    while (BulletBody* body = transformedbodies.Front()) Forget(body);
}

void BulletSimulation::Update()
{
    // Entity functions called during a step can reach Update again; without this guard steps would
    // nest inside the library's own.
    if (stepping) return;
    double now = clock();
    // Starting from the first non-zero reading means time that passed before it is not simulated
    // as a burst of steps. While the clock still reads 0 this simply repeats on the next call.
    if (lastupdatetime == 0.0) lastupdatetime = now;
    double elapsed = now - lastupdatetime;
    // Example: 40 ms elapsed is 2.4 steps, so 2 run and about 6.67 ms remain. That remainder is
    // left in lastupdatetime below, so no time is lost between calls, and StepFraction then gives
    // about 0.4.
    int steps = static_cast<int>(std::floor(elapsed / StepMilliseconds));
    double remainder = elapsed - steps * StepMilliseconds;
    if (steps > 0)
    {
        ScopedFlag running(stepping);
        for (int step = 0; step < steps; ++step)
        {
            // Emptied before every step, so after several steps the list holds the last one's
            // bodies. When no step is due it stays as it was, and Interpolate keeps placing the
            // same bodies on calls between steps.
            while (BulletBody* body = movedbodies.Front())
            {
                movedbodies.Erase(body);
                body->inmovedlist = false;
            }
            PreStep();
            StepLibrary();
            PostStep();
        }
        lastupdatetime = now - remainder;
    }
    // Outside the condition on purpose: entities move smoothly even on calls where no whole step
    // has elapsed.
    Interpolate();
}

void BulletSimulation::PreStep()
{
    // Advanced before anything else in the step, because CopyBackMoved compares it with laststep
    // to tell whether a body was already handled.
    ++stepcounter;
    if (world != nullptr && world->navmesh != nullptr) world->navmesh->UpdateCrowd(StepSeconds);
    if (world != nullptr) world->UpdatePhysicsEntities();
    ResetCollisions();
}

void BulletSimulation::ResetCollisions()
{
    if (driver == nullptr) return;
    // Resets the counts of all the lists but leaves the records in place, so a list can be longer
    // than its count. Readers must stop at the count.
    for (int& count : driver->collisioncounts) count = 0;
}

void BulletSimulation::StepLibrary()
{
    Vec3 gravity = world != nullptr ? world->GetGravity() : Vec3();
    btCollisionObjectArray& objects = library->getCollisionObjectArray();
    // Forces are handed over anew for each step, with the gravity the world has at that moment;
    // without a world a default vector is passed.
    for (int n = 0; n < objects.size(); ++n)
        if (BulletBody* body = BodyOf(objects[n])) body->ApplyForces(gravity);
    for (int n = 0; n < library->getNumConstraints(); ++n)
        if (auto* joint = static_cast<BulletJoint*>(library->getConstraint(n)->getUserConstraintPtr()))
            joint->WakeWhileDriving();
    // Zero substeps makes the library advance by exactly the given time in one go, without its own
    // accumulator or interpolation. Update already does both, and doing them twice would make
    // motion drift from the game clock.
    library->stepSimulation(StepSeconds, 0);
}

void BulletSimulation::PostStep()
{
    if (world != nullptr)
    {
        CharacterControllerList::Walk walk(world->controllers);
        // Controllers move after the library has advanced and before contacts are dispatched. One
        // whose entity has a zero reference count is skipped, while one without an entity is still
        // updated.
        while (CharacterController* controller = walk.Step())
            if (controller->entity == nullptr || controller->entity->GetRefCount() != 0) controller->Update();
    }
    ProcessCollisions();
}

void BulletSimulation::ProcessCollisions()
{
    // Contacts go first, so collision functions run before this step's library transforms are
    // copied back to the entities.
    DispatchContacts();
    CopyBackMoved();
}

void BulletSimulation::DispatchContacts()
{
    if (driver == nullptr) return;
    // While this flag is set, Forget also wipes records of a departing body; outside the dispatch
    // it touches just the lists.
    ScopedFlag calling(dispatching);
    std::vector<Collision>& list = driver->collisionlists[CollisionList];
    // Scripts and hooks run in between: records are read afresh after each call,
    // and a body deleted meanwhile has been wiped from them (Forget).
    auto intact = [&list](size_t index, const Body* body0, const Body* body1) {
        // Compares against the pointers copied before the call. A wiped record holds nulls and so
        // fails, which stops the code from using entities whose body has gone.
        return index < list.size() && list[index].body0 == body0 && list[index].body1 == body1;
    };
    // Both limits are needed: the count excludes leftovers of earlier steps, and the size guards
    // against the list shrinking during a callback.
    for (size_t index = 0; index < list.size() && static_cast<int>(index) < driver->collisioncounts[CollisionList];
         ++index)
    {
        // A copy, not a reference, because callbacks may change the list and move its storage.
        Collision record = list[index];
        if (record.body0 == nullptr || record.body1 == nullptr) continue;
        Debug::Assert(record.body0->entity != nullptr);
        Debug::Assert(record.body1->entity != nullptr);
        Entity* e0 = record.body0->entity;
        Entity* e1 = record.body1->entity;
        // Released while the world updates: waiting for deletion, it hears of nothing more.
        if (e0->GetRefCount() == 0 || e1->GetRefCount() == 0) continue;

        e0->OnCollision(e1, record.position, record.normal, record.speed);
        if (e0->hascollision) e0->CallFunction(CollisionFunction, e1, record.position, record.normal, record.speed);
        if (!intact(index, record.body0, record.body1)) continue;
        e1->OnCollision(e0, record.position, record.normal, record.speed);
        if (e1->hascollision) e1->CallFunction(CollisionFunction, e0, record.position, record.normal, record.speed);
        if (!intact(index, record.body0, record.body1)) continue;

        // Hooks receive plain arrays, and both entities' hooks share them: anything the first hook
        // writes there is seen by the second.
        float position[3] = {record.position.x, record.position.y, record.position.z};
        float normal[3] = {record.normal.x, record.normal.y, record.normal.z};
        {
            GCSuspension suspension;
            // The reference count is tested again here because the functions called above may have
            // released the entity since the first check.
            if (e0->HasHook(Object::CollisionHook) && e0->GetRefCount() != 0)
                e0->CallHooks<Entity*, Entity*, float*, float*, float>(Object::CollisionHook, e0, e1, position, normal,
                                                                         record.speed);
            if (!intact(index, record.body0, record.body1)) continue;
            // Turned round so that each side gets the normal pointing towards itself: (0, 1, 0)
            // for e0 becomes y = -1 for e1.
            for (float& component : normal) component = -component;
            if (e1->HasHook(Object::CollisionHook) && e1->GetRefCount() != 0)
                e1->CallHooks<Entity*, Entity*, float*, float*, float>(Object::CollisionHook, e1, e0, position, normal,
                                                                         record.speed);
            if (!intact(index, record.body0, record.body1)) continue;
        }
        for (Body* body : {record.body0, record.body1})
        {
            BulletBody* own = dynamic_cast<BulletBody*>(body);
            if (own == nullptr || !own->triggered) continue;
            own->OnTriggerContact();
            // Cleared with the first record that names the body, so several overlaps in one step
            // give one OnTriggerContact from this loop.
            own->triggered = false;
        }
    }
}

void BulletSimulation::CopyBackMoved()
{
    LinkedList<BulletBody, &BulletBody::transformedlink>::Walk walk(transformedbodies);
    while (BulletBody* body = walk.Step())
    {
        transformedbodies.Erase(body);
        body->intransformedlist = false;
        // A second report within the same step is dropped here, after the body has already left
        // the list.
        if (body->laststep == stepcounter) continue;
        if (body->GetRigidBody() != nullptr)
        {
            body->laststep = stepcounter;
            if (body->entity != nullptr)
            {
                // The flag mirrors list membership; pushing a body that is already linked would
                // corrupt the list.
                if (!body->inmovedlist)
                {
                    body->inmovedlist = true;
                    movedbodies.PushFront(body);
                }
                // A character's placement is its controller's.
                if (body->entity->controller == nullptr) body->CopyBack();
            }
        }
        if (body->triggered) body->OnTriggerContact();
    }
}

double BulletSimulation::StepFraction() const
{
    // Measured from the end of the last whole step. While steps are running lastupdatetime is not
    // yet moved forward, so the value is meaningful for placement after Update has finished them.
    return (clock() - lastupdatetime) / StepMilliseconds;
}

void BulletSimulation::Interpolate()
{
    // Read once, so every entity in this pass is placed for the same moment even if the clock
    // moves on.
    double fraction = StepFraction();
    LinkedList<BulletBody, &BulletBody::movedlink>::Walk walk(movedbodies);
    while (BulletBody* body = walk.Step())
    {
        Entity* entity = body->entity;
        if (entity != nullptr && entity->GetPhysicsMode() == Entity::RigidBodyPhysics) entity->Interpolate(fraction);
    }
    if (world == nullptr) return;
    // Characters are walked separately because the loop above accepts rigid-body mode alone, and
    // their placement comes from the controller.
    CharacterControllerList::Walk characters(world->controllers);
    while (CharacterController* controller = characters.Step())
    {
        Entity* entity = controller->entity;
        if (entity != nullptr && entity->GetPhysicsMode() == Entity::CharacterPhysics && !controller->stale)
            entity->Interpolate(fraction);
    }
}

void BulletSimulation::AddRigidBody(btRigidBody* body)
{
    library->addRigidBody(body);
}

void BulletSimulation::RemoveRigidBody(btRigidBody* body)
{
    if (body->isInWorld()) library->removeRigidBody(body);
}

void BulletSimulation::UpdateBounds(btRigidBody* body)
{
    // A body outside the world has no broadphase entry, so there is no box to refresh.
    if (body->isInWorld()) library->updateSingleAabb(body);
}

void BulletSimulation::NoteTransformed(BulletBody* body)
{
    // Repeated reports are harmless: the body is linked once until CopyBackMoved or Forget takes
    // it out.
    if (body->intransformedlist) return;
    body->intransformedlist = true;
    transformedbodies.PushFront(body);
}

// Can be called for a body in neither list, since the flags decide what is erased. The destructor
// drains both lists through it.
void BulletSimulation::Forget(BulletBody* body)
{
    if (body->inmovedlist) movedbodies.Erase(body);
    body->inmovedlist = false;
    if (body->intransformedlist) transformedbodies.Erase(body);
    body->intransformedlist = false;
    if (!dispatching || driver == nullptr) return;
    std::vector<Collision>& list = driver->collisionlists[CollisionList];
    for (Collision& record : list)
        if (record.body0 == body || record.body1 == body)
        {
            // Both sides are cleared, even though one body remains, so the whole record is skipped
            // and the intact check fails for either entity.
            record.body0 = nullptr;
            record.body1 = nullptr;
        }
}

void BulletSimulation::HandlePair(btBroadphasePair& pair, const btDispatcherInfo& info)
{
    const btCollisionObject* object0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const btCollisionObject* object1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    BulletBody* body0 = BodyOf(object0);
    BulletBody* body1 = BodyOf(object1);
    PairResponse response = DecidePair(body0, body1);
    if (response != PairResponse::Solid && pair.m_algorithm != nullptr)
    {
        // The pair touched until now: its contacts go with their algorithm, or the solver would keep them.
        pair.m_algorithm->~btCollisionAlgorithm();
        // The algorithm lives in the dispatcher's own memory, hence the explicit destructor call
        // followed by a free rather than delete. The null pointer lets the library make a fresh
        // algorithm if the pair becomes solid again.
        dispatcher->freeCollisionAlgorithm(pair.m_algorithm);
        pair.m_algorithm = nullptr;
    }
    if (response == PairResponse::None) return;
    if (response == PairResponse::Trigger)
    {
        HandleTrigger(pair, body0, body1, info);
        return;
    }
    // The library creates the pair's algorithm on first need and fills its manifolds. The pointer
    // can still be null afterwards when the library itself filters the pair out.
    btCollisionDispatcher::defaultNearCallback(pair, *dispatcher, info);
    if (pair.m_algorithm == nullptr) return;
    // The library appends to this array, so the previous pair's manifolds must be dropped first;
    // resizing to 0 keeps the memory for reuse.
    pairmanifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(pairmanifolds);
    for (int n = 0; n < pairmanifolds.size(); ++n)
        if (pairmanifolds[n]->getNumContacts() > 0) HandleContacts(*pairmanifolds[n]);
}

// Checks run from cheapest exclusion to the response table, so a hidden entity wakes no character,
// and a pair with a character never reaches the table.
BulletSimulation::PairResponse BulletSimulation::DecidePair(BulletBody* body0, BulletBody* body1) const
{
    if (body0 == nullptr || body1 == nullptr || body0->entity == nullptr || body1->entity == nullptr)
        return PairResponse::None;
    if (body0->entity->Hidden() || body1->entity->Hidden()) return PairResponse::None;
    // A character resolves its own contacts: a body near it only wakes its controller.
    for (Entity* entity : {body0->entity, body1->entity})
        if (entity->GetPhysicsMode() == Entity::CharacterPhysics)
        {
            if (entity->controller != nullptr) entity->controller->Wake();
            return PairResponse::None;
        }
    if (body0->driver == nullptr) return PairResponse::None;
    int response = body0->driver->GetCollisionResponse(body0->collisiontype, body1->collisiontype);
    if (response == Collision::None) return PairResponse::None;
    if (response == Collision::Trigger) return PairResponse::Trigger;
    return PairResponse::Solid;
}

// Tests the real shapes, since the broadphase pair only says that the bounding boxes overlap. The
// algorithm is temporary and is not stored in the pair, so the solver gets no contacts from it.
void BulletSimulation::HandleTrigger(btBroadphasePair& pair, BulletBody* body0, BulletBody* body1,
                                     const btDispatcherInfo& info)
{
    const btCollisionObject* object0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const btCollisionObject* object1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    btCollisionObjectWrapper wrap0(nullptr, object0->getCollisionShape(), object0, object0->getWorldTransform(), -1,
                                   -1);
    btCollisionObjectWrapper wrap1(nullptr, object1->getCollisionShape(), object1, object1->getWorldTransform(), -1,
                                   -1);
    // Passing no manifold and asking for the closest-point kind makes this a pure distance query,
    // with its answers going to OverlapResult.
    btCollisionAlgorithm* algorithm = dispatcher->findAlgorithm(&wrap0, &wrap1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (algorithm == nullptr) return;
    OverlapResult overlap(&wrap0, &wrap1);
    algorithm->processCollision(&wrap0, &wrap1, info, &overlap);
    algorithm->~btCollisionAlgorithm();
    dispatcher->freeCollisionAlgorithm(algorithm);
    if (!overlap.touching) return;

    // A trigger reports the overlap and never pushes back.
    if (driver != nullptr) driver->AddCollision(body0, body1, Vec3(), Vec3(), 0, CollisionList);
    // The flags are read after the library step, when OnTriggerContact is called for the flagged
    // bodies.
    std::lock_guard<std::mutex> lock(triggerlock);
    body0->triggered = true;
    body1->triggered = true;
}

// Runs during collision detection, ahead of the solver in the same step, so the friction and
// elasticity written to the points take effect at once.
void BulletSimulation::HandleContacts(btPersistentManifold& manifold)
{
    BulletBody* body0 = BodyOf(manifold.getBody0());
    BulletBody* body1 = BodyOf(manifold.getBody1());
    if (body0 == nullptr || body1 == nullptr) return;
    // Elasticities multiply, so 0.5 against 0.8 gives 0.4 and a body with 0 does not bounce off
    // anything. For friction the slipperier surface decides: 0.5 against 0.2 gives 0.2.
    btScalar restitution = body0->elasticity * body1->elasticity;
    btScalar stick = btMin(body0->staticfriction, body1->staticfriction);
    btScalar slide = btMin(body0->kineticfriction, body1->kineticfriction);
    for (int n = 0; n < manifold.getNumContacts(); ++n)
    {
        btManifoldPoint& point = manifold.getContactPoint(n);
        // The normal points from body1 towards body0; the point lies midway between the surfaces.
        const btVector3& normal = point.m_normalWorldOnB;
        btVector3 position = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) / 2;
        btVector3 relative = VelocityAt(manifold.getBody0(), position) - VelocityAt(manifold.getBody1(), position);
        // Positive when the bodies approach. A body0 falling at (0, -3, 0) onto a resting body1
        // with normal (0, 1, 0) gives closing 3; adding the normal times 3 back leaves a
        // tangential velocity of zero, so static friction applies.
        btScalar closing = -relative.dot(normal);
        btVector3 tangential = relative + normal * closing;
        point.m_combinedFriction = tangential.length() < StaticFrictionSpeed ? stick : slide;
        point.m_combinedRestitution = restitution;
        // Manifolds also keep points with a small gap. Those get their friction above, ready for
        // when they close, but are not reported as collisions.
        if (point.getDistance() <= 0 && driver != nullptr)
            driver->AddCollision(body0, body1, ToVec3(position), ToVec3(normal), static_cast<float>(closing),
                                 CollisionList);
    }
}
