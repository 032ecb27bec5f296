#pragma once
#include "physics/bullet/CharacterQueries.h"

class BulletSimulation;

// The character queries on Bullet: the ground sweep is a convex sweep of the
// slim cylinder through the simulation's library world, the contacts a pair
// contact test of the controller's shape placed at the feet, the bodies near
// it the broadphase's box query.
class BulletCharacterQueries : public CharacterQueries
{
public:
    explicit BulletCharacterQueries(BulletSimulation* simulation) : simulation(simulation) {}

    int SweepGround(BulletCharacterController& controller, const Vec3& start, const Vec3& end,
                    GroundHit* hits) override;
    int Contacts(BulletCharacterController& controller, const Vec3& feet, Body* body, Contact* contacts) override;
    bool Overlaps(BulletCharacterController& controller, const Vec3& feet, Body* body) override;
    void BodiesInBox(BulletCharacterController& controller, const AABB& box, std::vector<Body*>& bodies) override;

private:
    BulletSimulation* simulation;  // not owned: the world's, which outlives its controllers
};
