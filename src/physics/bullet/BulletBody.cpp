#include "physics/bullet/BulletBody.h"

#include <cmath>

#include "core/Debug.h"
#include "math/Math.h"
#include "physics/bullet/BulletCollision.h"
#include "physics/bullet/BulletConvert.h"
#include "physics/bullet/BulletShape.h"
#include "physics/bullet/BulletSimulation.h"
#include "physics/bullet/BulletJoint.h"
#include "scene/World.h"

namespace {
// Moments of inertia per unit of mass when the collision has no volume.
const double FallbackInertia = 0.001;
// An axis row shorter than this has no direction to keep.
const float ShortestAxisRow = 1e-12f;
// Continuous collision starts when a step moves the body further than this
// share of its smallest half size, and sweeps a sphere of this share of it.
const btScalar SweptMotionShare = 1.0f;
const btScalar SweptSphereShare = 0.9f;

bool NonZero(const Vec3& v)
{
    return v.x != 0 || v.y != 0 || v.z != 0;
}

Vec3 RowXYZ(const Vec4& row)
{
    return Vec3(row.x, row.y, row.z);
}

void SetXYZ(Vec4& row, float x, float y, float z)
{
    row.x = x;
    row.y = y;
    row.z = z;
}

// Row n of the rotation's matrix, unit length.
Vec3 RotationRow(const Quat& q, int n)
{
    Mat4 turn;
    turn.SetRotation(q);
    return RowXYZ(turn[n]).Normalize();
}

void SetXYZW(Quat& to, const Quat& from)
{
    to.x = from.x;
    to.y = from.y;
    to.z = from.z;
    to.w = from.w;
}

// The collision the body builds from its shape at its scale: no parts or a
// shape of another driver give an empty collision, the parts the library
// rejected are left out.
std::unique_ptr<BulletCollision> CollisionOf(Shape* shape, const Vec3& scale)
{
    auto collision = std::make_unique<BulletCollision>();
    BulletShape* own = dynamic_cast<BulletShape*>(shape);
    if (own == nullptr) return collision;
    for (int part = 0; part < own->CountParts(); ++part)
    {
        std::unique_ptr<BulletCollision> scaled = own->GetScaledCollision(scale, part);
        if (scaled != nullptr) collision->Append(*scaled);
    }
    return collision;
}
}

// The library's view of the body's transform: it asks where a new body
// starts, and reports every body it moved in a step.
class BulletBody::MotionState : public btMotionState
{
public:
    explicit MotionState(BulletBody* body) : body(body) {}

    void getWorldTransform(btTransform& transform) const override
    {
        transform = ToBt(body->matrix) * Translation(ToBt(body->centerofmass));
    }
    // The transform itself is read back after the step (BulletBody::CopyBack).
    void setWorldTransform(const btTransform&) override
    {
        if (body->home != nullptr) body->home->NoteTransformed(body);
    }

private:
    BulletBody* body;
};

BulletBody::BulletBody() = default;

BulletBody::~BulletBody()
{
    DestroyRigidBody();
}

void BulletBody::SetForce(const Vec3& value)
{
    if (rigidbody == nullptr) return;
    force = value;
    Wake();
}

void BulletBody::SetTorque(const Vec3& value)
{
    if (rigidbody == nullptr) return;
    torque = value;
    Wake();
}

void BulletBody::AddForce(const Vec3& value)
{
    if (rigidbody == nullptr) return;
    force += value;
    Wake();
}

void BulletBody::AddTorque(const Vec3& value)
{
    if (rigidbody == nullptr) return;
    torque += value;
    Wake();
}

void BulletBody::Refresh()
{
    MatchNeed();
    Debug::Assert(rigidbody != nullptr);
}

void BulletBody::SetFriction(float s, float k)
{
    staticfriction = s;
    kineticfriction = k;
}

Vec3 BulletBody::GetOmega()
{
    return rigidbody != nullptr ? ToVec3(rigidbody->getAngularVelocity()) : Vec3();
}

Vec3 BulletBody::GetVelocity()
{
    return rigidbody != nullptr ? ToVec3(rigidbody->getLinearVelocity()) : Vec3();
}

void BulletBody::SetSweptCollisionMode(bool mode)
{
    sweptcollisionmode = mode;
    if (rigidbody != nullptr) ApplySweptMode();
}

bool BulletBody::Awake()
{
    return rigidbody != nullptr && rigidbody->isActive();
}

void BulletBody::Wake()
{
    if (rigidbody != nullptr && Dynamic()) rigidbody->activate(true);
}

bool BulletBody::NeedsBody()
{
    return mass > 0 || shape != nullptr || Jointed();
}

void BulletBody::SetShape(Shape* newshape, const Mat4&)
{
    if (newshape == shape.Get() && !rebuilding) return;
    shape = newshape;
    collision.reset();
    if (shape == nullptr)
    {
        // A body with mass keeps moving without a shape, a jointed one keeps its
        // constraints; any other has nothing left to do.
        if (!(mass > 0) && !Jointed())
        {
            DestroyRigidBody();
            return;
        }
        collision = std::make_unique<BulletCollision>();
    }
    else
        collision = CollisionOf(shape, scale);
    if (rigidbody == nullptr) CreateRigidBody();
    if (rigidbody != nullptr) ApplyToLibrary();
}

void BulletBody::SetMass(float value)
{
    if (value == mass) return;
    mass = value;
    centerofmass = Vec3();
    MatchNeed();
    if (rigidbody != nullptr) ApplyToLibrary();
}

void BulletBody::SetScale(const Vec3& value)
{
    if (value.x == scale.x && value.y == scale.y && value.z == scale.z) return;
    scale = Vec3(value.x, value.y, value.z);
    Rebuild();
}

void BulletBody::SetMatrix(const Mat4& m, const Quat& q)
{
    // Each axis row made unit length: the scale lives in scale. A row without
    // length (a zero scale) takes the direction the rotation gives it.
    // An animated skeleton places every limb's body on each frame, so the
    // elements are written in place: the rotation's rows are made only for
    // such a row, and no matrix is built otherwise.
    Vec4* rows[3] = {&prevmatrix.i, &prevmatrix.j, &prevmatrix.k};
    const Vec4* given[3] = {&m.i, &m.j, &m.k};
    for (int n = 0; n < 3; ++n)
    {
        const Vec4& row = *given[n];
        Vec4& unit = *rows[n];
        float length = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
        if (length > ShortestAxisRow)
            SetXYZ(unit, row.x / length, row.y / length, row.z / length);
        else
        {
            Vec3 direction = RotationRow(q, n);
            SetXYZ(unit, direction.x, direction.y, direction.z);
        }
        unit.w = row.w;
    }
    SetXYZ(prevmatrix.t, m.t.x, m.t.y, m.t.z);
    prevmatrix.t.w = m.t.w;
    for (int n = 0; n < 4; ++n)
    {
        SetXYZ(matrix[n], prevmatrix[n].x, prevmatrix[n].y, prevmatrix[n].z);
        matrix[n].w = prevmatrix[n].w;
    }
    SetXYZW(prevrotation, q);
    SetXYZW(rotation, q);
    if (rigidbody == nullptr) return;

    btTransform transform;
    motionstate->getWorldTransform(transform);
    rigidbody->setWorldTransform(transform);
    rigidbody->setInterpolationWorldTransform(transform);
    if (Dynamic())
        Wake();
    else
        home->UpdateBounds(rigidbody.get());
    WakeJointed();
}

void BulletBody::PlaceKinematic(const Mat4& m, const Quat& q)
{
    prevmatrix = matrix;
    prevrotation = rotation;
    matrix = Mat4(m.i, m.j, m.k, m.t);
    rotation = Quat(q.x, q.y, q.z, q.w);
    // The library reads the motion state at its next step and moves the body there smoothly.
}

bool BulletBody::Jointed() const
{
    return entity != nullptr && !entity->joints.empty();
}

void BulletBody::WakeJointed()
{
    if (entity == nullptr) return;
    for (Joint* joint : entity->joints)
        if (BulletJoint* own = dynamic_cast<BulletJoint*>(joint)) own->WakeBodies();
}

void BulletBody::SetVelocity(float x, float y, float z)
{
    if (rigidbody == nullptr) return;
    rigidbody->setLinearVelocity(btVector3(x, y, z));
    Wake();
}

void BulletBody::SetOmega(float x, float y, float z)
{
    if (rigidbody == nullptr) return;
    rigidbody->setAngularVelocity(btVector3(x, y, z));
    Wake();
}

void BulletBody::AddBuoyancyForce(float nx, float ny, float nz, float d, float density, float viscosity)
{
    if (rigidbody == nullptr || collision == nullptr) return;
    const btTransform& frame = rigidbody->getWorldTransform();
    btTransform space = frame * Translation(-ToBt(centerofmass));
    BulletCollision::Submersion wet = collision->Submerged(space, btVector3(nx, ny, nz), d);
    if (!(wet.volume > 0)) return;
    // The displaced fluid's weight pushes up through the centre of buoyancy;
    // the fluid drags on the body in proportion to what it displaces.
    Vec3 gravity = world != nullptr ? world->gravity : Vec3();
    btScalar displaced = density * wet.volume;
    btVector3 lift = ToBt(gravity) * -displaced;
    btVector3 drag = rigidbody->getLinearVelocity() * (-viscosity * displaced);
    btVector3 turn = (wet.center - frame.getOrigin()).cross(lift) - rigidbody->getAngularVelocity() * (viscosity * displaced);
    Vec3 linear = ToVec3(lift + drag);
    Vec3 angular = ToVec3(turn);
    if (!NonZero(linear) && !NonZero(angular)) return;
    AddForce(linear);
    AddTorque(Vec3(Math::Degrees(angular.x), Math::Degrees(angular.y), Math::Degrees(angular.z)));
}

void BulletBody::ApplyForces(const Vec3& gravity)
{
    if (rigidbody != nullptr && Dynamic())
    {
        Vec3 total = force;
        if (gravitymode) total += gravity * mass;
        if (NonZero(total)) rigidbody->applyCentralForce(ToBt(total));
        Vec3 turn(Math::Radians(torque.x), Math::Radians(torque.y), Math::Radians(torque.z));
        if (NonZero(turn)) rigidbody->applyTorque(ToBt(turn));
    }
    force = Vec3();
    torque = Vec3();
}

void BulletBody::CopyBack()
{
    if (rigidbody == nullptr) return;
    prevmatrix = Mat4(matrix.i, matrix.j, matrix.k, matrix.t);
    prevrotation = Quat(rotation.x, rotation.y, rotation.z, rotation.w);
    Mat4 moved = ToMat4(rigidbody->getWorldTransform() * Translation(-ToBt(centerofmass)));
    matrix = Mat4(moved.i, moved.j, moved.k, moved.t);
    Quat turned = matrix.GetQuaternion();
    rotation = Quat(turned.x, turned.y, turned.z, turned.w);
}

void BulletBody::Rebuild()
{
    rebuilding = true;
    SetShape(shape, shapematrix);
    rebuilding = false;
}

void BulletBody::MatchNeed()
{
    bool needed = NeedsBody();
    if ((rigidbody == nullptr && needed) || (rigidbody != nullptr && !needed)) Rebuild();
}

void BulletBody::CreateRigidBody()
{
    home = dynamic_cast<BulletSimulation*>(simulation);
    if (home == nullptr || collision == nullptr) return;
    motionstate = std::make_unique<MotionState>(this);
    btRigidBody::btRigidBodyConstructionInfo info(0, motionstate.get(), collision->Build(btVector3(0, 0, 0)));
    rigidbody = std::make_unique<btRigidBody>(info);
    rigidbody->setUserPointer(this);
}

void BulletBody::DestroyRigidBody()
{
    if (rigidbody != nullptr && home != nullptr)
    {
        home->Forget(this);
        home->RemoveRigidBody(rigidbody.get());
    }
    rigidbody.reset();
    motionstate.reset();
    collision.reset();
    home = nullptr;
}

bool BulletBody::Dynamic() const
{
    return mass > 0 && collision != nullptr && !collision->StaticOnly() && !Kinematic();
}

bool BulletBody::Kinematic() const
{
    return entity != nullptr && entity->GetPhysicsMode() == Entity::CharacterPhysics;
}

void BulletBody::MatchMode()
{
    if (rigidbody != nullptr) Rebuild();
}

void BulletBody::ApplyToLibrary()
{
    // The library takes a new collision or mass only from a body outside its world.
    home->RemoveRigidBody(rigidbody.get());
    BulletCollision::MassFrame frame = collision->ComputeMass();
    // A terrain's heightfield has its corner at the shape's origin: its body sits centred on the grid.
    BulletShape* own = dynamic_cast<BulletShape*>(shape.Get());
    bool terrain = entity != nullptr && entity->GetClass() == Object::TerrainClass && own != nullptr;
    centerofmass = ToVec3(frame.center) - (terrain ? own->PickCentre() : Vec3());
    rigidbody->setCollisionShape(collision->Build(frame.center));
    if (Dynamic())
    {
        btVector3 inertia = frame.inertia.isZero()
                                ? btVector3(1, 1, 1) * static_cast<btScalar>(FallbackInertia * mass)
                                : frame.inertia * mass;
        rigidbody->setMassProps(mass, inertia);
    }
    else
        rigidbody->setMassProps(0, btVector3(0, 0, 0));
    // A character's body follows its controller, which moves it to the feet every step.
    if (Kinematic())
    {
        rigidbody->setCollisionFlags(rigidbody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rigidbody->setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        rigidbody->setCollisionFlags(rigidbody->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        if (rigidbody->getActivationState() == DISABLE_DEACTIVATION) rigidbody->forceActivationState(ACTIVE_TAG);
    }
    rigidbody->updateInertiaTensor();
    btTransform transform;
    motionstate->getWorldTransform(transform);
    rigidbody->setWorldTransform(transform);
    rigidbody->setInterpolationWorldTransform(transform);
    ApplySweptMode();
    home->AddRigidBody(rigidbody.get());
    if (Dynamic()) rigidbody->activate(true);
}

void BulletBody::ApplySweptMode()
{
    if (!sweptcollisionmode)
    {
        rigidbody->setCcdMotionThreshold(0);
        return;
    }
    btVector3 low;
    btVector3 high;
    rigidbody->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
    btVector3 half = (high - low) / 2;
    btScalar smallest = btMin(half.x(), btMin(half.y(), half.z()));
    rigidbody->setCcdMotionThreshold(smallest * SweptMotionShare);
    rigidbody->setCcdSweptSphereRadius(smallest * SweptSphereShare);
}
