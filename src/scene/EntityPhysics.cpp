// Entity physics: the settings the entity keeps, forces and velocities turned
// global and handed to the body, and the placement between two physics steps.
#include <utility>

#include "core/Debug.h"
#include "core/ScopeGuards.h"
#include "math/Math.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "physics/Simulation.h"
#include "scene/Entity.h"
#include "scene/EntitySpace.h"

namespace {
// A displacement per step times this is a velocity.
const float StepsPerSecond = Simulation::StepsPerSecond;

// AddPointForce passes its torque through here, so that AddTorque receives it in degrees: a
// component of 1 becomes about 57.3.
Vec3 Degrees(const Vec3& radians)
{
    return Vec3(Math::Degrees(radians.x), Math::Degrees(radians.y), Math::Degrees(radians.z));
}

}

// The mass is kept even with no body, and SetPhysicsMode hands it to the body again on a change to
// RigidBodyPhysics.
void Entity::SetMass(float value)
{
    mass = value;
    if (body == nullptr) return;
    CatchUpBody();
    body->SetMass(value);
    NoteBodyNeeds();
}

// MakeController also comes through here, so once a character has its controller an earlier type
// is replaced. SetPhysicsMode does not put that type back when the mode changes again.
void Entity::SetCollisionType(int type)
{
    collisiontype = type;
    if (body != nullptr) body->SetCollisionType(type);
}

void Entity::SetShape(Shape* newshape)
{
    SetShape(newshape, Mat4());
}

void Entity::SetShape(Shape* newshape, const Mat4& offset)
{
    if (newshape == shape) return;
    // The body holds no reference of its own: the old shape is released only
    // once the body has moved on from it.
    Ref<Shape> previous = std::move(shape);
    shape.Reset(newshape);
    if (body == nullptr) return;
    // A shape makes a library body where the body is, at its scale.
    CatchUpBody();
    body->SetShape(shape, offset);
    NoteBodyNeeds();
}

bool Entity::Active()
{
    return body != nullptr && body->Active();
}

void Entity::SetPhysicsMode(int mode)
{
    if (mode == physicsmode) return;
    // A character's controller places the body itself.
    CatchUpBody();
    physicsmode = mode;
    switch (mode)
    {
    // The body stays but no controller does, so AddForce has no effect in this mode and
    // Interpolate leaves the entity where it is.
    case 0:
        DropController();
        break;
    case RigidBodyPhysics:
        // The body's mass is 0 after character mode, while the entity's field still has the real
        // one. An entity of mass 10 gives its body 0 as a character and 10 again here.
        if (body != nullptr) body->SetMass(mass);
        DropController();
        break;
    case CharacterPhysics:
        if (body != nullptr) body->SetMass(0);
        // With no current physics driver this leaves the controller null, which is why the
        // character paths test the pointer as well as the mode.
        MakeController();
        break;
    default:
        Debug::Error("Invalid physics mode.");
    }
    NoteBodyNeeds();
}

void Entity::AddForce(const Vec3& force, bool global)
{
    // EntitySpace takes the source space and then the target space, with nullptr for global. The
    // getters below pass the two the other way round.
    Vec3 value = global ? Vec3(force.x, force.y, force.z) : EntitySpace::Vector(force, this, nullptr);
    if (physicsmode == RigidBodyPhysics)
    {
        if (body != nullptr) body->AddForce(value);
        return;
    }
    if (controller != nullptr) controller->AddForce(value);
}

void Entity::AddForce(float x, float y, float z, bool global)
{
    AddForce(Vec3(x, y, z), global);
}

void Entity::AddTorque(const Vec3& torque, bool global)
{
    if (body == nullptr) return;
    body->AddTorque(global ? Vec3(torque.x, torque.y, torque.z) : EntitySpace::Vector(torque, this, nullptr));
}

void Entity::AddTorque(float x, float y, float z, bool global)
{
    AddTorque(Vec3(x, y, z), global);
}

// A force off the centre of mass acts as the same force on the whole body plus a torque. Local
// input is turned global first and comes back through this method once.
void Entity::AddPointForce(const Vec3& force, const Vec3& point, bool global)
{
    if (body == nullptr) return;
    if (!global)
    {
        AddPointForce(EntitySpace::Vector(force, this, nullptr), EntitySpace::Point(point, this, nullptr), true);
        return;
    }
    // The body's matrix or rotation is read only after this call, here and in the methods below.
    CatchUpBody();
    Vec3 center = body->matrix * body->centerofmass;
    // With the centre at the origin, a force of (0, 1, 0) at (1, 0, 0) gives a cross product of
    // (0, 0, 1), so a torque of about 57.3 around z.
    Vec3 torque = Degrees((point - center).Cross(force));
    AddForce(force, true);
    AddTorque(torque, true);
}

void Entity::AddPointForce(float fx, float fy, float fz, float px, float py, float pz, bool global)
{
    AddPointForce(Vec3(fx, fy, fz), Vec3(px, py, pz), global);
}

void Entity::AddBuoyancyForce(float nx, float ny, float nz, float d, float density, float viscosity)
{
    if (body != nullptr) body->AddBuoyancyForce(nx, ny, nz, d, density, viscosity);
}

Vec3 Entity::GetVelocity(bool global)
{
    Vec3 velocity;
    if (physicsmode == RigidBodyPhysics && body != nullptr) velocity = body->GetVelocity();
    if (physicsmode != RigidBodyPhysics && controller != nullptr) velocity = controller->GetVelocity();
    return global ? velocity : EntitySpace::Vector(velocity, nullptr, this);
}

void Entity::SetVelocity(const Vec3& velocity, bool global)
{
    if (body == nullptr) return;
    Vec3 value = global ? Vec3(velocity.x, velocity.y, velocity.z) : EntitySpace::Vector(velocity, this, nullptr);
    body->SetVelocity(value.x, value.y, value.z);
}

Vec3 Entity::GetOmega(bool global)
{
    Vec3 omega = body != nullptr ? body->GetOmega() : Vec3();
    // An angular velocity turns into the entity's space as a direction does.
    return global ? omega : EntitySpace::Vector(omega, nullptr, this);
}

void Entity::SetOmega(const Vec3& omega, bool global)
{
    if (body == nullptr) return;
    Vec3 value = global ? Vec3(omega.x, omega.y, omega.z) : EntitySpace::Vector(omega, this, nullptr);
    body->SetOmega(value.x, value.y, value.z);
}

Vec3 Entity::GetPointVelocity(const Vec3& point)
{
    if (body == nullptr) return Vec3();
    CatchUpBody();
    Vec3 arm = point - body->matrix.GetTranslation();
    // Subtracting arm x omega is the same as adding omega x arm, so the operands cannot be swapped
    // without changing the sign too.
    return GetVelocity(true) - arm.Cross(GetOmega(true));
}

Vec3 Entity::GetPointVelocity(float x, float y, float z)
{
    return GetPointVelocity(Vec3(x, y, z));
}

// Unlike mass and collision type, friction, gravity mode and swept collision are not kept by the
// entity: set without a body they are lost, and the two mode getters then return false.
void Entity::SetFriction(float staticfriction, float kineticfriction)
{
    if (body != nullptr) body->SetFriction(staticfriction, kineticfriction);
}

void Entity::SetGravityMode(bool mode)
{
    if (body != nullptr) body->SetGravityMode(mode);
}

bool Entity::GetGravityMode()
{
    return body != nullptr && body->GetGravityMode();
}

void Entity::SetSweptCollisionMode(bool mode)
{
    if (body != nullptr) body->SetSweptCollisionMode(mode);
}

bool Entity::GetSweptCollisionMode()
{
    return body != nullptr && body->GetSweptCollisionMode();
}

void Entity::PhysicsSetPosition(float x, float y, float z, float blend)
{
    if (body == nullptr) return;
    CatchUpBody();
    // This velocity covers the blend's share of the gap in one step. With a gap of 2 and a blend
    // of 0.5 the body moves 1, and a repeated call on the next step moves it 0.5. It replaces the
    // body's velocity, it does not add to it.
    Vec3 velocity = (Vec3(x, y, z) - body->matrix.GetTranslation()) * StepsPerSecond * blend;
    body->SetVelocity(velocity.x, velocity.y, velocity.z);
}

void Entity::PhysicsSetRotation(const Quat& target, float blend)
{
    if (body == nullptr) return;
    CatchUpBody();
    // The torque grows with the mass, so a heavier body gets a proportionally stronger one and a
    // mass of 0 gets none.
    Vec3 turn = body->rotation.AngularVelocity(target, blend) * GetMass() * StepsPerSecond;
    body->SetTorque(turn);
    // The spin so far is cleared, so it does not add to the turn asked for here.
    body->SetOmega(0, 0, 0);
}

void Entity::PhysicsSetRotation(float pitch, float yaw, float roll, float blend)
{
    PhysicsSetRotation(Quat(Vec3(pitch, yaw, roll)), blend);
}

Vec3 Entity::CalcAverageOmega(const Quat& q0, const Quat& q1, double time)
{
    return q0.AngularVelocity(q1, time);
}

void Entity::OnCollision(Entity*, const Vec3&, const Vec3&, float) {}

void Entity::Interpolate(double fraction)
{
    if (physicsmode != RigidBodyPhysics)
    {
        InterpolateCharacter(fraction);
        return;
    }
    if (body == nullptr) return;
    CatchUpBody();
    float t = static_cast<float>(fraction);
    // Fraction 0 gives the previous step's position and 1 the latest. From x = 2 to x = 4, a
    // fraction of 0.25 gives 2 * 0.75 + 4 * 0.25 = 2.5.
    Vec3 placed = body->prevmatrix.GetTranslation() * (1 - t) + body->matrix.GetTranslation() * t;
    Quat turned = body->prevrotation.Slerp(body->rotation, t);
    Mat4 m;
    // The matrix is built anew from position and rotation, so the entity's own scale has to be put
    // back in.
    m.SetTRS(placed, turned, scale);
    // The flag is up while SetMatrix runs and marks this placement as coming from the body itself,
    // as InterpolateCharacter does for the controller.
    ScopedFlag placing(interpolating);
    SetMatrix(m, true);
}
