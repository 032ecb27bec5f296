#pragma once
#include <vector>

#include "math/AABB.h"
#include "math/Vec3.h"

class Body;
class BulletCharacterController;

// What a character controller asks of the physics library in a step: the
// ground under its feet, the contacts of its shape with one body, and the
// bodies near it. The controller's rules work on these answers alone, so
// tests hand it answers of their own (BulletCharacterController::queries).
class CharacterQueries
{
public:
    // One hit of the ground sweep. The normal is the library's, pointing up
    // out of a floor; point is moved by (end - start) * parameter before use.
    struct GroundHit
    {
        Vec3 point;
        Vec3 normal;
        Body* body = nullptr;  // null: a library body of no engine body
        float parameter = 0;
    };

    // One contact of the controller's shape with a body: normal points from
    // the body towards the controller, depth is the penetration.
    struct Contact
    {
        Vec3 point;
        Vec3 normal;
        float depth = 0;
    };

    // The most contacts one pair gives.
    static constexpr int MaxContacts = 10;
    // The most hits one ground sweep gives.
    static constexpr int MaxGroundHits = 10;

    virtual ~CharacterQueries() = default;

    // Sweeps the controller's slim cylinder (crouched or standing) from start
    // to end, feet at the cylinder's base; at most MaxGroundHits hits of the
    // bodies the controller's GroundConsiders accepts.
    virtual int SweepGround(BulletCharacterController& controller, const Vec3& start, const Vec3& end,
                            GroundHit* hits) = 0;
    // The contacts of the controller's current shape, feet at feet, with the
    // body; at most MaxContacts.
    virtual int Contacts(BulletCharacterController& controller, const Vec3& feet, Body* body, Contact* contacts) = 0;
    // Whether that shape overlaps the body.
    virtual bool Overlaps(BulletCharacterController& controller, const Vec3& feet, Body* body) = 0;
    // The bodies whose library boxes reach the global box, each once.
    virtual void BodiesInBox(BulletCharacterController& controller, const AABB& box, std::vector<Body*>& bodies) = 0;
};
