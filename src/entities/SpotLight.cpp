/*
 * Creates spot lights, keeps their cone and bounds, and passes them on to the lighting and shadow
 * passes. A light is in its world's list from construction to destruction. Changes to the cone
 * refresh the bounds first and the octree after them. Drawing under deferred lighting adds the
 * light to the camera's list, relinking it beforehand if needed, and the shadow pass draws from
 * the static and dynamic caster lists.
 */
#include "entities/SpotLight.h"

#include "graphics/GraphicsDriver.h"
#include "scene/World.h"

namespace {
const float DefaultNearRange = 0.02f;
const float DefaultFarRange = 10;
const float DefaultOuterAngle = 45;
const float DefaultInnerAngle = 35;
const float DefaultShadowOffsetX = 0.01f;
const float DefaultShadowOffsetY = 0.98f;
}

SpotLight* SpotLight::Create(Entity* parent)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    SpotLight* light = driver != nullptr ? driver->CreateSpotLight() : nullptr;
    if (light == nullptr) return nullptr;
    // Parented before the bounds are worked out, so that they and the octree entry are made with
    // the parent in place.
    if (parent != nullptr) light->SetParent(parent, false);
    light->UpdateAABB(LocalAABB | GlobalAABB);
    light->UpdateOctree(false);
    return light;
}

SpotLight::SpotLight()
{
    range = Vec2(DefaultNearRange, DefaultFarRange);
    // The outer angle is stored in x and the inner in y, the same order that SetConeAngles takes.
    coneangles = Vec2(DefaultOuterAngle, DefaultInnerAngle);
    shadowoffsets[0] = Vec2(DefaultShadowOffsetX, DefaultShadowOffsetY);
    occlusioncullingmode = true;
    drawcounted = true;
    renderables = 1;
    lights = 1;
    SetClass(SpotLightClass);
    if (world != nullptr) world->spotlights.PushFront(this);
}

SpotLight::~SpotLight()
{
    if (world != nullptr) world->spotlights.Erase(this);
}

// Serves both Copy (mode 1) and Instance (mode 0). The new light comes from this light's own
// driver; without one the result is null and no children are copied.
Entity* SpotLight::MakeCopy(int mode, bool recursive)
{
    SpotLight* copy = driver != nullptr ? driver->CreateSpotLight() : nullptr;
    if (copy == nullptr) return nullptr;
    CopySettingsTo(copy, mode);
    if (recursive) CopyKids(copy, mode);
    return copy;
}

Entity* SpotLight::Copy(bool recursive)
{
    return MakeCopy(1, recursive);
}

Entity* SpotLight::Instance(bool recursive)
{
    return MakeCopy(0, recursive);
}

void SpotLight::SetConeAngles(float outer, float inner)
{
    coneangles = Vec2(outer, inner);
    UpdateAABB(LocalAABB | GlobalAABB | RecursiveAABB);
    UpdateOctree(false);
}

void SpotLight::UpdateAABB(int mask)
{
    float f = range.y;
    if (mask & LocalAABB)
    {
        // The box starts at z = 0 because the light shines along its positive z axis only. A far
        // range of 10 gives (-10, -10, 0) to (10, 10, 10).
        localaabb.min = Vec3(-f, -f, 0);
        localaabb.max = Vec3(f, f, f);
        localaabb.Update();
        mask &= ~LocalAABB;
    }
    // The global bit is still set here, unlike in the point light: this box is not the same in
    // every direction, so its global form is left to Entity.
    Entity::UpdateAABB(mask);
}

void SpotLight::Draw(SceneCamera* view, bool recursive, bool sorted)
{
    Camera* camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera != nullptr && camera->GetLightingMode() == DeferredLighting)
    {
        if (relinkneeded) UpdateLightLinks();
        camera->visiblespotlights.push_back(this);
    }
    // Runs in every lighting mode and also without a camera; only the listing above depends on
    // them.
    Entity::Draw(view, recursive, sorted);
}

void SpotLight::CollectVisibleEntities()
{
    // Casters of mode 0 are passed over (DrawCasters): they end nothing.
    if (shadowpassmask & Static) DrawCasters(staticcasters);
    if (shadowpassmask & Dynamic) DrawCasters(dynamiccasters);
}
