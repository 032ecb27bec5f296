// Entity transform: local values, the global matrix and the cascade of updates after a change.
#include <cstring>

#include "core/Debug.h"
#include "core/ScopeGuards.h"
#include "math/Math.h"
#include "math/dVec3.h"
#include "physics/Body.h"
#include "scene/Entity.h"
#include "scene/EntitySpace.h"
#include "scene/World.h"

namespace {
// The unit in which memory reaches the processor.
const std::ptrdiff_t CacheLineBytes = 64;

// The local matrix of UpdateGlobalMatrix (main thread only).
Mat4 scratch;

Vec3 RowXYZ(const Vec4& row)
{
    return Vec3(row.x, row.y, row.z);
}

void SetRowXYZ(Vec4& row, const Vec3& v)
{
    row.x = v.x;
    row.y = v.y;
    row.z = v.z;
}

void NegateRowXYZ(Vec4& row)
{
    row.x = -row.x;
    row.y = -row.y;
    row.z = -row.z;
}

// Carries the Z direction of the angles over to axis 0 or 1, keeping a right-handed frame.
void ExchangeRows(Mat4& m, int axis)
{
    Vec3 i0 = RowXYZ(m.i);
    Vec3 j0 = RowXYZ(m.j);
    Vec3 k0 = RowXYZ(m.k);
    if (axis == 0)
    {
        SetRowXYZ(m.k, i0);
        SetRowXYZ(m.i, k0);
        NegateRowXYZ(m.j);
    }
    else if (axis == 1)
    {
        SetRowXYZ(m.k, j0);
        SetRowXYZ(m.j, k0);
        NegateRowXYZ(m.i);
    }
}

// A fresh matrix with the elements of m (not its object header).
Mat4 Elements(const Mat4& m)
{
    return Mat4(m.i, m.j, m.k, m.t);
}

// The rotation of the last angles Turn was given (main thread only): a script
// that turns many entities by the same step each frame converts it once.
struct TurnRotation
{
    float angles[3] = {0, 0, 0};
    Quat rotation;
    bool made = false;
};
TurnRotation lastturn;

// Quat(Vec3(x, y, z)), remembered for the next call with the same angles.
const Quat& RotationOfTurn(float x, float y, float z)
{
    const float angles[3] = {x, y, z};
    // Compared bit for bit: -0 and 0 (and each NaN) make rotations of their own.
    if (!lastturn.made || std::memcmp(angles, lastturn.angles, sizeof angles) != 0)
    {
        lastturn.rotation = Quat(Vec3(x, y, z));
        std::memcpy(lastturn.angles, angles, sizeof angles);
        lastturn.made = true;
    }
    return lastturn.rotation;
}
}

void MultiplyAffineMatrices(const Mat4& a, const Mat4& b, Mat4& d)
{
    for (int c = 0; c < 3; ++c)
    {
        float ai = a.i[c];
        float aj = a.j[c];
        float ak = a.k[c];
        d.i[c] = ai * b.i.x + aj * b.i.y + ak * b.i.z;
        d.j[c] = ai * b.j.x + aj * b.j.y + ak * b.j.z;
        d.k[c] = ai * b.k.x + aj * b.k.y + ak * b.k.z;
        d.t[c] = ai * b.t.x + aj * b.t.y + ak * b.t.z + a.t[c];
    }
}

void Entity::UpdateGlobalMatrix()
{
    if (parent == nullptr)
    {
        mat.SetTRS(position, quat, scale);
        return;
    }
    // The local matrix in the scratch, the product straight into the elements of mat.
    scratch.SetTRS(position, quat, scale);
    MultiplyAffineMatrices(parent->mat, scratch, mat);
    mat.i.w = scratch.i.w;
    mat.j.w = scratch.j.w;
    mat.k.w = scratch.k.w;
    mat.t.w = scratch.t.w;
}

void Entity::UpdateLocalTransform()
{
    position = EntitySpace::Point(mat.t.x, mat.t.y, mat.t.z, nullptr, parent);
    quat = EntitySpace::Rotation(mat.GetQuaternion(), nullptr, parent);
    rotation = Vec3(quat);
    scale = mat.GetScale();
    if (parent != nullptr) scale = scale / parent->mat.GetScale();
}

void Entity::UpdateMatrix()
{
    int saved = lockcount;
    UpdateGlobalMatrix();
    lockcount = 0;
    UpdateKidsMatrices();
    lockcount = saved;
    InvalidateLightLinks();
    if (body != nullptr && !interpolating) PlaceBody();
    UpdateAABB(GlobalAABB);
    InvalidateRecursiveAABB();
    if (parent == nullptr) UpdateOctree(false);
    UpdateEmittedSounds();
    CallHooks<Entity*>(UpdateMatrixHook, this);
}

void Entity::SetMatrix(const Mat4& m, bool global)
{
    // Taken at once, so that a hook's own SetMatrix of this entity places it.
    bool placing = !turning;
    turning = false;
    int saved = lockcount;
    mat = Elements(m);
    if (global)
        UpdateLocalTransform();
    else
    {
        position = m.GetTranslation();
        quat = m.GetQuaternion();
        rotation = Vec3(quat);
        scale = m.GetScale();
        UpdateGlobalMatrix();
    }
    lockcount = 1;
    ClearLightLinks();
    InvalidateLightLinks();
    UpdateKidsMatrices();
    lockcount = saved;
    UpdateAABB(GlobalAABB);
    InvalidateRecursiveAABB();
    if (parent == nullptr) UpdateOctree(false);
    if (body != nullptr && !interpolating) PlaceBody();
    if (placing) PlaceController(GetPosition(true));
    CallHooks<Entity*>(UpdateMatrixHook, this);
}

void Entity::PrefetchMovedState() const
{
    const char* first = reinterpret_cast<const char*>(this);
    const char* end = reinterpret_cast<const char*>(&kids + 1);
    for (const char* line = first; line < end; line += CacheLineBytes) __builtin_prefetch(line, 1);
}

void Entity::PlaceBody()
{
    if (!bodyidle)
    {
        body->SetMatrix(mat, quat);
        body->SetScale(scale);
        return;
    }
    // The values as they are now: a locked setter or a script's write of a
    // field may change them before the body is told.
    mat.CopyTo(bodyplacement.matrix);
    bodyplacement.rotation[0] = quat.x;
    bodyplacement.rotation[1] = quat.y;
    bodyplacement.rotation[2] = quat.z;
    bodyplacement.rotation[3] = quat.w;
    bodyplacement.scale[0] = scale.x;
    bodyplacement.scale[1] = scale.y;
    bodyplacement.scale[2] = scale.z;
    bodybehind = true;
}

void Entity::TellBody()
{
    bodybehind = false;
    if (body == nullptr) return;
    const BodyPlacement& p = bodyplacement;
    body->SetMatrix(Mat4(p.matrix), Quat(p.rotation[0], p.rotation[1], p.rotation[2], p.rotation[3]));
    body->SetScale(Vec3(p.scale[0], p.scale[1], p.scale[2]));
}

void Entity::NoteBodyNeeds()
{
    bodyidle = body != nullptr && body->Idle();
}

void Entity::PlaceController(const Vec3& feet)
{
    if (controller != nullptr && !interpolating) controller->SetPosition(feet.x, feet.y, feet.z);
}

void Entity::UpdateKidsMatrices()
{
    // A child with mass keeps the placement its body gives it.
    KidList::Walk walk(kids);
    while (Entity* child = walk.Step())
        if (child->GetMass() == 0) child->UpdateMatrix();
}

void Entity::SetPosition(float x, float y, float z, bool global)
{
    if (global)
        position = EntitySpace::Point(x, y, z, nullptr, parent);
    else
        position = Vec3(x, y, z);
    if (lockcount == 0) UpdateMatrix();
    // While locked the matrix waits for the unlock: the feet go where it will put them.
    PlaceController(lockcount == 0 ? GetPosition(true) : EntitySpace::Point(position, parent, nullptr));
}

void Entity::SetPosition(const Vec3& position, bool global)
{
    SetPosition(position.x, position.y, position.z, global);
}

void Entity::SetRotation(float x, float y, float z, bool global)
{
    if (global)
    {
        x = static_cast<float>(Math::Mod(x, 360));
        y = static_cast<float>(Math::Mod(y, 360));
        z = static_cast<float>(Math::Mod(z, 360));
        rotation = EntitySpace::Rotation(x, y, z, nullptr, parent);
    }
    else
        rotation = Vec3(x, y, z);
    quat = Quat(rotation);
    if (lockcount == 0) UpdateMatrix();
}

void Entity::SetRotation(const Vec3& angles, bool global)
{
    SetRotation(angles.x, angles.y, angles.z, global);
}

void Entity::SetRotation(const Quat& q, bool global)
{
    if (global)
        quat = EntitySpace::Rotation(q, nullptr, parent);
    else
        quat = Quat(q.x, q.y, q.z, q.w);
    rotation = Vec3(quat);
    if (lockcount == 0) UpdateMatrix();
}

void Entity::SetQuaternion(const Quat& q, bool global)
{
    if (global)
    {
        mat.SetRotation(Vec4(q.x, q.y, q.z, q.w));
        ScopedFlag onlyturning(turning);
        SetMatrix(Elements(mat), true);
        return;
    }
    quat = Quat(q.x, q.y, q.z, q.w);
    rotation = Vec3(quat);
    if (lockcount == 0) UpdateMatrix();
}

void Entity::SetScale(float x, float y, float z)
{
    scale = Vec3(x, y, z);
    if (lockcount == 0) UpdateMatrix();
}

void Entity::SetScale(const Vec3& s)
{
    SetScale(s.x, s.y, s.z);
}

void Entity::SetScale(float s)
{
    SetScale(s, s, s);
}

Vec3 Entity::GetPosition(bool global)
{
    if (global) return Vec3(mat.t.x, mat.t.y, mat.t.z);
    return Vec3(position.x, position.y, position.z);
}

Vec3 Entity::GetRotation(bool global)
{
    if (global) return mat.GetRotation();
    return Vec3(rotation.x, rotation.y, rotation.z);
}

Quat Entity::GetQuaternion(bool global)
{
    if (global) return mat.GetQuaternion();
    return Quat(quat.x, quat.y, quat.z, quat.w);
}

Vec3 Entity::GetScale(bool global)
{
    if (global) return mat.GetScale();
    return Vec3(scale.x, scale.y, scale.z);
}

Mat4 Entity::GetMatrix(bool global)
{
    if (global) return Elements(mat);
    Mat4 local;
    local.SetTRS(position, quat, scale);
    return local;
}

void Entity::Move(float x, float y, float z, bool flag)
{
    if (x == 0 && y == 0 && z == 0) return;
    if (!flag)
    {
        Vec3 v = EntitySpace::Vector(x, y, z, this, parent);
        position += v;
    }
    else
    {
        Vec3 move(x, y, z);
        float length = move.Length();
        Vec3 direction = EntitySpace::Normal(move.Normalize(), this, nullptr);
        mat.t.x += direction.x * length;
        mat.t.y += direction.y * length;
        mat.t.z += direction.z * length;
        position = EntitySpace::Point(mat.GetTranslation(), nullptr, parent);
    }
    UpdateMatrix();
    PlaceController(GetPosition(true));
}

void Entity::Move(const Vec3& move, bool flag)
{
    Move(move.x, move.y, move.z, flag);
}

void Entity::Translate(float x, float y, float z, bool global)
{
    if (x == 0 && y == 0 && z == 0) return;
    dVec3 p(GetPosition(global));
    p.x += x;
    p.y += y;
    p.z += z;
    SetPosition(Vec3(p), global);
}

void Entity::Turn(float x, float y, float z, bool global)
{
    if (x == 0 && y == 0 && z == 0) return;
    PrefetchMovedState();
    Quat turn = RotationOfTurn(x, y, z);
    if (global)
    {
        Mat4 r;
        r.SetRotation(turn);
        Vec3 s = mat.GetScale();
        mat = Elements(r.Multiply(mat.Normalize()));
        quat = mat.GetQuaternion();
        if (parent != nullptr) quat = EntitySpace::Rotation(quat, nullptr, parent);
        rotation = Vec3(quat);
        mat.i.x *= s.x;
        mat.i.y *= s.x;
        mat.i.z *= s.x;
        mat.j.x *= s.y;
        mat.j.y *= s.y;
        mat.j.z *= s.y;
        mat.k.x *= s.z;
        mat.k.y *= s.z;
        mat.k.z *= s.z;
    }
    else
    {
        Quat q0 = mat.GetQuaternion();
        quat = turn.Multiply(q0).Normalize();
        if (parent != nullptr) quat = EntitySpace::Rotation(quat, nullptr, parent);
        rotation = Vec3(quat);
    }
    if (lockcount == 0) UpdateMatrix();
}

void Entity::Turn(const Vec3& angles, bool global)
{
    Turn(angles.x, angles.y, angles.z, global);
}

void Entity::AlignToVector(float x, float y, float z, int axis, float rate, float roll)
{
    float pitch = -Math::ATan2(y, std::sqrt(x * x + z * z));
    float yaw = Math::ATan2(x, z);
    mat = Elements(mat.Normalize());
    if (rate == 1)
        SetRotation(pitch, yaw, roll, true);
    else
    {
        ExchangeRows(mat, axis);
        Quat target(Vec3(pitch, yaw, roll));
        quat = mat.GetQuaternion().Slerp(target, rate);
        SetRotation(Vec3(quat), true);
    }
    if (axis != 0 && axis != 1) return;
    ExchangeRows(mat, axis);
    quat = EntitySpace::Rotation(mat.GetQuaternion(), nullptr, parent);
    rotation = Vec3(quat);
    if (lockcount == 0) UpdateMatrix();
}

void Entity::AlignToVector(const Vec3& direction, int axis, float rate, float roll)
{
    AlignToVector(direction.x, direction.y, direction.z, axis, rate, roll);
}

void Entity::Point(Entity* target, int axis, float rate, float roll)
{
    if (target == nullptr) return;
    Vec3 d = (target->GetPosition(true) - GetPosition(true)).Normalize();
    AlignToVector(d.x, d.y, d.z, axis, rate, roll);
}

float Entity::GetDistance(Entity* other)
{
    if (other == nullptr) return 0;
    return GetPosition(true).DistanceToPoint(other->GetPosition(true));
}

void Entity::LockMatrix()
{
    ++lockcount;
}

void Entity::UnlockMatrix()
{
    // An unlock without a lock would leave the depth negative and the entity frozen.
    if (lockcount <= 0) return;
    --lockcount;
    if (lockcount == 0) UpdateMatrix();
}

void Entity::InvalidateLightLinks()
{
    if (drawing || inlightqueue || world == nullptr || !shadowcaster || leaving) return;
    ClearLightLinks();
    if (shadowmode <= 0) return;
    // Only point and spot lights link casters, and one that comes later links
    // the casters in its box itself. Without any, the render's relink would
    // find nothing to link, so the change is noted here and the entity stays
    // out of the queue that the render walks entity by entity.
    if (world->pointlights.Empty() && world->spotlights.Empty())
    {
        lightingchanged = true;
        return;
    }
    inlightqueue = true;
    world->lightqueue.PushFront(this);
}
