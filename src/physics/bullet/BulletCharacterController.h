#pragma once
#include <memory>
#include <vector>

#include "math/Vec3.h"
#include "physics/CharacterController.h"
#include "physics/bullet/CharacterQueries.h"
#include "scene/WorldAgent.h"

class BulletBody;
class BulletCollision;
class PickInfo;
class SceneTerrain;
class btCollisionShape;

// The character controller of the Bullet driver. It moves the character
// itself, once per physics step (Update): the input or the navigation agent
// gives a velocity, the step moves the feet in two halves, each followed by
// the contact resolution against the nearby bodies and characters
// (ResolveContacts) and, unless rising, by the ground probe (FindGround).
//
// The entity's own library body is kinematic and collides with nothing: the
// controller moves it to the feet after every update, so that a body whose
// box reaches it wakes the controller and a joint whose parent is the
// character holds to it.
class BulletCharacterController : public CharacterController
{
public:
    // Game milliseconds.
    using Clock = int (*)();

    // The controller of entity, with these sizes (world units; maxslope in
    // degrees), the four shapes of CharacterController::shapes and the
    // library's answers. It joins the world's controller list and, when the
    // world has a navigation mesh, the mesh's crowd.
    BulletCharacterController(Entity* entity, float radius, float height, float stepheight, float maxslope,
                              float crouchheight, const Ref<Shape> (&postures)[4],
                              std::unique_ptr<CharacterQueries> queries);
    // The agent, the lists, then the base part.
    ~BulletCharacterController() override;

    void Wake() override;
    // Nothing for a massless entity (the velocity would not be a number).
    void AddForce(const Vec3& force) override;
    Vec3 GetVelocity() override { return velocity - groundvelocity; }
    void SetRotation(float pitch, float yaw, float roll, bool global) override;
    void Update() override;
    void SetMatrix(const Mat4& matrix) override;
    bool GoToPoint(float x, float y, float z, float speed, float acceleration) override;
    bool Follow(Entity* target, float speed, float acceleration) override;
    void Stop() override;

    // The ground test of a sub-step: true when the feet stand on ground at or
    // above their height (they are then placed on it); clears airborne when
    // any walkable ground lies within reach.
    virtual bool FindGround();
    // The ground sweep from start to end, with the terrain's height taking
    // over where it lies higher (and no steeper than maxslope).
    virtual bool CastGround(const Vec3& start, const Vec3& end, PickInfo& pick);
    // The highest walkable hit of the last sweep, at or below start.
    virtual bool PickGroundHit(const Vec3& start, const Vec3& end, PickInfo& pick);
    // Corrects the feet against the contacts of the nearby entities.
    virtual void ResolveContacts();
    // Fills nearby with the characters near the feet, then the bodies there.
    virtual void GatherNearbyEntities();
    // Whether the ground sweep looks at a body: one with an entity other than
    // this character, no terrain, and a solid response to the character.
    bool GroundConsiders(Body* body);
    // Whether a face of this slope (degrees) of ground can be stood on: no
    // steeper than maxslope, give or take what rounding may tilt it by (a
    // terrain's heights more than a computed normal).
    bool Walkable(float slope, Entity* ground);

    // The collision of shapes[index] (its one part), for the queries.
    const BulletCollision* GetCollision(int index) const { return collisions[index].get(); }
    // The same as one library shape with the feet at its origin; null when the shape has none.
    btCollisionShape* GetLibraryShape(int index) const { return libraryshapes[index]; }
    // The slim copy the ground sweep uses.
    int SlimShape() const { return crouched ? 3 : 2; }
    // Builds the query collisions of the four shapes.
    void MakeCollisions();
    // The entity's library body, or null.
    BulletBody* GetEntityBody() const;

    Vec3 correctionmin;  // smallest correction per axis of one entity's contacts
    Vec3 correctionmax;  // largest
    Vec3 velocity;       // units per second
    std::vector<Entity*> nearby;  // the entities that may touch it in this step; empty between updates
    Vec3 groundvelocity;          // of the ground under the feet
    bool touchingtrigger = false;  // a trigger overlap was found in this update
    // The game clock that times the re-checks of a followed entity (a seam for tests).
    Clock clock;
    // The library's answers; tests put their own here.
    std::unique_ptr<CharacterQueries> queries;
    // The hits of the last ground sweep.
    CharacterQueries::GroundHit hits[CharacterQueries::MaxGroundHits];
    int hitcount = 0;
    // The walker on the world's navigation mesh; null without a mesh or while asleep.
    std::unique_ptr<WorldAgent> agent;

protected:
    float FacingOffset() override;
    void DropAgent() override;
    void PlaceAgent() override;

private:
    // A new agent at the entity, when its world has a navigation mesh.
    void MakeAgent();
    // Asks the agent to walk to the point; false without an agent.
    bool SendAgent(const Vec3& point);
    void LeaveFollowers();
    // The base part of the update: navigation bookkeeping.
    void UpdateNavigation();
    // The steps after the velocity is known: two half moves with their contacts and ground.
    void Move();
    // The rigid body rules of the contact resolution.
    void ResolveBody(Entity* other, const Vec3& feetlevel, float mass);
    // The character pair rules.
    void ResolveCharacter(Entity* other, float mass);
    // The terrain's part of CastGround: true when it is the ground.
    bool TerrainGround(const Vec3& end, bool found, PickInfo& pick);
    // The world's terrain when ground is it; null for any other entity.
    static SceneTerrain* TerrainOf(Entity* ground);
    // The unit normal of the terrain's surface at x, z, from its heights around the point.
    static Vec3 TerrainSurfaceNormal(SceneTerrain* terrain, float x, float z);
    // The kinematic body follows the feet.
    void PlaceBody();

    std::unique_ptr<BulletCollision> collisions[4];
    btCollisionShape* libraryshapes[4]{};  // built by collisions, which own them
    // The broadphase's answer while gathering: kept so that its room lasts from step to step.
    std::vector<Body*> nearbodies;
};
