#include "navigation/Agent.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "navigation/NavMesh.h"

namespace {
// The crowd looks this far around the agent for others (agent radii).
const float CollisionQueryRadii = 12;
// The crowd shortens paths over this distance (agent radii).
const float PathOptimizationRadii = 30;
const float SeparationWeight = 1;
// A goal is looked for within these many agent radii across and agent heights up and down.
const float GoalRadii = 1.01f;
const float GoalHeights = 2.01f;

dtCrowdAgentParams CrowdParameters(const Agent& agent)
{
    dtCrowdAgentParams params{};
    params.radius = agent.mesh->agentradius;
    params.height = agent.mesh->agentheight;
    params.maxAcceleration = agent.maxacceleration;
    params.maxSpeed = agent.maxspeed;
    params.collisionQueryRange = params.radius * CollisionQueryRadii;
    params.pathOptimizationRange = params.radius * PathOptimizationRadii;
    params.separationWeight = SeparationWeight;
    params.updateFlags = static_cast<unsigned char>(agent.updateflags);
    params.obstacleAvoidanceType = 0;  // the mesh's first avoidance preset
    return params;
}
}

Agent::Agent(NavMesh* owner, const Vec3& start) : mesh(owner)
{
    if (mesh == nullptr) return;
    float point[3];
    ToFloats(start, point);
    JoinCrowd(point);
    mesh->agents.PushFront(this);
}

Agent::~Agent()
{
    if (mesh == nullptr) return;
    if (crowdindex != -1) mesh->GetCrowd()->removeAgent(crowdindex);
    mesh->agents.Erase(this);
    mesh = nullptr;
}

void Agent::JoinCrowd(const float* point)
{
    dtCrowdAgentParams params = CrowdParameters(*this);
    crowdindex = mesh->GetCrowd()->addAgent(point, &params);
}

void Agent::Detach()
{
    mesh = nullptr;
    crowdindex = -1;
}

bool Agent::GoToPoint(float x, float y, float z)
{
    moving = false;
    if (mesh == nullptr) return false;
    dtQueryFilter filter;
    filter.setIncludeFlags(NavTile::WalkableFlags);
    const float extents[3] = {mesh->agentradius * GoalRadii, mesh->agentheight * GoalHeights,
                              mesh->agentradius * GoalRadii};
    const float point[3] = {x, y, z};
    dtPolyRef polygon = 0;
    float nearest[3];
    dtStatus status = mesh->GetQuery()->findNearestPoly(point, extents, &filter, &polygon, nearest);
    if (!dtStatusSucceed(status) || polygon == 0) return false;
    targetpolygon = polygon;
    // A crowd without the agent (index -1) refuses the request; the goal still counts as found.
    mesh->GetCrowd()->requestMoveTarget(crowdindex, polygon, point);
    target = Vec3(x, y, z);
    moving = true;
    return true;
}

void Agent::SetPosition(float x, float y, float z)
{
    if (x == position.x && y == position.y && z == position.z) return;
    if (mesh != nullptr)
    {
        if (crowdindex != -1) mesh->GetCrowd()->removeAgent(crowdindex);
        const float point[3] = {x, y, z};
        JoinCrowd(point);
        targetpolygon = 0;
        if (moving) GoToPoint(target.x, target.y, target.z);
    }
    position = Vec3(x, y, z);
}

void Agent::Stop()
{
    // Where no polygon is near, the crowd would keep walking to the old goal: it is dropped.
    if (!GoToPoint(position.x, position.y, position.z) && mesh != nullptr && crowdindex != -1)
        mesh->GetCrowd()->resetMoveTarget(crowdindex);
    moving = false;
}

void Agent::SetWalk(float speed, float acceleration, bool avoidobstacles)
{
    maxspeed = speed;
    maxacceleration = acceleration;
    if (avoidobstacles)
        updateflags |= ObstacleAvoidance;
    else
        updateflags &= ~ObstacleAvoidance;
    UpdateParameters();
}

void Agent::UpdateParameters()
{
    if (mesh == nullptr || crowdindex == -1) return;
    dtCrowdAgentParams params = CrowdParameters(*this);
    mesh->GetCrowd()->updateAgentParameters(crowdindex, &params);
}
