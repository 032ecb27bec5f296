// Entity picking and octree placement.
#include <cmath>

#include "physics/PhysicsDriver.h"
#include "physics/Shape.h"
#include "scene/Entity.h"
#include "scene/OctreeNode.h"
#include "math/PickInfo.h"
#include "scene/World.h"

namespace {
// Radius of the pick sphere: a sphere of diameter 1 at the origin.
const float PickSphereRadius = 0.5f;

// The segment a-b against the pick sphere; fills position and normal of the
// first point of the segment on the sphere (a itself when a is inside).
bool PickUnitSphere(const Vec3& a, const Vec3& b, PickInfo& pickinfo)
{
    Vec3 d = b - a;
    double dd = static_cast<double>(d.Dot(d));
    double ad = static_cast<double>(a.Dot(d));
    double aa = static_cast<double>(a.Dot(a));
    double rr = static_cast<double>(PickSphereRadius) * PickSphereRadius;
    double t = 0;
    if (aa > rr)
    {
        if (dd == 0) return false;
        double discriminant = ad * ad - dd * (aa - rr);
        if (discriminant < 0) return false;
        t = (-ad - std::sqrt(discriminant)) / dd;
        if (t < 0 || t > 1) return false;
    }
    Vec3 hit = a + d * static_cast<float>(t);
    pickinfo.position = hit;
    pickinfo.normal = hit.Normalize();
    return true;
}
}

bool Entity::Pick(const Vec3& p0, const Vec3& p1, PickInfo& pickinfo, float radius, bool closest, bool recursive,
                  int collisiontype)
{
    bool result = false;
    Vec3 end = p1;
    bool tested = collisiontype >= 0;
    if (tested && collisiontype > 0)
    {
        PhysicsDriver* physics = physicsdriver != nullptr ? physicsdriver.Get() : PhysicsDriver::GetCurrent();
        tested = physics != nullptr &&
                 physics->GetCollisionResponse(this->collisiontype, collisiontype) == Collision::Collide;
    }
    float d = static_cast<float>(2.0 * pickradius + 2.0 * radius);  // diameter of the swept sphere
    // A sphere of no size is not hit (the segment is scaled by its diameter).
    if (tested && pickmode == SpherePick && d != 0)
    {
        Vec3 c(mat.t.x, mat.t.y, mat.t.z);
        Vec3 a = (p0 - c) / d;
        Vec3 b = (p1 - c) / d;
        // The driver's pick sphere when there is one; the same sphere in closed form otherwise.
        Shape* sphere = physicsdriver != nullptr ? physicsdriver->picksphere : nullptr;
        bool hit = sphere != nullptr ? sphere->Pick(a, b, pickinfo, Vec3(0, 0, 0), closest)
                                     : PickUnitSphere(a, b, pickinfo);
        if (hit)
        {
            pickinfo.entity = this;
            pickinfo.position = pickinfo.position * d + c;
            if (!closest) return true;
            result = true;
            end = pickinfo.position;
        }
        else
            end = p1;
    }
    if (!recursive) return result;
    // A negative type skips only the entity it is given to: its children are tested unfiltered.
    int kidtype = collisiontype < 0 ? 0 : collisiontype;
    KidList::Walk walk(kids);
    while (Entity* child = walk.Step())
    {
        if (child->hidden) continue;
        if (child->aabbdirty) child->UpdateAABB(RecursiveAABB);
        if (!child->recursiveaabb.IntersectsLine(p0, end, radius)) continue;
        if (!child->Pick(p0, end, pickinfo, radius, closest, true, kidtype)) continue;
        if (!closest) return true;
        end = pickinfo.position;
        if (end == p0) return true;
        result = true;
    }
    return result;
}

void Entity::UpdateOctree(bool immediate)
{
    if (leaving) return;
    if (parent != nullptr)
    {
        RemoveFromOctree();
        return;
    }
    if (!immediate)
    {
        if (!inoctreequeue && world != nullptr)
        {
            inoctreequeue = true;
            world->octreequeue.PushFront(this);
        }
        return;
    }
    if (inoctreequeue)
    {
        inoctreequeue = false;
        if (world != nullptr) world->octreequeue.Erase(this);
    }
    if (aabbdirty) UpdateAABB(RecursiveAABB);
    if (world == nullptr || world->octree == nullptr) return;
    if (Hidden())
    {
        RemoveFromOctree();
        return;
    }
    OctreeNode* node = octreenode;
    // An entity that turns in place keeps its box: the walk down would end where it is.
    if (node != nullptr && recursiveaabb.min == octreeplacedmin && recursiveaabb.max == octreeplacedmax) return;
    bool terrain = GetClass() == TerrainClass;
    OctreeNode* target = nullptr;
    if (node != nullptr)
    {
        if (node->bounds.ContainsAABB(recursiveaabb) || node->parent == nullptr)
            target = terrain ? world->octree : node->FindNode(recursiveaabb);
    }
    if (target == nullptr) target = terrain ? world->octree : world->octree->FindNode(recursiveaabb);
    if (target != node)
    {
        if (node != nullptr) node->Remove(this);
        target->Insert(this);
    }
    octreeplacedmin = recursiveaabb.min;
    octreeplacedmax = recursiveaabb.max;
}

void Entity::RemoveFromOctree()
{
    if (octreenode != nullptr) octreenode->Remove(this);
    octreenode = nullptr;
}
