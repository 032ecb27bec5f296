#pragma once
#include "core/LinkedList.h"
#include "math/Vec3.h"
#include "scene/WorldAgent.h"

class NavMesh;

// One member of a navigation mesh's crowd, standing for a character: it asks
// the crowd to walk it to points, and each crowd step writes where the crowd
// put it. A character controller owns it and drives its body towards the
// agent's position. Not an Object: its owner deletes it, before the mesh.
class Agent : public WorldAgent
{
public:
    // The crowd's update flags: anticipate turns 1, obstacle avoidance 2,
    // separation 4, visibility and topology optimisation 8 and 16.
    static constexpr int AnticipateTurns = 1;
    static constexpr int ObstacleAvoidance = 2;
    static constexpr int Separation = 4;
    static constexpr int OptimizeVisibility = 8;
    static constexpr int OptimizeTopology = 16;

    // Joins the mesh's crowd at start (crowd index -1 when the crowd is full)
    // and the mesh's agent list. The position stays (0, 0, 0) until the next
    // crowd step or SetPosition.
    Agent(NavMesh* mesh, const Vec3& start);
    // Leaves the crowd and the mesh's agent list.
    ~Agent() override;
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    // Asks the crowd to go to the crowd's position nearest to its own
    // (standing still), dropping the goal even when no polygon is near.
    void Stop() override;
    // A jump, not a walk: re-enters the crowd at the point (unless it is the
    // position already) and, while moving, asks again for the goal.
    void SetPosition(float x, float y, float z) override;
    // Asks the crowd to walk to the polygon nearest to the point (within 1.01
    // agent radii across, 2.01 agent heights up and down); false, asking
    // nothing, when there is none.
    bool GoToPoint(float x, float y, float z) override;
    // Sets maxspeed, maxacceleration and the obstacle avoidance flag, then UpdateParameters.
    void SetWalk(float speed, float acceleration, bool avoidobstacles) override;
    Vec3 GetPosition() const override { return position; }
    // Hands maxspeed, maxacceleration and updateflags to the crowd.
    void UpdateParameters();
    // Leaves the mesh (its destruction): the agent stays, in no crowd.
    void Detach();

    NavMesh* mesh = nullptr;  // not owned; null once detached
    int crowdindex = -1;      // the slot in the mesh's crowd; -1 for none
    Vec3 position;            // where the crowd put it last (or SetPosition)
    Vec3 target;              // the last goal accepted
    unsigned int targetpolygon = 0;  // the polygon of that goal; 0 after a jump
    bool moving = false;             // a goal was accepted and not stopped
    // What the crowd moves the agent with; the controller sets them, then UpdateParameters.
    float maxspeed = 3.5f;         // units per second
    float maxacceleration = 8.0f;  // units per second squared
    int updateflags = AnticipateTurns | OptimizeVisibility | OptimizeTopology | Separation;
    ListLink<Agent> meshlink;  // in the mesh's agent list

private:
    // Enters the crowd at the point with the current parameters.
    void JoinCrowd(const float* point);
};
