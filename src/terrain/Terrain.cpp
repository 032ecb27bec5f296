#include "terrain/Terrain.h"

#include "graphics/GraphicsDriver.h"
#include "math/PickInfo.h"
#include "physics/Collision.h"
#include "physics/PhysicsDriver.h"
#include "physics/Shape.h"
#include "scene/World.h"
#include "terrain/TerrainPatch.h"
#include "terrain/TerrainPatchMeshes.h"

namespace {
bool PowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Remembers the driver's render target and makes it current again at the end of the scope.
class RenderTargetKeeper
{
public:
    RenderTargetKeeper() : driver(GraphicsDriver::GetCurrent()), previous(driver->currentbuffer) {}
    ~RenderTargetKeeper()
    {
        if (driver->currentbuffer != previous) Buffer::SetCurrent(previous);
    }
    RenderTargetKeeper(const RenderTargetKeeper&) = delete;
    RenderTargetKeeper& operator=(const RenderTargetKeeper&) = delete;

private:
    GraphicsDriver* driver;
    Buffer* previous;
};
}

Terrain* Terrain::Create(int size, bool editable)
{
    World* world = World::GetCurrent();
    if (world == nullptr || world->terrain != nullptr) return nullptr;
    if (size < SmallestSize || size > LargestSize || !PowerOfTwo(size)) return nullptr;
    RenderTargetKeeper target;

    Terrain* terrain = new Terrain(size);
    world->terrain = terrain;
    terrain->UpdateShape();

    int format = editable ? Texture::EditableHeightmap : Texture::Intensity16;
    terrain->heightmap = Ref<Texture>::Adopt(Texture::Create(size, size, format, 0, 1, 0));
    if (terrain->heightmap != nullptr)
    {
        terrain->heightmap->SetClampMode(true, true, false);
        terrain->heightmap->SetFilter(Texture::Smooth);
    }
    // LATER(terrain): "Shaders/Terrain/terrain.shader" becomes shader 0 of material 0 and, for an editable
    // terrain, "textured", "solid" and "wireframe" of materials 1 to 3.
    terrain->normalmapbuffer = Ref<Buffer>::Adopt(Buffer::Create(size, size, 1, 0, 0));
    if (terrain->normalmapbuffer != nullptr && terrain->normalmapbuffer->GetColorTexture(0) != nullptr)
        terrain->normalmapbuffer->GetColorTexture(0)->SetFilter(Texture::Smooth);
    for (const Ref<Material>& material : terrain->materials)
        if (material != nullptr) material->SetTexture(terrain->heightmap, 0);
    if (terrain->materials[SolidMaterial] != nullptr && terrain->normalmapbuffer != nullptr)
        terrain->materials[SolidMaterial]->SetTexture(terrain->normalmapbuffer->GetColorTexture(0), 1);

    terrain->CreatePatches();
    terrain->SetPosition(0, 0, 0);
    // The boxes are made; what waits is the first update after the heights arrive.
    for (const std::unique_ptr<TerrainPatch>& patch : terrain->patches) patch->boundsdirty = true;
    return terrain;
}

Terrain::Terrain(int size) : size(size)
{
    SetClass(TerrainClass);
    SetPickMode(PolygonPick);
    SetCollisionType(Collision::Scene);
    for (Ref<Material>& material : materials)
    {
        material = Ref<Material>::Adopt(Material::Create());
        // A camera's editor render modes never swap their own shader in for the terrain's.
        if (material != nullptr) material->alwaysuseshader = true;
    }
    Surface* surfaces[LodCount];
    for (int level = 0; level < LodCount; ++level)
    {
        lodsurfaces[level] = Ref<Surface>::Adopt(Surface::Create());
        surfaces[level] = lodsurfaces[level];
        if (surfaces[level] != nullptr) surfaces[level]->SetMaterial(materials[TerrainMaterial]);
    }
    // Without a graphics driver there are no surfaces to fill.
    if (lodsurfaces[0] != nullptr) BuildTerrainPatchMeshes(surfaces);
}

Terrain::~Terrain()
{
    for (int group = 0; group < AlphaMapCount; ++group) ReleaseAlphaMap(group);
    if (world != nullptr && world->terrain == this) world->terrain = nullptr;
    // LATER(terrain): every camera of the world deletes its terrain cache.
    patches.clear();
}

void Terrain::CreatePatches()
{
    patchcount = size / PatchSize;
    patches.resize(static_cast<size_t>(patchcount) * patchcount);
    for (int gridx = 0; gridx < patchcount; ++gridx)
        for (int gridz = 0; gridz < patchcount; ++gridz)
        {
            TerrainPatch* patch = new TerrainPatch(this, gridx, gridz);
            patches[static_cast<size_t>(gridx) * patchcount + gridz].reset(patch);
            patch->InvalidateRecursiveAABB();
            patch->UpdateAABB(LocalAABB | GlobalAABB | RecursiveAABB);
            patch->UpdateOctree(true);
        }
}

TerrainPatch* Terrain::GetPatch(int gridx, int gridz)
{
    if (gridx < 0 || gridz < 0 || gridx >= patchcount || gridz >= patchcount) return nullptr;
    return patches[static_cast<size_t>(gridx) * patchcount + gridz].get();
}

Surface* Terrain::GetLodSurface(int level)
{
    return level >= 0 && level < LodCount ? lodsurfaces[level].Get() : nullptr;
}

Material* Terrain::GetMaterial(int index)
{
    return index >= 0 && index < MaterialCount ? materials[index].Get() : nullptr;
}

Entity* Terrain::Copy(bool)
{
    return nullptr;
}

Entity* Terrain::Instance(bool)
{
    return nullptr;
}

void Terrain::SetScale(float x, float y, float z)
{
    if (x == scale.x && y == scale.y && z == scale.z) return;
    Entity::SetScale(x, y, z);
    InvalidateClipmaps();
    UpdateShape();
}

void Terrain::UpdateAABB(int mask)
{
    if (world != nullptr && (mask & LocalAABB)) localaabb = world->bounds;
    if (world != nullptr && (mask & GlobalAABB))
    {
        aabb = world->bounds;
        UpdateAllPatchBoxes();
    }
    int rest = mask & ~(LocalAABB | GlobalAABB);
    if (rest != 0) Entity::UpdateAABB(rest);
}

void Terrain::UpdateAllPatchBoxes()
{
    for (const std::unique_ptr<TerrainPatch>& patch : patches)
    {
        patch->UpdateAABB(LocalAABB | GlobalAABB | RecursiveAABB);
        patch->UpdateOctree(false);
    }
}

void Terrain::UpdateShape()
{
    if (physicsdriver == nullptr) return;
    Shape* made = physicsdriver->CreateHeightfieldShape(size, samples, scale.x, scale.y);
    if (made == nullptr) return;
    unsigned short* elevations = made->GetElevations();
    // A driver without heightfields keeps the samples where they are.
    if (elevations != nullptr) samples = elevations;
    SetShape(made);
    made->Release();
}

bool Terrain::Pick(const Vec3& p0, const Vec3& p1, PickInfo& pickinfo, float radius, bool closest, bool recursive,
                   int collisiontype)
{
    bool ownshape = pickmode == PolygonPick && (collisiontype != -1 || shadowmode == 1) && shape != nullptr;
    if (!ownshape) return Entity::Pick(p0, p1, pickinfo, radius, closest, recursive, collisiontype);

    // The heightfield shape is centred on its grid in the terrain's space; the terrain is never turned.
    Vec3 origin = GetPosition(true);
    bool hit = shape->Pick(p0 - origin, p1 - origin, pickinfo, Vec3(0, 0, 0), closest);
    if (hit)
    {
        pickinfo.position = pickinfo.position + origin;
        pickinfo.entity = this;
        pickinfo.surface = nullptr;
        if (!closest) return true;
        Vec3 end = pickinfo.position;
        if (Entity::Pick(p0, end, pickinfo, radius, closest, recursive, 0)) return true;
    }
    else if (Entity::Pick(p0, p1, pickinfo, radius, closest, recursive, collisiontype))
        return true;
    return hit;
}

void Terrain::InvalidateClipmaps()
{
    // LATER(terrain): every camera of the world with a terrain cache marks all its levels dirty.
}

void Terrain::UpdateNormals()
{
    // LATER(terrain): the update-normals shader renders the normal map from the heightmap.
}
