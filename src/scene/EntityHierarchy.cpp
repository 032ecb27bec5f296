// Entity hierarchy, visibility and bounding boxes.
#include <vector>

#include "core/Debug.h"
#include "math/Math.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "scene/Entity.h"
#include "scene/EntitySpace.h"
#include "scene/World.h"

namespace {
bool IsAncestor(const Entity* ancestor, const Entity* entity)
{
    for (const Entity* e = entity->parent; e != nullptr; e = e->parent)
        if (e == ancestor) return true;
    return false;
}
}

void Entity::SetParent(Entity* newparent, bool global)
{
    if (newparent == this) Debug::Error("Cannot parent an entity to itself.");
    // A descendant as parent would close a loop in the tree.
    if (newparent != nullptr && IsAncestor(this, newparent))
        Debug::Error("Cannot parent an entity to one of its descendants.");
    if (newparent == parent) return;
    // An entity being destroyed has let go of its children: it takes no new ones (they would outlive it).
    if (newparent != nullptr && newparent->leaving) return;
    if (parent != nullptr)
    {
        Entity* old = parent;
        if (lights > 0) old->IncrementLightCount(-lights);
        old->IncrementRenderableCount(-renderables);
        old->InvalidateRecursiveAABB();
        old->kids.Erase(this);
        parent = nullptr;
        if (global)
            UpdateLocalTransform();
        else
            UpdateGlobalMatrix();
    }
    parent = newparent;
    if (newparent != nullptr)
    {
        RemoveFromOctree();
        if (lights > 0) newparent->IncrementLightCount(lights);
        newparent->IncrementRenderableCount(renderables);
        newparent->InvalidateRecursiveAABB();
        newparent->kids.PushFront(this);
        if (global)
            UpdateLocalTransform();
        else
            UpdateGlobalMatrix();
    }
    UpdateKidsMatrices();
    // Keeping the local values moves the entity: its own box moves with it.
    if (!global)
    {
        UpdateAABB(GlobalAABB);
        InvalidateRecursiveAABB();
    }
    UpdateOctree(false);
}

Entity* Entity::GetChild(int index)
{
    if (index < 0 || index > CountChildren() - 1) Debug::Error("Child index out of range.");
    return kids.Get(index);
}

Entity* Entity::FindChild(const std::string& name)
{
    for (Entity* child = kids.Front(); child != nullptr; child = KidList::Next(child))
    {
        if (child->GetKeyValue("name", "") == name) return child;
        Entity* found = child->FindChild(name);
        if (found != nullptr) return found;
    }
    return nullptr;
}

void Entity::Collapse(Entity* target)
{
    int count = CountChildren();
    for (int i = 0; i < count && i < CountChildren(); ++i) GetChild(i)->Collapse(target);
    // Deleted directly, whatever their counts: the script API's Collapse does so.
    for (int i = 0; i < count && !kids.Empty(); ++i) delete kids.Front();
}

void Entity::Hide()
{
    if (hidden) return;
    hidden = true;
    ClearLightLinks();
    RemoveFromOctree();
}

void Entity::Show()
{
    if (!hidden) return;
    InvalidateLightLinks();
    hidden = false;
    UpdateOctree(false);
}

bool Entity::Hidden()
{
    if (hidden) return true;
    return parent != nullptr && parent->Hidden();
}

void Entity::UpdateAABB(int mask)
{
    if (mask & LocalAABB)
    {
        localaabb.min = Vec3();
        localaabb.max = Vec3();
        localaabb.center = Vec3();
        localaabb.size = Vec3();
        localaabb.radius = 0;
        if (pickmode == SpherePick)
        {
            float r = pickradius;
            localaabb.min = Vec3(-r, -r, -r);
            localaabb.max = Vec3(r, r, r);
            localaabb.size = Vec3(2 * r, 2 * r, 2 * r);
            localaabb.radius = r;
        }
    }
    if (mask & GlobalAABB)
    {
        Vec3 p(mat.t.x, mat.t.y, mat.t.z);
        aabbdirty = true;
        // Whether the box's centre, size and radius follow from its bounds
        // (a point box is set directly): updating again would change nothing.
        bool updated = false;
        if (localaabb.radius > 0)
        {
            // EntitySpace::AABB(localaabb, this, nullptr) made in place: the same steps, no copies.
            aabb.min = localaabb.min;
            aabb.max = localaabb.max;
            aabb.Update();
            EntitySpace::SphereToGlobal(aabb, this);
            updated = true;
        }
        else
        {
            aabb.min = p;
            aabb.max = p;
            aabb.center = p;
            aabb.size = Vec3();
            aabb.radius = 0;
        }
        if (pickmode == SpherePick)
        {
            aabb.min = Math::Min(aabb.min, p - pickradius);
            aabb.max = Math::Max(aabb.max, p + pickradius);
            aabb.Update();
            updated = true;
        }
        if (body != nullptr)
        {
            // An idle body has no shape: the body itself, elsewhere in memory, is not asked.
            if (!bodyidle && body->shape != nullptr)
            {
                AABB shapebox = EntitySpace::AABB(body->shape->aabb, this, nullptr);
                aabb.min = Math::Min(aabb.min, shapebox.min);
                aabb.max = Math::Max(aabb.max, shapebox.max);
                updated = false;
            }
            if (!updated) aabb.Update();
        }
    }
    if ((mask & RecursiveAABB) && aabbdirty)
    {
        recursiveaabb.min = aabb.min;
        recursiveaabb.max = aabb.max;
        for (Entity* child = kids.Front(); child != nullptr; child = KidList::Next(child))
        {
            if (child->aabbdirty) child->UpdateAABB(RecursiveAABB);
            recursiveaabb.min = Math::Min(recursiveaabb.min, child->recursiveaabb.min);
            recursiveaabb.max = Math::Max(recursiveaabb.max, child->recursiveaabb.max);
        }
        recursiveaabb.Update();
        aabbdirty = false;
        // The projected shadow of a root follows its box and is rendered again.
        if (parent == nullptr)
        {
            shadowredraw = true;
            UpdateProjectedShadowCamera();
        }
    }
    // The entity's own boxes changed: its tiles need a rebuild. A refresh of
    // the recursive box alone changes nothing of its geometry (the change that
    // made it stale queued the entity already); queueing then would have every
    // rebuild, whose gathering refreshes the boxes it walks, queue its
    // entities once more.
    if (navigationmode && (mask & (LocalAABB | GlobalAABB)) != 0) UpdateNavigation();
}

AABB Entity::GetAABB(int which)
{
    if (which == LocalAABB) return localaabb;
    if (which == RecursiveAABB)
    {
        if (aabbdirty) UpdateAABB(RecursiveAABB);
        return recursiveaabb;
    }
    return aabb;
}

void Entity::InvalidateRecursiveAABB()
{
    if (parent == nullptr)
        UpdateOctree(false);
    else if (!parent->aabbdirty)
        parent->InvalidateRecursiveAABB();
    aabbdirty = true;
}

void Entity::IncrementLightCount(int delta)
{
    lights += delta;
    if (parent != nullptr) parent->IncrementLightCount(delta);
}

void Entity::SetNavigationMode(bool mode, bool recursive)
{
    if (mode != navigationmode)
    {
        navigationmode = mode;
        UpdateNavigation();
    }
    if (recursive) kids.ForEach([mode](Entity* child) { child->SetNavigationMode(mode, true); });
}

void Entity::UpdateNavigation()
{
    if (world == nullptr || innavigationqueue || leaving) return;
    innavigationqueue = true;
    world->navigationqueue.PushFront(this);
}
