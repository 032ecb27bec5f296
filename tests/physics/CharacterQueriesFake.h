#pragma once
#include <map>
#include <set>
#include <vector>

#include "physics/bullet/CharacterQueries.h"

// Answers of the test's choosing: a level floor under the sweep (when set),
// further ground hits, contacts and overlaps per body, the bodies near.
class FakeQueries : public CharacterQueries
{
public:
    int SweepGround(BulletCharacterController&, const Vec3& start, const Vec3& end, GroundHit* hits) override
    {
        int count = 0;
        if (floor != nullptr && floory <= start.y && floory >= end.y)
            hits[count++] = GroundHit{Vec3(start.x, floory, start.z), Vec3(0, 1, 0), floor, 0};
        for (const GroundHit& hit : ground)
            if (count < MaxGroundHits) hits[count++] = hit;
        ++sweeps;
        return count;
    }
    int Contacts(BulletCharacterController&, const Vec3&, Body* body, Contact* out) override
    {
        int count = 0;
        for (const Contact& contact : contacts[body])
            if (count < MaxContacts) out[count++] = contact;
        return count;
    }
    bool Overlaps(BulletCharacterController&, const Vec3&, Body* body) override { return overlapping.count(body) != 0; }
    void BodiesInBox(BulletCharacterController&, const AABB&, std::vector<Body*>& bodies) override
    {
        bodies.insert(bodies.end(), near.begin(), near.end());
    }

    Body* floor = nullptr;  // a level floor at floory, when set
    float floory = 0;
    std::vector<GroundHit> ground;
    std::map<Body*, std::vector<Contact>> contacts;
    std::set<Body*> overlapping;
    std::vector<Body*> near;
    int sweeps = 0;
};
