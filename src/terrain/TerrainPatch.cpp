/*
 * Keeps a bounding box fitted to the height samples under one square of the terrain and draws that
 * square at a detail level chosen for each camera. Height edits arrive through UpdateAABB, which
 * rescans the samples; the centre of the resulting box then feeds the distance test in
 * GetDetailLevel. Draw adds one instance of the mesh for that level to its batch, placed by the
 * patch's corner. Samples, scale, materials and meshes come from the terrain, which is held by
 * plain pointer and must outlive the patch.
 */
#include "terrain/TerrainPatch.h"

#include <algorithm>

#include "entities/Camera.h"
#include "graphics/Batch.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "math/Math.h"
#include "scene/EntitySpace.h"
#include "terrain/Terrain.h"

namespace {
// Orthographic cameras reach the finest level at this zoom.
const float FinestZoom = 10.0f;
const int CoarsestLevel = 4;
// A share of 1 rounds to step 5, which GetDetailLevel limits to level 4.
const int LevelSteps = 5;
// A camera's render modes.
const int WireframeRenderMode = 0;
const int SolidRenderMode = 1;
const int TexturedRenderMode = 2;
const int NormalRenderMode = 3;
// Patches are drawn in the entities' third colour.
const int PatchColor = 2;
}

TerrainPatch::TerrainPatch(Terrain* terrain, int gridx, int gridz) : gridx(gridx), gridz(gridz), terrain(terrain)
{
    SetNavigationMode(true, false);
    SetClass(TerrainPatchClass);
    // It lives and dies with its terrain: a script that finds it among the world's entities cannot release it.
    MarkMember();
    drawcounted = true;
    IncrementRenderableCount(1);
    int count = terrain->CountPatchesPerSide();
    int size = terrain->GetSize();
    // Counted in samples from the terrain's centre, without scale: with 16 patches per side and
    // size 1024, gridx 0 gives -512 and gridx 8 gives 0. Draw applies the scale.
    corner = Vec3(static_cast<float>((static_cast<double>(gridx) / count - 0.5) * size), 0,
                  static_cast<float>((static_cast<double>(gridz) / count - 0.5) * size));
    for (int level = 0; level < Terrain::LodCount; ++level) lodsurfaces[level].Reset(terrain->GetLodSurface(level));
}

TerrainPatch::~TerrainPatch() = default;

// A patch cannot be duplicated apart from its terrain, so callers of Copy and Instance must expect
// null.
Entity* TerrainPatch::Copy(bool)
{
    return nullptr;
}

Entity* TerrainPatch::Instance(bool)
{
    return nullptr;
}

// The three boxes build on each other in this order: local from the samples, global from local,
// recursive from global. Asking for a later one alone reuses the earlier box as it stands.
void TerrainPatch::UpdateAABB(int mask)
{
    if (mask & LocalAABB)
    {
        boundsdirty = false;
        int size = terrain->GetSize();
        int x0 = gridx * Terrain::PatchSize;
        int z0 = gridz * Terrain::PatchSize;
        // The patch mesh spans 65 x 65 samples: its far edge is the next patch's first row and column.
        int x1 = std::min(x0 + Terrain::PatchSize, size - 1);
        // The last patch has no neighbour to borrow from: with size 1024 and z0 960, z1 stops at
        // 1023 instead of 1024.
        int z1 = std::min(z0 + Terrain::PatchSize, size - 1);
        // The samples themselves, row by row: the scan runs for every edit that updates at once.
        const unsigned short* samples = terrain->GetSamples();
        unsigned short low = 0;
        unsigned short high = 0;
        if (samples != nullptr)
        {
            // Both start from a real sample; starting low at 0 would stretch every box down to the
            // ground.
            low = high = samples[static_cast<size_t>(z0) * size + x0];
            for (int z = z0; z <= z1; ++z)
            {
                const unsigned short* row = samples + static_cast<size_t>(z) * size;
                for (int x = x0; x <= x1; ++x)
                {
                    low = std::min(low, row[x]);
                    high = std::max(high, row[x]);
                }
            }
        }
        // The local box is in samples across and 0 to 1 in height, as the terrain's matrix brings
        // the scale. With size 1024 and x0 64 it runs from -448 to -384.
        float left = -size / 2.0f + x0;
        float back = -size / 2.0f + z0;
        localaabb.min = Vec3(left, low / static_cast<float>(Terrain::LargestSample), back);
        localaabb.max = Vec3(left + Terrain::PatchSize, high / static_cast<float>(Terrain::LargestSample),
                             back + Terrain::PatchSize);
        localaabb.Update();
    }
    if (mask & GlobalAABB)
    {
        // The terrain's matrix places the patch, not the patch's own.
        aabb = EntitySpace::AABB(localaabb, terrain, nullptr, true);
        aabbdirty = true;
        // The navigation mesh rebuilds what the patch covers.
        if (GetNavigationMode()) UpdateNavigation();
    }
    if (mask & RecursiveAABB)
    {
        // Equal to the patch's own box, with no children added; this also clears the flag the
        // global step raised.
        recursiveaabb = aabb;
        aabbdirty = false;
    }
    int rest = mask & ~(LocalAABB | GlobalAABB | RecursiveAABB);
    if (rest != 0) Entity::UpdateAABB(rest);
}

// In projection mode 1 the level grows with distance: a share of 0.4 gives level 2. Otherwise zoom
// decides: 10 or more gives level 0, and 4 gives a share of 0.6 and level 3.
int TerrainPatch::GetDetailLevel(const Vec3& cameraposition, int projectionmode, float zoom)
{
    double share;
    if (projectionmode == 1)
    {
        Vec3 offset = aabb.center - cameraposition;
        share = offset.Length() / (terrain->scale.x * DetailDistance);
    }
    else
        share = Math::Clamp(1 - zoom / FinestZoom, 0, 1);
    float level = Math::Round(static_cast<float>(share * LevelSteps));
    // The negated test also sends NaN and infinity, as from a zero scale, to the coarsest level
    // before the integer cast.
    if (!(level < CoarsestLevel)) return CoarsestLevel;
    return std::max(0, static_cast<int>(level));
}

void TerrainPatch::Draw(SceneCamera* view, bool, bool)
{
    Camera* camera = view != nullptr ? dynamic_cast<Camera*>(view->GetEntity()) : nullptr;
    if (camera == nullptr) return;
    const Vec3& scale = terrain->scale;
    // Only the diagonal and the x and z translation are written, straight from the terrain's
    // scale, so neighbouring patches keep meeting at their edges.
    mat.i.x = scale.x;
    mat.j.y = scale.y;
    mat.k.z = scale.z;
    mat.t.x = corner.x * scale.x;
    mat.t.z = corner.z * scale.z;
    Vec4 drawcolor = color[PatchColor];

    int level = GetDetailLevel(camera->GetPosition(true), camera->GetProjectionMode(), camera->GetZoom());
    Surface* surface = lodsurfaces[level];
    Surface* shared = terrain->GetLodSurface(level);
    if (surface == nullptr || shared == nullptr) return;
    int index = GetMaterialIndex(camera->GetRenderMode());
    // Set on every draw, since cameras with different render modes share this surface.
    if (Material* material = terrain->GetMaterial(index)) shared->SetMaterial(material);
    if (shared->material != nullptr)
        if (Shader* shader = shared->material->GetShader(0))
            shader->SetFloat("terrainsize", terrain->GetSize() * scale.x);
    // The patch may hold a surface other than the terrain's current one; it then takes over the
    // same material.
    if (surface != shared) surface->SetMaterial(shared->material);
    if (surface->batch != nullptr) surface->batch->AddInstance(camera, mat, drawcolor, nullptr);
}

int TerrainPatch::GetMaterialIndex(int rendermode)
{
    switch (rendermode)
    {
    case NormalRenderMode: return Terrain::TerrainMaterial;
    case TexturedRenderMode: return Terrain::TexturedMaterial;
    case SolidRenderMode: return Terrain::SolidMaterial;
    case WireframeRenderMode: return Terrain::WireframeMaterial;
    default: return -1;
    }
}

void TerrainPatch::UpdateVertexHeights()
{
    for (const Ref<Surface>& surface : lodsurfaces)
    {
        if (surface == nullptr) continue;
        for (int v = 0; v < surface->CountVertices(); ++v)
        {
            Vec3 p = surface->GetVertexPosition(v);
            // Vertices lie in samples from the patch's corner: with patches of 64, gridx 2 and p.x
            // 3 read sample 131. Beyond the last sample GetHeight returns 0.
            int x = static_cast<int>(Math::Round(gridx * Terrain::PatchSize + p.x));
            int z = static_cast<int>(Math::Round(gridz * Terrain::PatchSize + p.z));
            surface->SetVertexPosition(v, p.x, terrain->GetHeight(x, z), p.z);
        }
    }
}
