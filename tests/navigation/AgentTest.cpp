// Crowd agents: walking to goals, the crowd's 64 slots, stopping and jumping,
// and the crowd step that the physics step runs.
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <cmath>

#include "navigation/NavFixture.h"
#include "physics/bullet/BulletSimulation.h"

namespace {
int gametime = 0;
int GameTime()
{
    return gametime;
}

float Across(const Vec3& a, const Vec3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}
}

// A floor of 24 x 24 inside one tile (x and z from 4 to 28), built.
class AgentTest : public NavWorldTest
{
protected:
    void SetUp() override
    {
        Floor(24, 24, 16, 16);
        ASSERT_TRUE(world->BuildNavMesh());
    }

    // Runs the crowd for this many seconds in steps of 1/60.
    void Walk(float seconds)
    {
        for (int step = 0; step < static_cast<int>(seconds * 60); ++step) mesh->UpdateCrowd(1.0f / 60);
    }

    const dtCrowdAgent* CrowdAgent(const Agent& agent) { return mesh->GetCrowd()->getAgent(agent.crowdindex); }
};

TEST_F(AgentTest, AnAgentWalksToItsGoal)
{
    Agent agent(mesh, Vec3(8, 0, 16));
    ExpectVec3Near(Vec3(0, 0, 0), agent.position);
    EXPECT_EQ(&agent, mesh->agents.Front());
    ASSERT_NE(-1, agent.crowdindex);
    EXPECT_FLOAT_EQ(0.5f * 12, CrowdAgent(agent)->params.collisionQueryRange);
    EXPECT_EQ(29, CrowdAgent(agent)->params.updateFlags);

    ASSERT_TRUE(agent.GoToPoint(24, 0, 20));
    EXPECT_TRUE(agent.moving);
    ExpectVec3Near(Vec3(24, 0, 20), agent.target);
    EXPECT_NE(0u, agent.targetpolygon);
    Walk(8);
    EXPECT_LT(Across(Vec3(24, 0, 20), agent.position), 0.3f);
    EXPECT_NEAR(0, agent.position.y, 0.3f);
}

TEST_F(AgentTest, GoalsAreLookedForCloseToTheMeshOnly)
{
    Agent agent(mesh, Vec3(16, 0, 16));
    // The walkable edge on -x, as the query finds it from outside.
    dtQueryFilter filter;
    const float probe[3] = {0, 0, 16};
    const float far[3] = {10, 5, 10};
    dtPolyRef polygon = 0;
    float edge[3];
    mesh->GetQuery()->findNearestPoly(probe, far, &filter, &polygon, edge);
    ASSERT_NE(0u, polygon);
    struct Case
    {
        const char* name;
        Vec3 goal;
        bool found;
    };
    const Case cases[] = {
        {"two agent heights above the floor", Vec3(16, 2 * 1.8f, 16), true},
        {"three agent heights above", Vec3(16, 3 * 1.8f, 16), false},
        {"just within 1.01 radii of the edge", Vec3(edge[0] - 0.45f, 0, 16), true},
        // Detour's polygon boxes are rounded out to its grid (up to half a unit).
        {"beyond 1.01 radii of the edge and that rounding", Vec3(edge[0] - 1.1f, 0, 16), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        agent.moving = true;
        EXPECT_EQ(c.found, agent.GoToPoint(c.goal.x, c.goal.y, c.goal.z));
        EXPECT_EQ(c.found, agent.moving);
    }
}

TEST_F(AgentTest, TheCrowdHoldsSixtyFourAgentsAndStepsNoneWithoutASlot)
{
    std::vector<std::unique_ptr<Agent>> agents;
    for (int n = 0; n < 64; ++n) agents.push_back(std::make_unique<Agent>(mesh, Vec3(6 + n % 8 * 2, 0, 6 + n / 8 * 2)));
    for (const auto& agent : agents) EXPECT_NE(-1, agent->crowdindex);
    Agent extra(mesh, Vec3(20, 0, 20));
    EXPECT_EQ(-1, extra.crowdindex);
    // Its goal is found, though the crowd takes no request from it.
    EXPECT_TRUE(extra.GoToPoint(22, 0, 22));
    Walk(0.5f);
    ExpectVec3Near(Vec3(0, 0, 0), extra.position);
    EXPECT_NE(0, agents[10]->position.x);
    EXPECT_EQ(65, mesh->agents.Size());

    // A slot freed is taken by the next agent.
    int freed = agents[3]->crowdindex;
    agents[3].reset();
    EXPECT_EQ(64, mesh->agents.Size());
    Agent next(mesh, Vec3(20, 0, 22));
    EXPECT_EQ(freed, next.crowdindex);
}

TEST_F(AgentTest, StoppingDropsTheGoalEvenWhereNoPolygonIsNear)
{
    struct Case
    {
        const char* name;
        bool offmesh;  // the agent's position has left the mesh's reach when it stops
    };
    for (Case c : {Case{"on the mesh", false}, Case{"no polygon near", true}})
    {
        SCOPED_TRACE(c.name);
        Agent agent(mesh, Vec3(6, 0, 16));
        ASSERT_TRUE(agent.GoToPoint(26, 0, 16));
        Walk(0.5f);
        Vec3 stopped = agent.position;
        EXPECT_GT(stopped.x, 6.5f) << "under way";
        if (c.offmesh) agent.position = Vec3(100, 50, 100);
        agent.Stop();
        EXPECT_FALSE(agent.moving);
        Walk(3);
        EXPECT_LT(Across(stopped, agent.position), 1.5f) << "the old goal is no longer walked to";
    }

    // An idle agent that stops asks to stand where it is.
    Agent idle(mesh, Vec3(10, 0, 10));
    Walk(0.1f);
    idle.Stop();
    EXPECT_FALSE(idle.moving);
    EXPECT_EQ(DT_CROWDAGENT_TARGET_REQUESTING, CrowdAgent(idle)->targetState);
    ExpectVec3Near(idle.position, ToVec3(CrowdAgent(idle)->targetPos), 0.3f);
}

TEST_F(AgentTest, AJumpReentersTheCrowdAndWalksOnToTheGoal)
{
    Agent agent(mesh, Vec3(6, 0, 6));
    Agent other(mesh, Vec3(10, 0, 10));
    int slot = agent.crowdindex;
    // The stored position (0, 0, 0) until a step: the crowd is left alone.
    agent.SetPosition(0, 0, 0);
    EXPECT_EQ(slot, agent.crowdindex);
    ExpectVec3Near(Vec3(6, 0, 6), ToVec3(CrowdAgent(agent)->npos), 0.3f);

    agent.SetPosition(20, 0, 8);
    ExpectVec3Near(Vec3(20, 0, 8), agent.position);
    ExpectVec3Near(Vec3(20, 0, 8), ToVec3(CrowdAgent(agent)->npos), 0.3f);
    EXPECT_EQ(0u, agent.targetpolygon);
    EXPECT_FALSE(agent.moving);

    ASSERT_TRUE(agent.GoToPoint(20, 0, 24));
    Walk(1);
    agent.SetPosition(10, 0, 22);
    EXPECT_NE(0u, agent.targetpolygon) << "the goal asked for again";
    EXPECT_TRUE(agent.moving);
    Walk(6);
    EXPECT_LT(Across(Vec3(20, 0, 24), agent.position), 0.3f);
}

TEST_F(AgentTest, ThePhysicsStepMovesTheCrowd)
{
    BulletSimulation* simulation = static_cast<BulletSimulation*>(world->simulation.get());
    simulation->clock = GameTime;
    gametime = 1000;
    world->Update();
    Agent agent(mesh, Vec3(8, 0, 16));
    ASSERT_TRUE(agent.GoToPoint(24, 0, 16));
    gametime += 500;
    world->Update();
    EXPECT_GT(agent.position.x, 8.5f);
    EXPECT_LT(agent.position.x, 24);
}
