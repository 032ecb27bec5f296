#include "entities/Light.h"

#include <cmath>

#include "graphics/Buffer.h"
#include "math/Math.h"
#include "scene/World.h"

namespace {
// A light's far range until it is set; the near range stays the camera's.
const float DefaultFarRange = 5;
// A map size is the edge at the highest light quality (2): quality q uses 2^q / 4 of it.
const float QualitySteps = 4;
}

Light::Light()
{
    light = true;
    range.y = DefaultFarRange;
    if (world != nullptr) world->lights.PushFront(this);
    SetShadowMode(Static | Dynamic);
    detailmode = 0;
    rendermode = ShadowRender;
}

Light::~Light()
{
    // The casters' links go whatever a running "Draw" suspends: none may point at a light that is gone.
    bool suspended = drawing;
    drawing = false;
    ClearLightLinks();
    drawing = suspended;
    ReleaseBuffers(dynamicbuffers);
    ReleaseBuffers(staticbuffers);
    if (world != nullptr) world->lights.Erase(this);
}

void Light::ReleaseBuffers(Ref<Buffer> (&buffers)[ShadowBufferCount])
{
    for (Ref<Buffer>& buffer : buffers) buffer = nullptr;
}

bool Light::NeedsUpdate(int mode) const
{
    return mode >= 0 && mode < NeedsUpdateFlags && needsupdate[mode] != 0;
}

void Light::SetNeedsUpdate(int mode, bool value)
{
    if (mode >= 0 && mode < NeedsUpdateFlags) needsupdate[mode] = value ? 1 : 0;
}

void Light::SetRange(float farrange)
{
    SetRange(range.x, farrange);
}

void Light::SetRange(float nearrange, float farrange)
{
    range = Vec2(nearrange, farrange);
    UpdateAABB(LocalAABB | GlobalAABB | RecursiveAABB);
    UpdateOctree(false);
    InvalidateLightLinks();
    InvalidateShadows(Static | Dynamic);
}

void Light::SetShadowMapSize(int size)
{
    if (size == shadowmapsize) return;
    shadowmapsize = size;
    ReleaseBuffers(dynamicbuffers);
    ReleaseBuffers(staticbuffers);
}

int Light::GetShadowMapEdge(int quality) const
{
    return static_cast<int>(Math::Round(static_cast<float>(shadowmapsize) * std::pow(2.0f, static_cast<float>(quality)) /
                                        QualitySteps));
}

void Light::SetShadowOffset(float x, float y, int stage)
{
    if (stage < 0 || stage >= ShadowStageCount) return;
    shadowoffsets[stage] = Vec2(x, y);
    InvalidateShadows(Static | Dynamic);
}

Vec2 Light::GetShadowOffset(int stage)
{
    if (stage < 0 || stage >= ShadowStageCount) return Vec2(0, 0);
    return Vec2(shadowoffsets[stage].x, shadowoffsets[stage].y);
}

void Light::SetShadowSoftness(float softness)
{
    shadowsoftness = softness;
    InvalidateShadows(Static | Dynamic);
}

void Light::InvalidateShadows(int modes)
{
    if (drawing) return;
    if (modes & Dynamic) SetNeedsUpdate(Dynamic, true);
    if (modes & Static) SetNeedsUpdate(Static, true);
}

bool Light::LinkCaster(Entity* caster)
{
    // A light of mode 0 draws no shadow pass: casters linked to it would only be
    // relinked each time they move (SetShadowMode relinks it when it gets a mode).
    if (caster == nullptr || shadowmode == 0) return false;
    // A caster of both modes joins both sets: it is drawn into the static and the dynamic map.
    bool added = false;
    if (caster->shadowmode & Dynamic) added = dynamiccasters.emplace(caster, true).second;
    if (caster->shadowmode & Static) added = staticcasters.emplace(caster, true).second || added;
    return added;
}

bool Light::UnlinkCaster(Entity* caster)
{
    // The caster may have changed its mode since it was linked: it leaves whichever set holds it.
    bool found = dynamiccasters.erase(caster) > 0;
    found = staticcasters.erase(caster) > 0 || found;
    return found;
}

void Light::InvalidateLightLinks()
{
    if (drawing) return;
    ClearLightLinks();
    relinkneeded = true;
}

void Light::ClearLightLinks()
{
    if (drawing) return;
    for (std::map<Entity*, bool>* casters : {&dynamiccasters, &staticcasters})
    {
        std::map<Entity*, bool> linked;
        linked.swap(*casters);
        for (auto& link : linked) link.first->lightlinks.erase(this);
    }
}

void Light::UpdateLightLinks()
{
    ClearLightLinks();
    // Without this every draw would relink the casters and redraw the maps, and cached faces would never serve.
    relinkneeded = false;
    int id = GetClass();
    if (world == nullptr || (id != PointLightClass && id != SpotLightClass)) return;
    world->ForEachEntityInAABBDo(aabb, LinkCallback, this);
}

void Light::LinkCallback(Entity* entity, void* light)
{
    static_cast<Light*>(light)->LinkEntity(entity);
}

void Light::LinkEntity(Entity* entity)
{
    int id = entity->GetClass();
    if (entity->shadowmode != 0 && (id == ModelClass || id == BrushClass) && entity->aabb.IntersectsAABB(aabb))
    {
        if (LinkCaster(entity)) entity->lightlinks[this] = true;
        entity->lightingchanged = true;
    }
    for (Entity* child = entity->kids.Front(); child != nullptr; child = KidList::Next(child))
    {
        if (child->renderables <= 0) continue;
        if (child->aabbdirty) child->UpdateAABB(RecursiveAABB);
        if (child->recursiveaabb.IntersectsAABB(aabb)) LinkEntity(child);
    }
}

void Light::SetMatrix(const Mat4& matrix, bool global)
{
    Entity::SetMatrix(matrix, global);
    InvalidateShadows(Static | Dynamic);
}

void Light::UpdateMatrix()
{
    if (GetClass() != DirectionalLightClass)
    {
        InvalidateLightLinks();
        InvalidateShadows(Static | Dynamic);
    }
    Entity::UpdateMatrix();
}

void Light::SetShadowMode(int mode)
{
    if (mode == shadowmode) return;
    ClearLightLinks();
    SetNeedsUpdate(Static, true);
    SetNeedsUpdate(Dynamic, true);
    InvalidateLightLinks();
    // Out of mode 0 the light holds no links at all, even when a running "Draw" held back the line above.
    if (shadowmode == 0) relinkneeded = true;
    shadowmode = mode;
    // LATER(shadows): a driver that keeps no dynamic shadow buffers releases them here whatever the mode.
    if (!(mode & Dynamic)) ReleaseBuffers(dynamicbuffers);
    if (!(mode & Static)) ReleaseBuffers(staticbuffers);
}

void Light::DrawCasters(std::map<Entity*, bool>& casters)
{
    // Drawing may not change the set: the casters are taken from a copy.
    std::vector<Entity*> drawn;
    drawn.reserve(casters.size());
    for (auto& link : casters) drawn.push_back(link.first);
    // The pass draws one map (a cube face, a spot's cone) at a time: a caster outside its frustum adds nothing to it.
    for (Entity* caster : drawn)
        if (MeetsPass(caster))
        {
            ++castersdrawn;
            caster->Draw(this, false, false);
        }
}

bool Light::CastersMeetFrustum()
{
    if (shadowpassmask & Static)
        for (auto& link : staticcasters)
            if (MeetsPass(link.first)) return true;
    if (shadowpassmask & Dynamic)
        for (auto& link : dynamiccasters)
            if (MeetsPass(link.first)) return true;
    return false;
}

bool Light::MeetsPass(Entity* caster)
{
    return caster->shadowmode != 0 && (caster->shadowmode & shadowpassmask) != 0 &&
           IntersectsAABB(caster->aabb);
}
