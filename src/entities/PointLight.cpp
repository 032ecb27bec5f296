/*
 * Creates point lights, keeps their bounds and passes them on to the lighting and shadow passes. A
 * light enters its world's list when constructed and leaves it when destroyed. Its far range alone
 * sets the size of its bounds, which Create works out before it places the light in the octree.
 * Drawing adds the light to the camera's list under deferred lighting, and the shadow pass gathers
 * casters from the light's two linked lists.
 */
#include "entities/PointLight.h"

#include "graphics/GraphicsDriver.h"
#include "scene/World.h"

namespace {
const float DefaultNearRange = 0.02f;
const float DefaultFarRange = 5;
const float DefaultShadowOffsetX = 0;
const float DefaultShadowOffsetY = 0.98f;
}

PointLight* PointLight::Create(Entity* parent)
{
    PointLight* light = GraphicsDriver::GetCurrent()->CreatePointLight();
    if (light == nullptr) return nullptr;
    light->UpdateAABB(LocalAABB | GlobalAABB | RecursiveAABB);
    light->UpdateOctree(false);
    // Parenting keeps the global place, so the bounds and octree entry made above still fit.
    if (parent != nullptr) light->SetParent(parent, true);
    return light;
}

PointLight::PointLight()
{
    range = Vec2(DefaultNearRange, DefaultFarRange);
    shadowoffsets[0] = Vec2(DefaultShadowOffsetX, DefaultShadowOffsetY);
    occlusioncullingmode = true;
    drawcounted = true;
    renderables = 1;
    lights = 1;
    SetClass(PointLightClass);
    if (world != nullptr) world->pointlights.PushFront(this);
}

PointLight::~PointLight()
{
    if (world != nullptr) world->pointlights.Erase(this);
}

// Copy passes mode 1 and Instance mode 0; the children are copied in the same mode. Returns null
// when there is no driver or it makes no light.
Entity* PointLight::MakeCopy(int mode, bool recursive)
{
    PointLight* copy = driver != nullptr ? driver->CreatePointLight() : nullptr;
    if (copy == nullptr) return nullptr;
    CopySettingsTo(copy, mode);
    if (recursive) CopyKids(copy, mode);
    return copy;
}

Entity* PointLight::Copy(bool recursive)
{
    return MakeCopy(1, recursive);
}

Entity* PointLight::Instance(bool recursive)
{
    return MakeCopy(0, recursive);
}

void PointLight::UpdateAABB(int mask)
{
    float f = range.y;
    if (mask & LocalAABB)
    {
        localaabb.min = Vec3(-f, -f, -f);
        localaabb.max = Vec3(f, f, f);
        localaabb.Update();
        // Clearing the bit keeps Entity::UpdateAABB from working out this box again; the remaining
        // bits go on to it.
        mask &= ~LocalAABB;
    }
    if (mask & GlobalAABB)
    {
        // Only the translation is read, since turning a sphere does not change its bounds. At (10,
        // 0, 0) with a far range of 5 the box runs from (5, -5, -5) to (15, 5, 5).
        Vec3 p(mat.t.x, mat.t.y, mat.t.z);
        aabb.min = p - f;
        aabb.max = p + f;
        aabb.Update();
        aabbdirty = true;
        mask &= ~GlobalAABB;
    }
    Entity::UpdateAABB(mask);
}

void PointLight::Draw(SceneCamera* view, bool recursive, bool sorted)
{
    Camera* camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera != nullptr && camera->GetLightingMode() == DeferredLighting)
    {
        // Relinked before it is listed, so that the camera's list holds a light whose links are
        // current.
        if (relinkneeded) UpdateLightLinks();
        camera->visiblepointlights.push_back(this);
    }
    Entity::Draw(view, recursive, sorted);
}

void PointLight::CollectVisibleEntities()
{
    if (shadowpassmask & Static) DrawCasters(staticcasters);
    if (shadowpassmask & Dynamic) DrawCasters(dynamiccasters);
}
