// A thousand boxes falling onto a floor for 600 steps of 1/60 s: through the
// engine (entities, the Bullet driver, one world update per step) against a
// bare Bullet program doing the same in the same run. The ratio of the two
// times per step is the engine's overhead; the engine's counter "dispatch"
// is the share of its time spent in the collision dispatch and copy-back.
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
// Changing this also changes the body count in both benchmarks, since each loops to its cube; at
// 10 the grid spans 9 x 1.5 = 13.5 units, well inside the 100-unit floor.
const int BoxesPerSide = 10;  // a cube of 1000 boxes
const float Spacing = 1.5f;
const float LowestBox = 2;
const int Steps = 600;
const float Gravity = -10;

// Where box n starts.
btVector3 BoxPlace(int n)
{
    // n counts along x first, then z, then y, so boxes are made layer by layer from the floor up.
    // For n = 123: x = 3, z = 2, y = 1; half is 9 x 1.5 / 2 = 6.75, which centres the cube on the
    // origin in x and z and gives the place (-2.25, 3.5, -3.75).
    int x = n % BoxesPerSide;
    int y = n / (BoxesPerSide * BoxesPerSide);
    int z = (n / BoxesPerSide) % BoxesPerSide;
    float half = (BoxesPerSide - 1) * Spacing / 2;
    return btVector3(x * Spacing - half, LowestBox + y * Spacing, z * Spacing - half);
}

// The simulated time in milliseconds. The engine reads it through BenchClock, so how far it
// simulates depends on what the loop sets here and not on how fast the machine runs.
int benchtime = 0;
int BenchClock()
{
    return benchtime;
}

using WallClock = std::chrono::steady_clock;

// The engine's simulation, timing its dispatch and copy-back.
class TimedSimulation : public BulletSimulation
{
public:
    // Adds the wall time of each call to the running sum; the work itself stays in the base class.
    void ProcessCollisions() override
    {
        WallClock::time_point start = WallClock::now();
        BulletSimulation::ProcessCollisions();
        processing += std::chrono::duration<double>(WallClock::now() - start).count();
    }

    double processing = 0;  // seconds
};

void EngineBoxesFalling(benchmark::State& state)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<BulletPhysicsDriver> physics;
    double processing = 0;
    double total = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        World* world = World::Create();
        world->SetGravity(0, Gravity, 0);
        // The world's smart pointer takes ownership in the next statement. The raw pointer is kept
        // to set the driver and clock and to read the timing later, so it must not be used after
        // the world is released.
        auto* simulation = new TimedSimulation;
        world->simulation.reset(simulation);
        simulation->world = world;
        simulation->driver = Ref<PhysicsDriver>(physics.driver);
        simulation->clock = BenchClock;
        Pivot* floor = Pivot::Create();
        // A slab 100 x 1 x 100, lowered by half its thickness so that its top lies at y = 0, as in
        // the bare program.
        Shape* slab = Shape::Box(0, 0, 0, 0, 0, 0, 100, 1, 100);
        floor->SetShape(slab);
        slab->Release();
        floor->SetPosition(0, -0.5f, 0);
        // One shape serves all thousand pivots, as one btBoxShape does below. The creating
        // reference is dropped only after the last SetShape.
        Shape* box = Shape::Box();
        for (int n = 0; n < BoxesPerSide * BoxesPerSide * BoxesPerSide; ++n)
        {
            Pivot* pivot = Pivot::Create();
            pivot->SetShape(box);
            btVector3 place = BoxPlace(n);
            pivot->SetPosition(place.x(), place.y(), place.z());
            pivot->SetMass(1);
        }
        box->Release();
        // Each pass has a new simulation, so the clock goes back to its starting value, and one
        // update runs there before timing begins.
        benchtime = 1000;
        simulation->Update();
        state.ResumeTiming();

        WallClock::time_point start = WallClock::now();
        for (int step = 1; step <= Steps; ++step)
        {
            // Worked out from the step number, so rounding does not add up over the run. With
            // steps of 1000/60 ms, step 1 gives 1017 and step 2 gives 1034; rounding down would
            // give 1016, short of the step's end.
            benchtime = 1000 + static_cast<int>(std::ceil(step * BulletSimulation::StepMilliseconds));
            world->Update();
        }
        total += std::chrono::duration<double>(WallClock::now() - start).count();
        // Must come before the world is released, because the simulation belongs to it.
        processing += simulation->processing;

        state.PauseTiming();
        world->Release();
        World::SetCurrent(nullptr);
        state.ResumeTiming();
    }
    // Three passes of 600 steps make 1800 steps, so a total of 3.6 s reads as 2 ms per step.
    state.counters["ms/step"] = total * 1000 / (Steps * static_cast<double>(state.iterations()));
    state.counters["dispatch"] = processing / total;
}
BENCHMARK(EngineBoxesFalling)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BareBoxesFalling(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        btDefaultCollisionConfiguration configuration;
        configuration.setConvexConvexMultipointIterations(3, 3);
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        // Locals die in reverse order: the bodies, their motion states and the shapes go before
        // this world does, which is why the bodies are removed from it by hand at the end of each
        // pass.
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0, Gravity, 0));
        // Bullet takes half extents, so this is the same 100 x 1 x 100 slab as the engine's floor.
        btBoxShape slab(btVector3(50, 0.5f, 50));
        btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
        std::vector<std::unique_ptr<btDefaultMotionState>> states;
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        auto add = [&](btCollisionShape* shape, const btVector3& place, btScalar mass) {
            btVector3 inertia(0, 0, 0);
            if (mass > 0) shape->calculateLocalInertia(mass, inertia);
            // The body keeps a bare pointer to its motion state. The state lives on the heap, so
            // the pointer stays good when the vector grows.
            states.push_back(std::make_unique<btDefaultMotionState>(btTransform(btMatrix3x3::getIdentity(), place)));
            bodies.push_back(std::make_unique<btRigidBody>(mass, states.back().get(), shape, inertia));
            world.addRigidBody(bodies.back().get());
        };
        add(&slab, btVector3(0, -0.5f, 0), 0);
        for (int n = 0; n < BoxesPerSide * BoxesPerSide * BoxesPerSide; ++n) add(&box, BoxPlace(n), 1);
        state.ResumeTiming();

        WallClock::time_point start = WallClock::now();
        // With zero substeps allowed, Bullet advances by exactly the time given in a single step,
        // without its accumulator or interpolation; each call is therefore one step.
        for (int step = 0; step < Steps; ++step) world.stepSimulation(1.0f / 60.0f, 0);
        total += std::chrono::duration<double>(WallClock::now() - start).count();

        state.PauseTiming();
        for (auto& body : bodies) world.removeRigidBody(body.get());
        state.ResumeTiming();
    }
    state.counters["ms/step"] = total * 1000 / (Steps * static_cast<double>(state.iterations()));
}
BENCHMARK(BareBoxesFalling)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}
