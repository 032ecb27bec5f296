// Entity appearance: colours, intensities, view range, pick settings, shadow mode, renderable counts.
#include "core/Debug.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/LightModes.h"
#include "graphics/Material.h"
#include "scene/Entity.h"
#include "scene/OctreeNode.h"
#include "scene/SceneLight.h"
#include "scene/World.h"

namespace {
// Colour and intensity slots: diffuse, specular and a third one.
const int ColorSlotCount = 3;

bool ValidSlot(int mode)
{
    return mode >= 0 && mode < ColorSlotCount;
}
}

void Entity::SetColor(float r, float g, float b)
{
    color[0].x = r;
    color[0].y = g;
    color[0].z = b;
}

void Entity::SetColor(float r, float g, float b, float a, int mode, bool recursive)
{
    if (!ValidSlot(mode)) return;
    color[mode] = Vec4(r, g, b, a);
    if (recursive) kids.ForEach([=](Entity* child) { child->SetColor(r, g, b, a, mode, true); });
}

void Entity::SetColor(const Vec4& c, int mode, bool recursive)
{
    SetColor(c.x, c.y, c.z, c.w, mode, recursive);
}

Vec4 Entity::GetColor(int mode)
{
    if (!ValidSlot(mode)) return Vec4(0, 0, 0, 0);
    const Vec4& c = color[mode];
    return Vec4(c.x, c.y, c.z, c.w);
}

void Entity::SetIntensity(float value, int mode, bool recursive)
{
    if (!ValidSlot(mode)) return;
    intensity[mode] = value;
    if (recursive) kids.ForEach([=](Entity* child) { child->SetIntensity(value, mode, true); });
}

float Entity::GetIntensity(int mode)
{
    return ValidSlot(mode) ? intensity[mode] : 0;
}

void Entity::SetViewRange(int range)
{
    // The range indexes the octree's lists and counters.
    if (range < NearViewRange || range > UnlimitedViewRange) return;
    OctreeNode* node = octreenode;
    if (node == nullptr)
    {
        viewrange = range;
        return;
    }
    node->Remove(this);
    viewrange = range;
    node->Insert(this);
}

void Entity::SetPickMode(int mode)
{
    if (mode == pickmode) return;
    pickmode = mode;
    UpdateAABB(LocalAABB);
    UpdateAABB(GlobalAABB);
    // The box changed: the parents' boxes and the octree place follow.
    InvalidateRecursiveAABB();
}

void Entity::SetPickRadius(float radius)
{
    if (radius == pickradius) return;
    pickradius = radius;
    UpdateAABB(LocalAABB);
    UpdateAABB(GlobalAABB);
    InvalidateRecursiveAABB();
}

void Entity::SetShadowMode(int mode)
{
    if (light)
    {
        if (mode & LightModes::Static)
            mode = LightModes::Static;
        else if (mode & LightModes::Dynamic)
            mode = LightModes::Dynamic;
        else
            mode = 0;
    }
    if (mode == shadowmode) return;
    ClearLightLinks();
    shadowmode = mode;
    InvalidateLightLinks();
    if (driver == nullptr || !driver->projectedshadows) return;
    if (!(mode & LightModes::Dynamic))
    {
        if (projectedshadow != nullptr) projectedshadow->Drop();
        return;
    }
    // A projected shadow covers the whole hierarchy: only roots cast one.
    if (parent != nullptr)
    {
        SetShadowMode(0);
        return;
    }
    if (projectedshadow == nullptr) projectedshadow = ProjectedShadow::Create(this);
    if (projectedshadow == nullptr) return;
    projectedshadow->Restore();
    UpdateProjectedShadowCamera();
    shadowredraw = true;
}

void Entity::UpdateProjectedShadowCamera()
{
    if (projectedshadow != nullptr) projectedshadow->UpdateCamera();
}

void Entity::UpdateProjectedShadow()
{
    if (projectedshadow != nullptr) projectedshadow->Update();
}

void Entity::SetMaterial(Material* newmaterial, bool recursive)
{
    if (newmaterial != material) material.Reset(newmaterial);
    if (recursive) kids.ForEach([newmaterial](Entity* child) { child->SetMaterial(newmaterial, true); });
}

void Entity::SetMaterial(const std::string& path, bool recursive)
{
    Ref<Material> loaded = Ref<Material>::Adopt(Material::Load(path, 0));
    SetMaterial(loaded, recursive);
}

void Entity::IncrementRenderableCount(int delta)
{
    if (delta == 0) return;
    renderables += delta;
    if (renderables < 0) Debug::Error("Renderable entity count error.");
    if (parent != nullptr) parent->IncrementRenderableCount(delta);
}

void Entity::ClearLightLinks()
{
    // Every move and every render of a moved entity asks: most have no links.
    if (lightlinks.empty()) return;
    // Taken out first: a light that drops its half may not reach back into the map being walked.
    std::map<Entity*, bool> linked;
    linked.swap(lightlinks);
    for (auto& link : linked)
    {
        SceneLight* light = dynamic_cast<SceneLight*>(link.first);
        if (light == nullptr) continue;
        light->UnlinkCaster(this);
        light->InvalidateShadows(shadowmode);
    }
}

void Entity::UpdateLightLinks()
{
    ClearLightLinks();
    int id = GetClass();
    // Light kinds replace this operation; the empty message is the script API's.
    if (id == DirectionalLightClass || id == SpotLightClass || id == PointLightClass) Debug::Error("");
    // Only point and spot lights link casters: without any in the world the walk would find none.
    bool lights = world != nullptr && !(world->pointlights.Empty() && world->spotlights.Empty());
    if (shadowmode != 0 && lights && world->octree != nullptr)
        world->octree->ForEachEntityInAABBDo(aabb, UpdateLightLinkCallback, this);
    lightingchanged = true;
}

void Entity::UpdateLightLinkCallback(Entity* visited, void* extra)
{
    Entity* moved = static_cast<Entity*>(extra);
    if (visited->lights <= 0) return;
    // An entity of both modes joins both caster sets of each light it touches (ClearLightLinks
    // drops it from both), so that it casts its shadow into the static and the dynamic map.
    if ((moved->shadowmode & (LightModes::Static | LightModes::Dynamic)) == 0) return;
    int count = 0;
    int id = visited->GetClass();
    if (id == SpotLightClass || id == PointLightClass)
    {
        count = 1;
        SceneLight* light = dynamic_cast<SceneLight*>(visited);
        if (light != nullptr && visited->aabb.IntersectsAABB(moved->aabb) && light->LinkCaster(moved))
        {
            moved->lightlinks[visited] = true;
            light->InvalidateShadows(moved->shadowmode);
            moved->lightingchanged = true;
        }
    }
    if (count < visited->lights)
    {
        for (Entity* child = visited->kids.Front(); child != nullptr; child = KidList::Next(child))
        {
            if (child->lights <= 0) continue;
            if (child->aabbdirty) child->UpdateAABB(RecursiveAABB);
            if (child->recursiveaabb.IntersectsAABB(moved->aabb)) UpdateLightLinkCallback(child, moved);
        }
    }
}
