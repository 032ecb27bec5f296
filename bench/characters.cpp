// A hundred characters walking among two hundred boxes and each other for
// 300 steps of 1/60 s: through the engine (entities in character mode, the
// Bullet driver, one world update per step) against a bare Bullet program in
// the same run that steps the same boxes, keeps a kinematic body at each
// character's feet as the engine must, and issues the queries a controller
// needs: per controller and step one broadphase box query for the bodies
// near it, then per half step one convex sweep of a cylinder down to the
// ground and one pair-contact test with each of those bodies whose box
// reaches the cylinder, the floor included (a controller cannot know a
// contact is walkable without asking for it). The ratio of the two times per
// step is the cost of the controllers' own rules and bookkeeping.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "physics/Shape.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "physics/bullet/BulletSimulation.h"
#include "scene/Pivot.h"
#include "scene/World.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"

namespace {
const int Characters = 100;  // a grid of 10 x 10
const int Boxes = 200;
const float Spacing = 3;
const int Steps = 300;
const float Gravity = -10;
const float WalkSpeed = 2;
const int SubSteps = 2;
const float Radius = 0.4f;
const float Height = 1.8f;

using WallClock = std::chrono::steady_clock;

btVector3 CharacterPlace(int n)
{
    return btVector3((n % 10) * Spacing - 15, 0, (n / 10) * Spacing - 15);
}

// Boxes between the characters.
btVector3 BoxPlace(int n)
{
    return btVector3((n % 20) * Spacing / 2 - 15 + 0.75f, 0.5f, (n / 20) * Spacing - 15 + 1.5f);
}

// Each character walks its own way round.
float Heading(int n)
{
    return static_cast<float>(n * 37 % 360);
}

int benchtime = 0;
int BenchClock()
{
    return benchtime;
}

void EngineCharactersWalking(benchmark::State& state)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<BulletPhysicsDriver> physics;
    double total = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        World* world = World::Create();
        world->SetGravity(0, Gravity, 0);
        world->navmesh = nullptr;
        auto* simulation = static_cast<BulletSimulation*>(world->simulation.get());
        simulation->clock = BenchClock;
        Pivot* floor = Pivot::Create();
        Shape* slab = Shape::Box(0, 0, 0, 0, 0, 0, 100, 1, 100);
        floor->SetShape(slab);
        slab->Release();
        floor->SetPosition(0, -0.5f, 0);
        Shape* box = Shape::Box();
        for (int n = 0; n < Boxes; ++n)
        {
            Pivot* pivot = Pivot::Create();
            pivot->SetShape(box);
            btVector3 place = BoxPlace(n);
            pivot->SetPosition(place.x(), place.y(), place.z());
            pivot->SetMass(1);
        }
        box->Release();
        std::vector<Pivot*> characters;
        for (int n = 0; n < Characters; ++n)
        {
            Pivot* pivot = Pivot::Create();
            btVector3 place = CharacterPlace(n);
            pivot->SetPosition(place.x(), place.y(), place.z());
            pivot->SetMass(1);
            pivot->SetPhysicsMode(Entity::CharacterPhysics);
            characters.push_back(pivot);
        }
        benchtime = 1000;
        simulation->Update();
        state.ResumeTiming();

        WallClock::time_point start = WallClock::now();
        for (int step = 1; step <= Steps; ++step)
        {
            for (int n = 0; n < Characters; ++n) characters[n]->SetInput(Heading(n) + step * 0.5f, WalkSpeed);
            benchtime = 1000 + static_cast<int>(std::floor(step * BulletSimulation::StepMilliseconds)) + 1;
            simulation->Update();
        }
        total += std::chrono::duration<double>(WallClock::now() - start).count();

        state.PauseTiming();
        world->Release();
        World::SetCurrent(nullptr);
        state.ResumeTiming();
    }
    state.counters["ms/step"] = total * 1000 / (Steps * static_cast<double>(state.iterations()));
}
BENCHMARK(EngineCharactersWalking)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The characters' own kinematic bodies take part in no query, as in the engine.
bool IsCharacter(const btBroadphaseProxy* proxy)
{
    return static_cast<const btCollisionObject*>(proxy->m_clientObject)->isKinematicObject();
}

// A character's body only marks where it stands: the library's step finds its
// pairs but, as the engine's pair handler does, makes no contacts of them.
void SkipCharacters(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    if (IsCharacter(pair.m_pProxy0) || IsCharacter(pair.m_pProxy1)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Collects every hit of a sweep, as the controllers' ground sweep does.
struct AllHits : btCollisionWorld::ConvexResultCallback
{
    bool needsCollision(btBroadphaseProxy* proxy) const override { return !IsCharacter(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override
    {
        ++hits;
        return m_closestHitFraction;
    }
    int hits = 0;
};

struct Contacts : btCollisionWorld::ContactResultCallback
{
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        ++count;
        return 0;
    }
    int count = 0;
};

// The bodies whose boxes reach a character's surroundings.
struct Near : btBroadphaseAabbCallback
{
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (!IsCharacter(proxy)) objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<btCollisionObject*> objects;
};

void BareCharacterQueries(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        btDefaultCollisionConfiguration configuration;
        // The engine's world asks for several contacts per convex pair, and
        // the controllers' rules read them all: the pair tests here do as much.
        configuration.setConvexConvexMultipointIterations(3, 3);
        btCollisionDispatcher dispatcher(&configuration);
        dispatcher.setNearCallback(SkipCharacters);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0, Gravity, 0));
        btBoxShape slab(btVector3(50, 0.5f, 50));
        btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
        btCylinderShape slim(btVector3(Radius * 0.9f, Height / 2, Radius * 0.9f));
        btCylinderShape standing(btVector3(Radius, Height / 2, Radius));
        std::vector<std::unique_ptr<btDefaultMotionState>> states;
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        auto add = [&](btCollisionShape* shape, const btVector3& place, btScalar mass, int flags) {
            btVector3 inertia(0, 0, 0);
            if (mass > 0) shape->calculateLocalInertia(mass, inertia);
            states.push_back(std::make_unique<btDefaultMotionState>(btTransform(btMatrix3x3::getIdentity(), place)));
            bodies.push_back(std::make_unique<btRigidBody>(mass, states.back().get(), shape, inertia));
            bodies.back()->setCollisionFlags(bodies.back()->getCollisionFlags() | flags);
            world.addRigidBody(bodies.back().get());
        };
        add(&slab, btVector3(0, -0.5f, 0), 0, 0);
        for (int n = 0; n < Boxes; ++n) add(&box, BoxPlace(n), 1, 0);
        std::vector<btVector3> feet;
        btVector3 up(0, Height / 2, 0);
        for (int n = 0; n < Characters; ++n)
        {
            feet.push_back(CharacterPlace(n));
            add(&standing, feet.back() + up, 0, btCollisionObject::CF_KINEMATIC_OBJECT);
            bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        }
        btCollisionObject self;
        self.setCollisionShape(&standing);
        Near near;
        const btVector3 reach(0.02f, 0.02f, 0.02f);
        state.ResumeTiming();

        WallClock::time_point start = WallClock::now();
        for (int step = 1; step <= Steps; ++step)
        {
            world.stepSimulation(1.0f / 60.0f, 0);
            for (int n = 0; n < Characters; ++n)
            {
                near.objects.clear();
                btVector3 around(Radius + 1, 1, Radius + 1);
                world.getBroadphase()->aabbTest(feet[n] - around, feet[n] + around + btVector3(0, Height, 0), near);
                for (int half = 0; half < SubSteps; ++half)
                {
                    float heading = (Heading(n) + step * 0.5f) * static_cast<float>(SIMD_PI) / 180;
                    feet[n] += btVector3(std::sin(heading), 0, std::cos(heading)) * (WalkSpeed / 60 / SubSteps);
                    btTransform from(btMatrix3x3::getIdentity(), feet[n] + btVector3(0, 0.51f, 0) + up);
                    btTransform to(btMatrix3x3::getIdentity(), feet[n] + btVector3(0, -0.1f, 0) + up);
                    AllHits hits;
                    world.convexSweepTest(&slim, from, to, hits);
                    btTransform place(btMatrix3x3::getIdentity(), feet[n] + up);
                    self.setWorldTransform(place);
                    btVector3 low;
                    btVector3 high;
                    standing.getAabb(place, low, high);
                    for (btCollisionObject* object : near.objects)
                    {
                        btVector3 otherlow;
                        btVector3 otherhigh;
                        object->getCollisionShape()->getAabb(object->getWorldTransform(), otherlow, otherhigh);
                        if (!TestAabbAgainstAabb2(low - reach, high + reach, otherlow, otherhigh)) continue;
                        Contacts contacts;
                        world.contactPairTest(&self, object, contacts);
                    }
                }
                // The character's body follows its feet.
                bodies[1 + Boxes + n]->getMotionState()->setWorldTransform(
                    btTransform(btMatrix3x3::getIdentity(), feet[n] + up));
            }
        }
        total += std::chrono::duration<double>(WallClock::now() - start).count();

        state.PauseTiming();
        for (auto& body : bodies) world.removeRigidBody(body.get());
        state.ResumeTiming();
    }
    state.counters["ms/step"] = total * 1000 / (Steps * static_cast<double>(state.iterations()));
}
BENCHMARK(BareCharacterQueries)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}
