#pragma once
#include <mutex>

#include "core/LinkedList.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "math/Mat4.h"
#include "math/Quat.h"
#include "math/Vec3.h"

class Entity;
class Shape;

// The controller of an entity in character physics mode: it keeps the
// character's own placement (the translation of matrix is the position of the
// feet, angle the facing in degrees about the vertical axis), its posture, the
// script's last input and its walk over the navigation mesh. The physics
// driver makes the implementation (CreateCharacterController), which moves the
// character itself once per physics step; the library never simulates it.
//
// The world's interpolation places the entity between prevmatrix/prevrotation
// and matrix/rotation while stale is clear.
class CharacterController : public Object
{
public:
    ~CharacterController() override;

    std::string GetClassName() const override { return "CharacterController"; }

    // Asleep: not moved by Update, and the navigation agent is dropped.
    virtual void Sleep();
    // Awake again; a new agent when the entity's world has a navigation mesh.
    virtual void Wake() = 0;
    // A global force, divided by the entity's mass into the velocity.
    virtual void AddForce(const Vec3& force) = 0;
    // The velocity relative to the ground under the feet, units per second.
    virtual Vec3 GetVelocity() = 0;
    // Only yaw turns the character: it becomes the facing angle.
    virtual void SetRotation(float pitch, float yaw, float roll, bool global) = 0;
    // Nothing calls it: the world's interpolation places the entity (Entity::Interpolate).
    virtual Mat4 Interpolate(float fraction);
    // angle is added to the entity's controller angle; jump waits for the next
    // update (the larger pending jump stays); detailed is kept and unused.
    virtual void SetInput(float angle, float move, float strafe, float jump, bool crouch, float maxacceleration,
                          float maxdeceleration, bool detailed);
    virtual bool GetCrouched() { return crouched; }
    virtual bool GetAirborne() { return airborne; }
    // The index in shapes of the posture the character has now: crouched or standing.
    int CurrentShape() const { return crouched ? 1 : 0; }
    // One physics step.
    virtual void Update() = 0;
    virtual void SetMatrix(const Mat4& matrix) = 0;
    // Walks to the point over the navigation mesh; false (asleep) when the
    // point is off the mesh or there is none.
    virtual bool GoToPoint(float x, float y, float z, float speed, float acceleration) = 0;
    // Walks after target, re-targeting every 750 to 1250 ms; null stops.
    virtual bool Follow(Entity* target, float speed, float acceleration) = 0;
    // Stops following and walking; the agent stands where it is.
    virtual void Stop() = 0;
    // The setters store only: the shapes made at creation keep their sizes.
    virtual void SetRadius(float value) { radius = value; }
    virtual float GetRadius() { return radius; }
    virtual void SetHeight(float value) { height = value; }
    // The crouched height while crouched.
    virtual float GetHeight() { return GetCrouched() ? crouchheight : height; }
    virtual void SetCrouchHeight(float value) { crouchheight = value; }
    virtual float GetCrouchHeight() { return crouchheight; }
    virtual void SetStepHeight(float value) { stepheight = value; }
    virtual float GetStepHeight() { return stepheight; }
    virtual void SetMaxSlope(float value) { maxslope = value; }
    virtual float GetMaxSlope() { return maxslope; }

    // A jump of the placement: matrix and prevmatrix both move, so nothing is
    // interpolated across it; the agent follows the entity.
    void SetPosition(float x, float y, float z);

    Entity* entity = nullptr;  // the owner
    float angle = 0;           // degrees
    bool airborne = false;
    bool crouched = false;
    Vec3 input;                // x strafe speed, y pending jump speed, z move speed
    float maxacceleration = 1;  // largest increase of horizontal speed per step
    float height = 0;           // standing height
    Mat4 matrix;                // the translation is the position of the feet
    Mat4 prevmatrix;
    Quat rotation;
    Quat prevrotation;
    // Standing, crouched, and both at 0.9 of the radius (the ground probe's); one reference each.
    Ref<Shape> shapes[4];
    float radius = 0;
    float maxslope = 45.1f;   // degrees: the steepest walkable slope
    float crouchheight = 0;
    ListLink<CharacterController> worldlink;  // in the world's controller list
    LinkedList<CharacterController, &CharacterController::worldlink>* worldlist = nullptr;
    float stepheight = 0.51f;
    float groundprobedepth = 0;  // how far below the feet the ground probe reaches
    float maxcorrection = 0.05f;  // largest penetration corrected per contact
    bool navigating = false;
    Entity* followtarget = nullptr;  // while set, the controller is in its follower list
    ListLink<CharacterController> followerlink;
    LinkedList<CharacterController, &CharacterController::followerlink>* followerlist = nullptr;
    Vec3 destination;   // last move target given to the agent
    int followtime = 0;  // milliseconds: the last re-check of followtarget, shifted by up to 250
    bool asleep = false;
    bool stale = false;  // missed a step: the world stops placing the entity from it
    int laststep = -2;   // the simulation's step counter at the last update
    float maxdeceleration = 0.5f;  // largest decrease of horizontal speed per step
    bool detailed = false;

protected:
    // Serialises Wake, which the library's pair callback may call from its threads.
    static std::mutex wakelock;

    // The entity's controller angle, added to every input angle.
    virtual float FacingOffset() = 0;
    // Leaves the world's controller list, if in one.
    void LeaveWorldList();
    // Deletes the navigation agent, if any.
    virtual void DropAgent() = 0;
    // Moves the agent, if any, to the entity's global position.
    virtual void PlaceAgent() = 0;
};

using CharacterControllerList = LinkedList<CharacterController, &CharacterController::worldlink>;
using FollowerList = LinkedList<CharacterController, &CharacterController::followerlink>;
