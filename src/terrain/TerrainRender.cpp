// The terrain's drawing through the cameras' clipmaps: the per-render
// preparation, the painting of the levels, the normal map and the settings.
#include <algorithm>
#include <cmath>

#include "core/Debug.h"
#include "entities/Camera.h"
#include "graphics/GraphicsDriver.h"
#include "math/Math.h"
#include "math/Transform.h"
#include "scene/SceneLight.h"
#include "scene/World.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainCache.h"

namespace {
// The camera's detail mode that shows no terrain.
const int NoDetail = 0;
// Texture units of the terrain's materials: the heightmap, then the levels'
// colour textures 0 (or their array in the first of these units), the normal
// map, the levels' colour textures 1.
const int HeightmapUnit = 0;
// What makes the lit and textured shaders read the levels from one array texture.
const char* const LevelArrayDefine = "#define LEVELS_IN_ARRAY";
// Texture units of the clipmap shader.
const int ClipmapHeightmapUnit = 0;
// Bound once per level, by the first layer drawn there. The layers after it rely on units 0 and 1
// staying untouched.
const int ClipmapNormalMapUnit = 1;
const int AlphaMapUnit = 2;
const int DiffuseUnit = 5;
const int NormalUnit = 6;
const int DisplacementUnit = 7;
// A level re-centres in steps of a quarter of its range.
const float CellShare = 0.25f;
// Cells further out than this are the same cell: the camera is far beyond any terrain.
const float FarthestCell = 1.0e9f;
// The slots of a layer's textures.
const int DiffuseSlot = 0;
// The normal and displacement slots may be empty: DrawClipmapLayer then binds the flat normal
// texture, or tells the shader to do without displacement. A layer with an empty diffuse slot is
// skipped altogether.
const int NormalSlot = 1;
const int DisplacementSlot = 2;
const char* const ClipmapShaderPath = "Shaders/Terrain/clipmap.shader";
// An entry's index is its bit in the key of GetClipmapShader, so this order has to match the flags
// array there: the four diffuse flags, then the four normal flags, then the four displacement
// flags.
const char* const ClipmapDefines[Terrain::ClipmapShaderFlags] = {
    "#define TERRAIN_LAYER_DIFFUSE0",      "#define TERRAIN_LAYER_DIFFUSE1",      "#define TERRAIN_LAYER_DIFFUSE2",
    "#define TERRAIN_LAYER_DIFFUSE3",      "#define TERRAIN_LAYER_NORMAL0",       "#define TERRAIN_LAYER_NORMAL1",
    "#define TERRAIN_LAYER_NORMAL2",       "#define TERRAIN_LAYER_NORMAL3",       "#define TERRAIN_LAYER_DISPLACEMENT0",
    "#define TERRAIN_LAYER_DISPLACEMENT1", "#define TERRAIN_LAYER_DISPLACEMENT2", "#define TERRAIN_LAYER_DISPLACEMENT3"};

// The cell a level is centred on for a camera coordinate: the nearest
// multiple of the step, halves rounded up.
int CellOf(float coordinate, float step)
{
    // Written as a negated comparison so that a NaN step is caught as well as a zero or negative
    // one. A range of 0 gives a step of 0 and ends up here instead of dividing by it.
    if (!(step > 0)) return 0;
    // With a range of 100 the step is 25: a camera at 40 gives 1.6, so cell 2, and the level is
    // centred on 50. It stays there until the camera leaves the stretch from 37.5 to 62.5.
    float cell = Math::Round(coordinate / step);
    // Converting a float outside the range of int is undefined, so the cell is bounded before the
    // cast. A NaN coordinate fails this comparison too and takes the negative limit.
    if (!(cell > -FarthestCell)) return static_cast<int>(-FarthestCell);
    if (!(cell < FarthestCell)) return static_cast<int>(FarthestCell);
    return static_cast<int>(cell);
}

// Remembers the render target, the shader and the 2-D blend mode, and brings
// the target and the blend mode back at the end of the scope (the shader
// only when asked: the clipmap painting leaves its own shader enabled).
class DrawingStateKeeper
{
public:
    // The state is read when the object is made, so it has to be declared before the first change
    // of target or shader in its scope.
    explicit DrawingStateKeeper(GraphicsDriver* driver, bool keepshader)
        : driver(driver), target(driver->currentbuffer), shader(Shader::GetCurrent()), keepshader(keepshader)
    {
    }
    ~DrawingStateKeeper()
    {
        if (driver->currentbuffer != target) Buffer::SetCurrent(target);
        driver->SetBlendMode(GraphicsDriver::Solid);
        if (keepshader) driver->SetShader(shader);
    }
    // A copy would restore the state a second time, at the end of its own scope.
    DrawingStateKeeper(const DrawingStateKeeper&) = delete;
    DrawingStateKeeper& operator=(const DrawingStateKeeper&) = delete;

private:
    // Plain pointers that hold no reference: the target and the shader must outlive the scope.
    GraphicsDriver* driver;
    Buffer* target;
    Shader* shader;
    bool keepshader;
};
}

// Works on the terrain of the camera's world. True means that the camera has a cache and that the
// terrain's materials are now set up for it; false means that it draws no terrain and its cache
// has been freed.
bool Terrain::UpdateCameraCache(Camera* camera)
{
    World* world = camera->GetWorld();
    Terrain* terrain = world != nullptr ? dynamic_cast<Terrain*>(world->terrain) : nullptr;
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    bool shows = terrain != nullptr && !camera->IsLight() && !camera->projectedshadowcamera &&
                 camera->detailmode != NoDetail && driver != nullptr && driver->terrainunits;
    if (!shows)
    {
        // Freed here, so a camera that stops showing the terrain gives up its level textures and
        // starts with a new cache when it shows the terrain again.
        camera->terraincache.reset();
        return false;
    }
    if (camera->terraincache == nullptr)
    {
        // The driver may allow fewer colour attachments than a level would like; SetMaterialInputs
        // still asks each buffer for colour textures 0 and 1.
        int colortextures = std::min(driver->GetMaxColorAttachments(), TerrainCache::MaxColorTextures);
        camera->terraincache =
            std::make_unique<TerrainCache>(TerrainCache::SizeFor(driver), TerrainCache::MaxLevels, colortextures);
    }
    terrain->PrepareRender(camera);
    return true;
}

// The materials and the detail meshes are shared by all cameras, so what is set here holds for one
// camera's render and has to be set again before the next camera draws. The steps build on each
// other: heights, then normals, then the clipmap levels painted from both, and last the material
// inputs, which read the cells and ranges that the painting has settled.
void Terrain::PrepareRender(Camera* camera)
{
    // The lit camera draws the geometry buffer with the terrain material, any other the plain textured one.
    int index = camera->GetLightingMode() == Camera::DeferredLighting ? TerrainMaterial : TexturedMaterial;
    auto* cache = static_cast<TerrainCache*>(camera->terraincache.get());

    if (normalsdirty)
    {
        // Both flags are cleared because the boxes are brought up to date right here;
        // RenderClipmaps then finds boundsdirty false and doesn't repeat the work.
        normalsdirty = false;
        boundsdirty = false;
        UpdateDirtyPatchBoxes();
        // The upload has to come before the normals, which are drawn from the heightmap texture
        // and not from the samples in memory.
        if (heightmap != nullptr && samples != nullptr)
            heightmap->SetPixels(reinterpret_cast<const char*>(samples), 0, 0, 0);
        // When nothing but a known rectangle of samples was edited, the normals are redone around
        // that rectangle; otherwise over the whole map.
        if (editsonly)
            UpdateNormalsAround(editedlow.x, editedlow.y, editedhigh.x, editedhigh.y);
        else
            UpdateNormals();
        editsonly = false;
        // The levels are painted with the heightmap and the normal map bound, so new heights make
        // the levels of every camera out of date, not just those of this one.
        InvalidateClipmaps();
    }
    // The cameras of lights draw no textures and keep no cache.
    if (!camera->IsLight()) RenderClipmaps(camera);

    Material* material = materials[index];
    // ChooseLevelReader runs first, as an argument of the call, so the values go to the shader it
    // has just chosen. Its result also decides how the level textures are spread over the units.
    if (material != nullptr) SetMaterialInputs(material, cache, ChooseLevelReader(material, index, cache));
    for (const Ref<Surface>& surface : lodsurfaces)
        if (surface != nullptr) surface->SetMaterial(material);
}

// Returns true when the material's shader now reads the levels from the array texture. The
// material is shared between cameras, so the choice is made anew at each render and may swap the
// shader either way.
bool Terrain::ChooseLevelReader(Material* material, int index, TerrainCache* cache)
{
    if (index < 0 || index > TexturedMaterial) return false;
    Shader* current = material->GetShader(0);
    Ref<Shader>& plain = levelshaders[index];
    Ref<Shader>& array = arrayshaders[index];
    // The first shader seen in the material is kept as the plain one; the array variant is loaded
    // from its path with one more define.
    if (plain == nullptr) plain = Ref<Shader>(current);
    // A shader the game gave the material stays.
    if (current == nullptr || (current != plain && current != array)) return false;
    bool wanted = cache != nullptr && Texture::GetAnisotropy() <= 1;
    if (wanted && array == nullptr)
        array = Ref<Shader>::Adopt(Shader::Load(plain->GetPath(), Asset::Unmanaged, LevelArrayDefine));
    // All three must hold: wanted, loaded and gathered. If the array shader fails to load or the
    // cache yields no array, the plain shader is put back and the levels are bound one by one.
    bool reads = wanted && array != nullptr && cache->GatherLevelColors() != nullptr;
    Shader* chosen = reads ? array.Get() : plain.Get();
    if (current != chosen) material->SetShader(chosen, 0);
    return reads;
}

void Terrain::SetMaterialInputs(Material* material, TerrainCache* cache, bool levelarray)
{
    // Read after the shader has been chosen; a pointer taken earlier could name the variant that
    // was just replaced.
    Shader* shader = material->GetShader(0);
    if (shader != nullptr)
    {
        shader->SetFloat("terrainsize", size * scale.x);
        shader->SetFloat("texturerange", clipmapranges, ClipmapLevels);
    }
    if (shader != nullptr && material == materials[TerrainMaterial])
    {
        // The first directional light of the world, when there is one: the way it shines and its colour.
        SceneLight* sun = world != nullptr ? world->directionallights.Front() : nullptr;
        Entity* light = sun != nullptr ? sun->GetEntity() : nullptr;
        // The fourth component tells the shader whether there is a light: 0 for none, 1 for one.
        // Without a light, lightcolor keeps its last value.
        if (light == nullptr)
            shader->SetVec4("lightdirection", Vec4(0, 0, 1, 0));
        else
        {
            Vec3 direction = Transform::Normal(0, 0, 1, light->mat, Mat4());
            shader->SetVec4("lightdirection", Vec4(direction.x, direction.y, direction.z, 1));
            shader->SetVec4("lightcolor", light->GetColor(0));
        }
    }
    if (cache != nullptr && shader != nullptr)
    {
        // One entry more than there are levels: the last stays (0, 0).
        float positions[RenderPositions * 2] = {};
        for (int level = 0; level < ClipmapLevels; ++level)
        {
            float step = clipmapranges[level] * CellShare;
            // The centre comes from the cell that was last painted, not from the camera's present
            // position, so the shader looks the texture up where its contents really lie.
            positions[level * 2] = cache->cells[level].x * step;
            positions[level * 2 + 1] = cache->cells[level].y * step;
        }
        shader->SetVec2("renderposition", positions, RenderPositions);
    }

    // The unit advances for missing textures too, so the later ones keep their places. With four
    // levels the heightmap is in unit 0, the colours in 1 to 4, the normal map in 5 and the second
    // colours in 6 to 9. Without a cache the normal map moves up to unit 1.
    int unit = HeightmapUnit;
    material->SetTexture(heightmap, unit++);
    if (cache != nullptr)
        for (int level = 0; level < ClipmapLevels; ++level)
        {
            // The array of all levels in the first level's unit, the next units left free.
            Buffer* buffer = cache->GetBuffer(level);
            Texture* colors = buffer != nullptr ? buffer->GetColorTexture(0) : nullptr;
            if (levelarray) colors = level == 0 ? cache->GatherLevelColors() : nullptr;
            material->SetTexture(colors, unit++);
        }
    material->SetTexture(GetNormalMap(), unit++);
    if (cache != nullptr)
        for (int level = 0; level < ClipmapLevels; ++level)
        {
            Buffer* buffer = cache->GetBuffer(level);
            material->SetTexture(buffer != nullptr ? buffer->GetColorTexture(1) : nullptr, unit++);
        }
}

// Repaints the levels that are dirty or whose cell has changed; a camera that stays within its
// cells costs no painting. Painting and finishing are two passes, so the finishing runs after the
// render target has been restored.
void Terrain::RenderClipmaps(Camera* camera)
{
    auto* cache = static_cast<TerrainCache*>(camera->terraincache.get());
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    if (cache == nullptr || driver == nullptr) return;
    ComputeClipmapRanges();
    if (boundsdirty)
    {
        boundsdirty = false;
        UpdateDirtyPatchBoxes();
    }
    cache->position = camera->GetPosition(true).xz();
    // ComputeClipmapRanges leaves level 0 alone; it spans the whole terrain.
    clipmapranges[0] = size * scale.x;

    {
        // False leaves the clipmap shader enabled on return, so a caller can't count on the shader
        // it had before.
        DrawingStateKeeper state(driver, false);
        // Layer 0 is drawn solid over the whole target and hides what was there. Without its
        // diffuse texture the first layer drawn is an alpha-blended one, which would mix with the
        // old contents unless they were cleared.
        bool clearfirst = layers[0].textures[DiffuseSlot] == nullptr;
        for (int level = 0; level < cache->CountLevels(); ++level)
        {
            float step = clipmapranges[level] * CellShare;
            iVec2 cell;
            // Level 0 keeps cell (0, 0): it covers the terrain wherever the camera is, and is
            // repainted just when it is marked dirty.
            if (level > 0) cell = iVec2(CellOf(cache->position.x, step), CellOf(cache->position.y, step));
            if (cell.x != cache->cells[level].x || cell.y != cache->cells[level].y) cache->dirty[level] = true;
            Buffer* buffer = cache->GetBuffer(level);
            // A level without a buffer is left dirty and keeps its old cell, so it is tried again
            // at the next render.
            if (!cache->dirty[level] || buffer == nullptr) continue;

            cache->cells[level] = cell;
            Buffer::SetCurrent(buffer);
            if (clearfirst) ClearBuffer();
            // Has to follow ClearBuffer, which enables a shader of its own.
            if (clipmapshader != nullptr) clipmapshader->Enable();
            bool firstdrawn = true;
            for (int layer = 0; layer < LayerCount; ++layer)
            {
                if (layers[layer].textures[DiffuseSlot] == nullptr) continue;
                DrawClipmapLayer(cache, level, layer, firstdrawn);
                firstdrawn = false;
            }
            driver->SetBlendMode(GraphicsDriver::Solid);
            cache->mipmapspending[level] = true;
        }
    }

    for (int level = 0; level < cache->CountLevels(); ++level)
    {
        if (!cache->mipmapspending[level]) continue;
        cache->mipmapspending[level] = false;
        // Cleared here and not in the painting loop: a level counts as clean once it has been
        // painted and is about to be finished.
        cache->dirty[level] = false;
        cache->FinishPainting(level);
    }
}

// Draws one layer over the whole current target, with the shader that RenderClipmaps enabled. The
// layer must have a diffuse texture, which is used here without a check. firstdrawn marks the
// first layer painted in this level, which need not be layer 0.
void Terrain::DrawClipmapLayer(TerrainCache* cache, int level, int layer, bool firstdrawn)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    const TerrainLayer& data = layers[layer];
    float range = clipmapranges[level];
    iVec2 cell = cache->cells[level];
    driver->SetBlendMode(layer == 0 ? GraphicsDriver::Solid : GraphicsDriver::Alpha);
    // Half the level's width as a share of the terrain. With an extent factor of 0.5, a range of
    // 128 and a size of 1024 it is 0.0625, so the level covers 0.125 of the map.
    float extent = range * clipmapextentfactor / size;
    Shader* shader = clipmapshader;

    if (shader != nullptr)
    {
        shader->SetFloat("clipmaplevel", static_cast<float>(level));
        shader->SetInt("blendwithprevious", firstdrawn ? 0 : 1);
        shader->SetVec2("texturescale", Vec2(range * clipmapextentfactor, range * clipmapextentfactor));
        shader->SetVec3("layerslopeconstraints", data.slopeconstraints);
        const Vec3& height = data.heightconstraints;
        float y = scale.y != 0 ? scale.y : 1.0f;
        // Dividing by the vertical scale turns the limits into unscaled heights: at a scale of 100
        // a limit of 50 becomes 0.5. A scale of 0 counts as 1 to avoid the division by zero.
        shader->SetVec3("layerheightconstraints", Vec3(height.x / y, height.y / y, height.z / y));
        shader->SetVec3("terrainscale", scale);
        shader->SetFloat("terrainresolution", static_cast<float>(size));
        shader->SetInt("isfirstlayer", layer == 0 ? 1 : 0);
        shader->SetFloat("alphamapscale", 2 * extent);
        shader->SetVec2("layerscale", data.scale);
        Vec4 mask(0, 0, 0, 0);
        // One alpha map holds the weights of a group of layers, one per channel. With four layers
        // to a group, layer 6 reads alpha map 1 through the mask (0, 0, 1, 0).
        int channel = layer % LayersPerGroup;
        mask.x = channel == 0 ? 1.0f : 0.0f;
        mask.y = channel == 1 ? 1.0f : 0.0f;
        mask.z = channel == 2 ? 1.0f : 0.0f;
        mask.w = channel == 3 ? 1.0f : 0.0f;
        shader->SetVec4("layermask", mask);
    }

    if (firstdrawn)
    {
        if (heightmap != nullptr)
        {
            heightmap->SetFilter(Texture::Smooth);
            heightmap->Bind(ClipmapHeightmapUnit);
        }
        if (Texture* normalmap = GetNormalMap())
        {
            normalmap->SetFilter(Texture::Smooth);
            normalmap->Bind(ClipmapNormalMapUnit);
        }
    }
    if (Texture* alphamap = GetAlphaMap(layer / LayersPerGroup)) alphamap->Bind(AlphaMapUnit);
    data.textures[DiffuseSlot]->Bind(DiffuseUnit);
    Texture* normal = data.textures[NormalSlot] != nullptr ? data.textures[NormalSlot].Get() : flatnormaltexture.Get();
    if (normal != nullptr) normal->Bind(NormalUnit);
    if (data.textures[DisplacementSlot] != nullptr)
    {
        data.textures[DisplacementSlot]->Bind(DisplacementUnit);
        // Set in both cases, since the shader keeps the value from the layer drawn before.
        if (shader != nullptr) shader->SetInt("displacementblend", 1);
    }
    else if (shader != nullptr)
        shader->SetInt("displacementblend", 0);

    Vec2 offset(0, 0);
    if (shader != nullptr)
    {
        Vec2 alphaoffset(0, 0);
        Vec2 texcoordoffset(0, 0);
        if (level > 0)
        {
            float step = range * CellShare;
            // The level's centre as a share of the terrain's size, measured from the middle of the
            // map. Cell 2 with a step of 32 on a size of 1024 gives 0.0625.
            alphaoffset = Vec2(cell.x * step / size, cell.y * step / size);
            texcoordoffset = Vec2(cell.x - range * 0.5f, cell.y - range * 0.5f);
            offset = alphaoffset;
        }
        shader->SetVec2("texcoordoffset", texcoordoffset);
        shader->SetVec2("alphacoordoffset", alphaoffset);
    }

    // The layer's repeats over the level, measured along x on both axes.
    float f = 2 * extent;
    float span = scale.x * size;
    // With the example values above, an offset of 0.0625, a terrain scale of 1 and a layer scale
    // of 4, s runs from 0.5 * 1024 / 4 = 128 to 0.625 * 1024 / 4 = 160. The offset is part of the
    // coordinates, so the pattern stays fixed to the ground when the level moves.
    float smin = (-0.5f * f + 0.5f + offset.x) * span / data.scale.x;
    float tmin = (-0.5f * f + 0.5f + offset.y) * span / data.scale.y;
    float smax = (0.5f * f + 0.5f + offset.x) * span / data.scale.x;
    float tmax = (0.5f * f + 0.5f + offset.y) * span / data.scale.y;

    // Leaves before alpha blending is switched on, so the on and off calls below stay paired.
    if (quad == nullptr || driver->currentbuffer == nullptr) return;
    float w = static_cast<float>(driver->currentbuffer->GetWidth());
    float h = static_cast<float>(driver->currentbuffer->GetHeight());
    quad->SetVertexPosition(0, 0, 0, 0);
    quad->SetVertexPosition(1, w, 0, 0);
    quad->SetVertexPosition(2, w, h, 0);
    quad->SetVertexPosition(3, 0, h, 0);
    quad->SetVertexTexCoords(0, smin, tmin, 0);
    quad->SetVertexTexCoords(1, smax, tmin, 0);
    quad->SetVertexTexCoords(2, smax, tmax, 0);
    quad->SetVertexTexCoords(3, smin, tmax, 0);
    // The second set runs from 0 to 1 over the level whatever the layer; the first set carries the
    // layer's repeats.
    quad->SetVertexTexCoords(0, 0, 0, 1);
    quad->SetVertexTexCoords(1, 1, 0, 1);
    quad->SetVertexTexCoords(2, 1, 1, 1);
    quad->SetVertexTexCoords(3, 0, 1, 1);

    // Every layer after the first is blended over the level by its alpha.
    bool blend = layer > 0;
    if (blend) driver->SetAlphaBlending(true);
    quad->Enable();
    quad->Draw();
    quad->Disable();
    if (blend) driver->SetAlphaBlending(false);
}

void Terrain::ClearBuffer()
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    if (driver == nullptr || driver->currentbuffer == nullptr) return;
    if (clearshader != nullptr) clearshader->Enable();
    Buffer* target = driver->currentbuffer;
    driver->DrawRect(0, 0, static_cast<float>(target->GetWidth()), static_cast<float>(target->GetHeight()), 0);
}

void Terrain::UpdateNormals()
{
    UpdateNormalsAround(0, 0, size - 1, size - 1);
}

// The corners are sample numbers, both inclusive. They grow by one sample because a changed height
// also alters the slope at its neighbours: an edit of 10 to 12 renews the normals of 9 to 13.
void Terrain::UpdateNormalsAround(int x0, int z0, int x1, int z1)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    Texture* normalmap = GetNormalMap();
    if (driver == nullptr || normalmap == nullptr || heightmap == nullptr) return;
    x0 = std::max(x0 - 1, 0);
    z0 = std::max(z0 - 1, 0);
    x1 = std::min(x1 + 1, size - 1);
    z1 = std::min(z1 + 1, size - 1);
    DrawingStateKeeper state(driver, true);
    // Not null here, since GetNormalMap has already found a texture in it. The keeper above brings
    // back the earlier target and shader on leaving.
    normalmapbuffer->Enable();
    if (updatenormalsshader != nullptr)
    {
        updatenormalsshader->Enable();
        updatenormalsshader->SetVec3("terrainscale", scale);
    }
    driver->SetBlendMode(GraphicsDriver::Solid);
    driver->SetDepthTest(false);
    // The shader finds each texel by its own pixel: a rectangle one texel
    // wider on every side covers the texels whatever the rasteriser's rule
    // for edges, and the texels it covers besides are made as they were.
    float left = static_cast<float>(x0 - 1), top = static_cast<float>(z0 - 1);
    // For normals 9 to 13 the rectangle starts at 8 and is 7 wide, so it covers 8 to 14. At the
    // map's edge it starts at -1 and the overhang falls outside the target.
    driver->DrawImage(heightmap, left, top, static_cast<float>(x1 - x0 + 3), static_cast<float>(z1 - z0 + 3));
    driver->SetDepthTest(true);
    normalmap->UpdateMipmaps(x0, z0, x1 - x0 + 1, z1 - z0 + 1);
}

// Just marks the levels; each camera repaints its own the next time it is prepared.
void Terrain::InvalidateClipmaps()
{
    if (world == nullptr) return;
    for (SceneCamera* view = world->cameras.Front(); view != nullptr; view = CameraList::Next(view))
    {
        auto* camera = dynamic_cast<Camera*>(view->GetEntity());
        auto* cache = camera != nullptr ? static_cast<TerrainCache*>(camera->terraincache.get()) : nullptr;
        if (cache != nullptr) std::fill(std::begin(cache->dirty), std::end(cache->dirty), true);
    }
}

void Terrain::SetClipmapParameters(float baserange, float rangefactor)
{
    // Setting the same values again must not cost a repaint of every level.
    if (baserange == clipmapbaserange && rangefactor == clipmaprangefactor) return;
    clipmapbaserange = baserange;
    clipmaprangefactor = rangefactor;
    InvalidateClipmaps();
}

// Works from the last level, the finest, which gets the base range, back to level 1. With a base
// of 20 and a factor of 3 the last level spans 20 and the one before it 60.
void Terrain::ComputeClipmapRanges()
{
    float range = clipmapbaserange;
    for (int level = ClipmapLevels - 1; level >= 1; --level)
    {
        clipmapranges[level] = range;
        range *= clipmaprangefactor;
    }
}

// Gives the ranges as the last RenderClipmaps left them, so new parameters show up after the next
// painting; 0 for a level that doesn't exist.
float Terrain::GetClipmapRange(int level) const
{
    return level >= 0 && level < ClipmapLevels ? clipmapranges[level] : 0;
}

Texture* Terrain::GetNormalMap()
{
    return normalmapbuffer != nullptr ? normalmapbuffer->GetColorTexture(0) : nullptr;
}

Shader* Terrain::GetClipmapShader(bool diffuse0, bool diffuse1, bool diffuse2, bool diffuse3, bool normal0,
                                  bool normal1, bool normal2, bool normal3, bool displacement0, bool displacement1,
                                  bool displacement2, bool displacement3)
{
    const bool flags[ClipmapShaderFlags] = {diffuse0, diffuse1, diffuse2,      diffuse3,      normal0,       normal1,
                                            normal2,  normal3,  displacement0, displacement1, displacement2, displacement3};
    // Each combination of flags has its own key: diffuse0 and normal0 set bits 0 and 4, which
    // makes 17.
    int key = 0;
    std::string defines;
    for (int bit = 0; bit < ClipmapShaderFlags; ++bit)
    {
        if (!flags[bit]) continue;
        key |= 1 << bit;
        defines += std::string(ClipmapDefines[bit]) + "\n";
    }
    auto found = clipmapshaders.find(key);
    // An entry left null by a failed load doesn't count as found, so the load is tried again at
    // the next call.
    if (found != clipmapshaders.end() && found->second != nullptr) return found->second;
    Ref<Shader> shader = Ref<Shader>::Adopt(Shader::Load(ClipmapShaderPath, Asset::Unmanaged, defines));
    // The map holds the reference that keeps the returned plain pointer valid after the local one
    // is gone.
    clipmapshaders[key] = shader;
    return shader;
}

// Drops the map's references: pointers handed out earlier stay valid just where something else
// holds the shader.
void Terrain::ClearClipmapShaders()
{
    clipmapshaders.clear();
}
