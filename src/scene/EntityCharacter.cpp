// Entity character control: the controller of CharacterPhysics mode, the
// script's input, walking to points and following, and the placement of a
// character between two physics steps.
#include "core/ScopeGuards.h"
#include "math/Math.h"
#include "physics/Collision.h"
#include "physics/PhysicsDriver.h"
#include "physics/Simulation.h"
#include "scene/Entity.h"
#include "scene/World.h"

namespace {
// What SetPhysicsMode makes a character of.
const float CharacterRadius = 0.4f;
const float CharacterHeight = 1.8f;
const float CharacterStepHeight = 0.51f;
const float CharacterMaxSlope = 45;
const float CharacterCrouchHeight = 1.2f;
// A new target this near the one being walked to plans nothing again.
const float SameDestination = 0.1f;
}

void Entity::MakeController()
{
    PhysicsDriver* current = PhysicsDriver::GetCurrent();
    if (current == nullptr) return;
    controller = Ref<CharacterController>::Adopt(current->CreateCharacterController(
        this, CharacterRadius, CharacterHeight, CharacterStepHeight, CharacterMaxSlope, CharacterCrouchHeight));
    if (controller == nullptr) return;
    controller->entity = this;
    UpdateOctree(false);
    SetCollisionType(Collision::Character);
    const Vec4& k = mat.k;
    controller->angle = Math::ATan2(-k.z, k.x) - controllerangle + 90;
    controller->rotation = Quat(Vec3(0, controller->angle, 0));
    controller->prevrotation = controller->rotation;
    controller->matrix.t = Vec4(mat.t.x, mat.t.y, mat.t.z, 1);
    controller->prevmatrix.t = controller->matrix.t;
    controller->SetPosition(mat.t.x, mat.t.y, mat.t.z);
}

void Entity::DropController()
{
    // The entity holds the controller's only reference, and the controller
    // works on the entity (its body, its world's list): it goes at once. A
    // release while collection is suspended would queue it, to be updated or
    // deleted after the entity is gone.
    CharacterController* dropped = controller.Detach();
    if (dropped == nullptr) return;
    if (dropped->GetRefCount() == 1)
        delete dropped;
    else
        dropped->Release();
}

void Entity::SetInput(float angle, float move, float strafe, float jump, bool crouch, float maxacceleration,
                      float maxdeceleration, bool detailed)
{
    if (physicsmode != CharacterPhysics || controller == nullptr) return;
    controller->SetInput(angle, move, strafe, jump, crouch, maxacceleration, maxdeceleration, detailed);
}

bool Entity::GetAirborne()
{
    return physicsmode == CharacterPhysics && controller != nullptr && controller->GetAirborne();
}

bool Entity::GetCrouched()
{
    return physicsmode == CharacterPhysics && controller != nullptr && controller->GetCrouched();
}

bool Entity::GoToPoint(const Vec3& point, float speed, float acceleration)
{
    return GoToPoint(point.x, point.y, point.z, speed, acceleration);
}

bool Entity::GoToPoint(float x, float y, float z, float speed, float acceleration)
{
    if (physicsmode != CharacterPhysics || controller == nullptr) return false;
    if (controller->navigating && controller->destination.DistanceToPoint(Vec3(x, y, z)) < SameDestination)
        return true;
    return controller->GoToPoint(x, y, z, speed, acceleration);
}

bool Entity::Follow(Entity* target, float speed, float acceleration)
{
    if (physicsmode != CharacterPhysics || controller == nullptr) return false;
    return controller->Follow(target, speed, acceleration);
}

void Entity::Stop()
{
    if (physicsmode == CharacterPhysics && controller != nullptr) controller->Stop();
}

void Entity::InterpolateCharacter(double fraction)
{
    if (controller == nullptr) return;
    Simulation* simulation = world != nullptr ? world->simulation.get() : nullptr;
    if (simulation != nullptr && controller->laststep < simulation->stepcounter - 1) controller->stale = true;
    float t = static_cast<float>(fraction);
    Vec3 placed = controller->prevmatrix.GetTranslation() * (1 - t) + controller->matrix.GetTranslation() * t;
    Quat turned = Quat(Vec3(controller->prevrotation.Slerp(controller->rotation, t)));
    Mat4 m;
    m.SetTRS(placed, turned, scale);
    // The controller is not told of its own placement.
    ScopedFlag placing(interpolating);
    SetMatrix(m, true);
    if (controllerangle != 0) Turn(0, controllerangle, 0, false);
}
