#include "physics/bullet/BulletShape.h"

#include <cmath>

#include "physics/bullet/BulletCollision.h"
#include "physics/bullet/BulletConvert.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "math/PickInfo.h"

namespace {
// A body whose scale is this close to 1 on every axis shares the part's collision.
const float UnscaledTolerance = 0.01f;

bool Unscaled(const Vec3& scale)
{
    return std::fabs(scale.x - 1.0f) < UnscaledTolerance && std::fabs(scale.y - 1.0f) < UnscaledTolerance &&
           std::fabs(scale.z - 1.0f) < UnscaledTolerance;
}

// p0 to p1 at fraction f.
Vec3 Along(const Vec3& p0, const Vec3& p1, float f)
{
    return p0 * (1 - f) + p1 * f;
}
}

BulletShape::BulletShape() = default;

BulletShape::~BulletShape() = default;

bool BulletShape::Reload(int)
{
    return false;
}

void BulletShape::Reset()
{
    parts.clear();
    kind = NoShape;
}

Asset* BulletShape::Copy()
{
    BulletShape* copy = new BulletShape;
    copy->kind = kind;
    copy->driver = driver;
    return copy;
}

void BulletShape::FinishParts()
{
    UpdateAABB();
}

void BulletShape::AddPart(std::unique_ptr<BulletCollision> collision, const BulletPrimitive& primitive)
{
    parts.push_back(Part{std::move(collision), primitive});
}

void BulletShape::UpdateAABB()
{
    bool first = true;
    for (Part& part : parts)
    {
        AABB box;
        if (part.primitive.kind != NoShape)
            box = part.primitive.Bounds();
        else if (part.collision != nullptr)
        {
            btVector3 low;
            btVector3 high;
            part.collision->Build(btVector3(0, 0, 0))->getAabb(btTransform::getIdentity(), low, high);
            box = AABB(ToVec3(low), ToVec3(high));
        }
        else
            continue;
        if (first)
            aabb = AABB(box.min, box.max);
        else
            aabb.Merge(box);
        first = false;
    }
    aabb.Update();
}

std::unique_ptr<BulletCollision> BulletShape::GetScaledCollision(const Vec3& scale, int index) const
{
    if (index < 0 || index >= CountParts()) return nullptr;
    const Part& part = parts[index];
    if (part.collision == nullptr) return nullptr;
    if (Unscaled(scale) || part.primitive.kind == NoShape) return part.collision->Instance();
    // LATER(shapes): hulls and meshes rebuild their points at the scale here.
    return part.primitive.MakeCollision(scale);
}

bool BulletShape::Pick(const Vec3& p0, const Vec3& p1, PickInfo& result, const Vec3& radius, bool closest)
{
    if (parts.empty() || parts.front().collision == nullptr) return false;
    btCollisionShape* target = parts.front().collision->Build(btVector3(0, 0, 0));
    btCollisionObject object;
    object.setCollisionShape(target);
    btVector3 from = ToBt(p0);
    btVector3 to = ToBt(p1);

    if (radius == Vec3(0, 0, 0))
    {
        btCollisionWorld::ClosestRayResultCallback hit(from, to);
        btCollisionWorld::rayTestSingle(Translation(from), Translation(to), &object, target,
                                        btTransform::getIdentity(), hit);
        if (hit.hasHit())
        {
            result.position = Along(p0, p1, hit.m_closestHitFraction);
            result.normal = ToVec3(hit.m_hitNormalWorld.safeNormalize());
        }
        else
        {
            // The library's rays see no surface from inside: a ray that starts in the shape hits where it starts.
            btVector3 outward;
            if (!parts.front().collision->Contains(from, outward)) return false;
            result.position = p0;
            result.normal = ToVec3(outward);
        }
        result.triangle = 0;
        return true;
    }

    BulletPhysicsDriver* owner = dynamic_cast<BulletPhysicsDriver*>(driver);
    if (owner == nullptr) return false;
    btCollisionWorld::ClosestConvexResultCallback hit(from, to);
    btCollisionWorld::objectQuerySingle(owner->CastSphere(radius), Translation(from), Translation(to), &object,
                                        target, btTransform::getIdentity(), hit, 0);
    if (!hit.hasHit()) return false;
    if (!closest) return true;
    result.position = Along(p0, p1, hit.m_closestHitFraction);
    result.normal = ToVec3(hit.m_hitNormalWorld.safeNormalize());
    return true;
}
