#pragma once
#include <memory>
#include <mutex>

#include <btBulletDynamicsCommon.h>

#include "core/LinkedList.h"
#include "physics/Simulation.h"
#include "physics/bullet/BulletBody.h"

class BulletDispatcher;

// The physics of one world on one Bullet dynamics world, advanced in whole
// steps of 1/60 s of game time. Each step, in order: the bodies of the last
// step leave the moved list, the step counter advances, the entities'
// "UpdatePhysics" functions and hooks run, the collision counts are reset,
// the forces go to the library, the bodies that motors drive are woken, the
// library advances by 1/60 s, the contacts of the step reach the entities'
// "Collision" functions and hooks, and the bodies the library moved take its
// transforms. After the steps the moved entities are placed between their
// last two states by the fraction of a step that has passed.
//
// The library's world has no gravity: each body's force carries it. Whether
// two bodies touch is decided for every pair in every step (the pair's
// collision types in the driver's response table, hidden entities), so a
// change of type or visibility acts at the next step.
class BulletSimulation : public Simulation
{
public:
    // Game milliseconds; 0 while the game clock has not started.
    using Clock = int (*)();

    // One step of game time, in milliseconds (1000 / 60 in double precision).
    static constexpr double StepMilliseconds = 1000.0 / 60.0;
    // One step as the library takes it, in seconds.
    static constexpr float StepSeconds = 1.0f / 60.0f;
    // The dispatch reads collision list 0: the library gathers on one thread.
    static constexpr int CollisionList = 0;

    BulletSimulation();
    // Drops the library bodies still in the library world (bodies of entities waiting for deletion).
    ~BulletSimulation() override;

    // The level makes no difference.
    void SetPhysicsDetail(int) override {}
    // Runs the due steps, then Interpolate. A call from inside a step does nothing.
    void Update() override;

    // The parts of a step, in the order Update runs them.
    virtual void PreStep();
    virtual void ResetCollisions();
    virtual void StepLibrary();
    virtual void PostStep();
    // Phase 1: each recorded contact reaches both entities ("Collision" with the
    // normal as recorded, collision hooks with it and negated); phase 2: each body
    // the library moved takes its new transform, once per step.
    virtual void ProcessCollisions();
    // Places the moved entities by the fraction of a step since the last step.
    virtual void Interpolate();
    // The fraction of a step the clock has run past the last whole step (0 to 1 after Update).
    double StepFraction() const;

    // The library's world, for bodies.
    btDiscreteDynamicsWorld* GetLibraryWorld() const { return library.get(); }
    void AddRigidBody(btRigidBody* body);
    // A body outside the world is left alone.
    void RemoveRigidBody(btRigidBody* body);
    // Lets the library know that a static body moved.
    void UpdateBounds(btRigidBody* body);
    // The library moved the body in this step (once per body).
    void NoteTransformed(BulletBody* body);
    // The body goes: it leaves the lists, and records of the running dispatch forget it.
    void Forget(BulletBody* body);

    // The game clock the steps follow (a seam for tests).
    Clock clock;
    // Game time up to which whole steps have run; 0 until the clock first reads above 0.
    double lastupdatetime = 0;
    // Bodies the last step moved: the ones Interpolate places.
    LinkedList<BulletBody, &BulletBody::movedlink> movedbodies;
    // Bodies the library moved in the running step.
    LinkedList<BulletBody, &BulletBody::transformedlink> transformedbodies;
    // Guards the trigger flags of this simulation's bodies while its step runs.
    std::mutex triggerlock;

private:
    enum class PairResponse
    {
        None,
        Trigger,
        Solid
    };

    // Bullet's per-pair callback, forwarded to the simulation of the dispatcher.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    void HandlePair(btBroadphasePair& pair, const btDispatcherInfo& info);
    PairResponse DecidePair(BulletBody* body0, BulletBody* body1) const;
    // Records both bodies of an overlapping trigger pair and flags them.
    void HandleTrigger(btBroadphasePair& pair, BulletBody* body0, BulletBody* body1, const btDispatcherInfo& info);
    // Sets friction and elasticity on the manifold's points and records those in touch.
    void HandleContacts(btPersistentManifold& manifold);
    void DispatchContacts();
    void CopyBackMoved();

    // Made in this order, released in the reverse one.
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<BulletDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> library;
    btManifoldArray pairmanifolds;  // work array of the pair callback
    bool stepping = false;     // Update is running its steps
    bool dispatching = false;  // ProcessCollisions is calling out
};
