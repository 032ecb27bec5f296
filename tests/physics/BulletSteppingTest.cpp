// The fixed step: how many steps a stretch of game time runs and what it
// carries over, the order of a step's parts, and the "UpdatePhysics" list.
#include <string>

#include "core/GCSuspension.h"
#include "physics/BulletFixture.h"

namespace {
std::vector<std::string> steplog;

// A simulation that notes each part of a step as it runs.
class RecordingSimulation : public BulletSimulation
{
public:
    void ResetCollisions() override
    {
        steplog.push_back("reset");
        BulletSimulation::ResetCollisions();
    }
    void StepLibrary() override
    {
        steplog.push_back("library");
        BulletSimulation::StepLibrary();
    }
    void ProcessCollisions() override
    {
        steplog.push_back("dispatch");
        BulletSimulation::ProcessCollisions();
    }
    void Interpolate() override
    {
        steplog.push_back("interpolate");
        BulletSimulation::Interpolate();
    }
};

void NoteUpdatePhysics(Entity* entity)
{
    BulletSimulation* simulation = static_cast<BulletSimulation*>(entity->world->simulation.get());
    steplog.push_back("physics " + std::to_string(simulation->stepcounter) + " moved " +
                      std::to_string(simulation->movedbodies.Size()));
}

std::vector<Entity*> visited;
Entity* victim = nullptr;

void Visit(Entity* entity)
{
    visited.push_back(entity);
}

void VisitAndReleaseVictim(Entity* entity)
{
    visited.push_back(entity);
    if (victim != nullptr) victim->Release();
    victim = nullptr;
}
}

TEST_F(BulletWorldTest, ElapsedGameTimeRunsWholeStepsAndCarriesTheRest)
{
    struct Case
    {
        int elapsed;  // milliseconds after the first reading of the clock
        int steps;
        double carried;  // milliseconds past the last step
    };
    const Case cases[] = {
        {16, 0, 16},
        {17, 1, 0.33333333333333215},
        {25, 1, 8.333333333333332},
        {50, 3, 0},
        // floor(59.99999999999999): one step short of 60.
        {1000, 59, 16.66666666666663},
    };
    for (const Case& c : cases)
    {
        simulation->lastupdatetime = 0;
        simulation->stepcounter = -1;
        testtime = 5000;
        simulation->Update();  // the first reading only seeds the clock
        EXPECT_EQ(-1, simulation->stepcounter) << c.elapsed;
        testtime = 5000 + c.elapsed;
        simulation->Update();
        EXPECT_EQ(c.steps, simulation->stepcounter + 1) << c.elapsed;
        EXPECT_NEAR(c.carried, testtime - simulation->lastupdatetime, 1e-9) << c.elapsed;
        EXPECT_NEAR(c.carried / BulletSimulation::StepMilliseconds, simulation->StepFraction(), 1e-9) << c.elapsed;
    }
}

TEST_F(BulletWorldTest, NoStepRunsWhileTheGameClockStandsAtZero)
{
    testtime = 0;
    for (int n = 0; n < 3; ++n) simulation->Update();
    EXPECT_EQ(-1, simulation->stepcounter);
    EXPECT_EQ(0.0, simulation->lastupdatetime);
    EXPECT_EQ(0.0, simulation->StepFraction());
}

TEST_F(BulletWorldTest, AStepRunsItsPartsInOrder)
{
    world->simulation.reset(new RecordingSimulation);
    simulation = static_cast<BulletSimulation*>(world->simulation.get());
    simulation->world = world;
    simulation->driver = Ref<PhysicsDriver>(physics.driver);
    simulation->clock = TestClock;
    Floor();
    Pivot* ball = Place(Shape::Sphere(), Vec3(0, 3, 0), 1);
    ball->AddHook(Object::UpdatePhysicsHook, reinterpret_cast<HookFunction>(NoteUpdatePhysics));

    Steps(2);
    // The ball moved in step 0; it has left the moved list again when step 1's
    // entities run, and the steps' parts come in order, the placement last.
    std::vector<std::string> expected = {"interpolate", "physics 0 moved 0", "reset", "library", "dispatch",
                                         "physics 1 moved 0", "reset", "library", "dispatch", "interpolate"};
    EXPECT_EQ(expected, steplog);
    EXPECT_EQ(1, simulation->movedbodies.Size());
    steplog.clear();
}

TEST_F(BulletWorldTest, UpdatePhysicsListDropsIdleEntitiesSkipsReleasedOnesAndTakesHookedOnesBack)
{
    Pivot* idle = Pivot::Create();
    victim = Pivot::Create();
    victim->AddHook(Object::UpdatePhysicsHook, reinterpret_cast<HookFunction>(Visit));
    Pivot* releaser = Pivot::Create();  // newest: walked first
    releaser->AddHook(Object::UpdatePhysicsHook, reinterpret_cast<HookFunction>(VisitAndReleaseVictim));
    Entity* released = victim;

    {
        // As the world update does: the released entity waits for the end of the suspension.
        GCSuspension suspension;
        Steps(1);
        EXPECT_EQ(std::vector<Entity*>{releaser}, visited);
        EXPECT_EQ(0, released->GetRefCount());
        EXPECT_TRUE(released->inupdatephysicslist);
    }
    EXPECT_FALSE(idle->inupdatephysicslist);

    visited.clear();
    idle->AddHook(Object::UpdatePhysicsHook, reinterpret_cast<HookFunction>(Visit));
    EXPECT_TRUE(idle->inupdatephysicslist);
    Steps(1);
    EXPECT_EQ((std::vector<Entity*>{idle, releaser}), visited);
    visited.clear();
}
