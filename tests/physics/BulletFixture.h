#pragma once
#include <cmath>
#include <vector>

#include "core/Ref.h"
#include "physics/bullet/BulletBody.h"
#include "physics/bullet/BulletCollision.h"
#include "physics/bullet/BulletConvert.h"
#include "physics/bullet/BulletHull.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "physics/bullet/BulletPrimitive.h"
#include "physics/bullet/BulletShape.h"
#include "physics/bullet/BulletSimulation.h"
#include "scene/Pivot.h"
#include "scene/World.h"
#include "support/MathExpectations.h"
#include "support/ScopedCurrent.h"
#include "support/ScriptTest.h"

// The game time the simulations of these tests follow, in milliseconds.
inline int testtime = 0;
inline int TestClock()
{
    return testtime;
}

// A world on the Bullet driver with gravity (0, -10, 0), stepped by a test
// clock, inside a script working folder.
class BulletWorldTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        world = World::Create();
        world->SetGravity(0, -10, 0);
        simulation = static_cast<BulletSimulation*>(world->simulation.get());
        testtime = 0;
        simulation->clock = TestClock;
    }
    void TearDown() override
    {
        world->Release();
        World::SetCurrent(nullptr);
        ScriptTest::TearDown();
    }

    // Runs exactly count more steps through the simulation's Update.
    void Steps(int count)
    {
        if (stepsrun == 0 && testtime == 0)
        {
            testtime = ClockStart;
            simulation->Update();
        }
        stepsrun += count;
        // A millisecond past the last step's end: a clock exactly on a step's
        // end (every third step) may fall short of it by the rounding of the division.
        testtime = ClockStart + static_cast<int>(std::floor(stepsrun * BulletSimulation::StepMilliseconds)) + 1;
        simulation->Update();
    }

    // A pivot with the shape (its creator's reference taken over), at the position, with the mass.
    Pivot* Place(Shape* shape, const Vec3& position, float mass)
    {
        Pivot* pivot = Pivot::Create();
        pivot->SetShape(shape);
        if (shape != nullptr) shape->Release();
        pivot->SetPosition(position, true);
        pivot->SetMass(mass);
        return pivot;
    }

    // A static floor whose top is at y = 0.
    Pivot* Floor() { return Place(Shape::Box(0, 0, 0, 0, 0, 0, 40, 1, 40), Vec3(0, -0.5f, 0), 0); }

    static BulletBody* BodyOf(Entity* entity) { return static_cast<BulletBody*>(entity->body.get()); }

    static constexpr int ClockStart = 1000;

    ScopedCurrent<BulletPhysicsDriver> physics;
    World* world = nullptr;
    BulletSimulation* simulation = nullptr;
    int stepsrun = 0;
};
