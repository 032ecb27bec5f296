/*
 * Builds directional lights, enters them in the world's list and copies them. Create and MakeCopy
 * both get the object from a graphics driver, while the constructor registers it with the world
 * and the destructor takes it out. Copy and Instance share MakeCopy and differ only in the mode
 * handed on.
 */
#include "entities/DirectionalLight.h"

#include "graphics/GraphicsDriver.h"
#include "scene/World.h"

namespace {
const float DefaultNearRange = -150;
const float DefaultFarRange = 150;
const int DefaultShadowMapSize = 2048;
// x and y of each stage's shadow offset.
const float DefaultShadowOffsets[][2] = {{0.1f, 1}, {0.2f, 1}, {0.5f, 1}, {0.75f, 1}};
}

DirectionalLight* DirectionalLight::Create(Entity* parent)
{
    DirectionalLight* light = GraphicsDriver::GetCurrent()->CreateDirectionalLight();
    if (light == nullptr) return nullptr;
    if (parent != nullptr) light->SetParent(parent, false);
    light->UpdateOctree(false);
    return light;
}

DirectionalLight::DirectionalLight()
{
    range = Vec2(DefaultNearRange, DefaultFarRange);
    shadowmapsize = DefaultShadowMapSize;
    // The offset table needs a row for every stage: a larger ShadowStageCount would read past its
    // four.
    for (int stage = 0; stage < ShadowStageCount; ++stage)
        shadowoffsets[stage] = Vec2(DefaultShadowOffsets[stage][0], DefaultShadowOffsets[stage][1]);
    SetClass(DirectionalLightClass);
    if (world != nullptr) world->directionallights.PushFront(this);
}

DirectionalLight::~DirectionalLight()
{
    if (world != nullptr) world->directionallights.Erase(this);
}

Entity* DirectionalLight::MakeCopy(int mode, bool recursive)
{
    // Asks this light's own driver, where Create asks the current one; without a driver there is
    // no copy.
    DirectionalLight* copy = driver != nullptr ? driver->CreateDirectionalLight() : nullptr;
    if (copy == nullptr) return nullptr;
    CopySettingsTo(copy, mode);
    if (recursive) CopyKids(copy, mode);
    return copy;
}

Entity* DirectionalLight::Copy(bool recursive)
{
    return MakeCopy(1, recursive);
}

Entity* DirectionalLight::Instance(bool recursive)
{
    return MakeCopy(0, recursive);
}

void DirectionalLight::UpdateMatrix()
{
    Entity::UpdateMatrix();
}
