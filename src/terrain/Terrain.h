#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "graphics/Buffer.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/iVec.h"
#include "scene/Entity.h"
#include "scene/SceneCamera.h"
#include "scene/SceneTerrain.h"
#include "terrain/TerrainLayer.h"
#include "terrain/TerrainPatch.h"

// A world's height-mapped ground: size x size unsigned 16-bit samples, a grid
// of patch entities of 64 x 64 samples that the renderer and the octree see,
// sixteen texture layers with their alpha maps and sixty-four stamp layers.
//
// One storage: the samples are the physics heightfield shape's own array
// (Shape::GetElevations), so collision, picking, the patch boxes and every
// height query read the same values after every edit. Sample (i, j) lies at
// terrain-space x = i - size / 2, z = j - size / 2 and height value / 65535;
// the entity's scale makes that world space (scale.y the height of a full
// sample, scale.x and scale.z the spacing).
//
// A world holds at most one terrain: the world keeps a plain pointer, which
// the terrain clears when it goes; the terrain holds its patches.
//
// Drawing: every camera that shows the terrain keeps a TerrainCache of seven
// clipmap levels that the terrain paints its layers into (PrepareRender, once
// per render of the camera); the patches then draw the five shared meshes
// with the terrain's material, which samples the heightmap, the normal map
// and those levels.
class Camera;
class TerrainCache;

class Terrain : public SceneTerrain
{
public:
    static constexpr int PatchSize = 64;  // samples per patch side
    static constexpr int LayerCount = 16;
    static constexpr int StampLayerCount = 64;
    static constexpr int LayersPerGroup = 4;  // one alpha map channel each
    static constexpr int AlphaMapCount = LayerCount / LayersPerGroup;  // one map per group of layers
    static constexpr int LodCount = 5;
    // The materials the patches draw with, by the camera's render mode.
    static constexpr int TerrainMaterial = 0;
    static constexpr int TexturedMaterial = 1;
    static constexpr int SolidMaterial = 2;
    static constexpr int WireframeMaterial = 3;
    static constexpr int MaterialCount = 4;
    static constexpr int SmallestSize = 64;
    static constexpr int LargestSize = 8192;
    static constexpr int LargestSample = 65535;
    static constexpr int ClipmapLevels = 7;
    // "renderposition" has one entry more than there are levels; the last is always (0, 0).
    static constexpr int RenderPositions = ClipmapLevels + 1;
    // Layer textures the clipmap shader variants are told about: diffuse, normal, displacement of layers 0-3.
    static constexpr int ClipmapShaderFlags = 12;

    // A terrain of size x size samples (a power of two from 64 to 8192), all
    // heights 0, recorded as the current world's terrain; null, without a
    // message, for any other size, without a current world, or when the
    // world has a terrain already. Editable terrains keep their heights in an
    // editable texture format. One reference for the caller.
    static Terrain* Create(int size, bool editable = false);

    // Releases the patches, the layers' and stamp layers' textures and the
    // alpha maps; the world forgets its terrain.
    ~Terrain() override;

    std::string GetClassName() const override { return "Terrain"; }
    // A terrain is never copied or instanced: null.
    Entity* Copy(bool recursive = true) override;
    Entity* Instance(bool recursive = true) override;
    // In polygon pick mode (the default) the segment is tested against the
    // heightfield itself, always as a plain segment whatever the radius; the
    // children go through the entity pick.
    bool Pick(const Vec3& p0, const Vec3& p1, PickInfo& pickinfo, float radius = 0, bool closest = false,
              bool recursive = false, int collisiontype = 0) override;
    using Entity::SetShape;
    // The heights are the heightfield shape's own array: the terrain keeps the
    // shape it makes itself, and refuses any other (or none) with a warning.
    void SetShape(Shape* shape, const Mat4& offset) override;
    using Entity::SetScale;
    // A new scale rebuilds the physics shape and the patch boxes; the same scale does nothing.
    void SetScale(float x, float y, float z) override;
    // The terrain's own boxes are the world's; a new global box re-places every patch.
    void UpdateAABB(int mask) override;
    // The heightfield has its corner sample at the shape's origin: it is drawn
    // unturned, moved back by half the terrain's width so it lies under the patches.
    Mat4 GetPhysicsShapeMatrix() override;

    // --- Heights (samples outside the terrain read 0 and are not written).
    // The normalised height (0 to 1) of a sample.
    virtual float GetHeight(int x, int z);
    // Sets a sample from a normalised height (clamped to 0 .. 1, rounded).
    // update: the heightmap texel, the normals around it and the patch boxes
    // follow at once; otherwise only flags are set, and UpdatePatchBounds (or
    // the next render preparation) brings the boxes up to date for all edits
    // together, the next render preparation the normals around them.
    virtual void SetHeight(int x, int z, float height, bool update = false);
    // SetHeight with a height in world units.
    virtual void SetElevation(int x, int z, float elevation, bool update = false);
    // The bilinear height, in world units, at world x and z.
    float GetElevation(float x, float z) override;
    // The unit normal of a sample from its eight neighbours.
    virtual Vec3 GetSampleNormal(int x, int z);
    // The four sample normals around world x and z blended bilinearly (not renormalised).
    Vec3 GetNormal(float x, float z) override;
    // Degrees from level at world x and z.
    virtual float GetSlope(float x, float z);
    // Degrees by which the rounding of the samples may tilt the slope between
    // two neighbours: how far any slope measured on the terrain can be off.
    float GetSlopeRounding() override;
    // Reads a raw height file of size x size samples of 1, 2, 3, 4 or 12
    // bytes (0: told by the file's size). heightscale scales 8-bit samples.
    // False, with the samples untouched, for a missing, short, long or
    // otherwise unreadable file.
    virtual bool LoadHeightmap(const std::string& path, float heightscale = 1, int bytespersample = 0);
    // Level 0 of the heightmap texture back into the samples.
    virtual void ReadHeightmapTexture();
    // A new physics shape from the samples at the current scale; the samples move into it.
    virtual void UpdateShape();
    // The patches that hold a sample (a sample on a patch edge belongs to the
    // patches on both sides, up to four at a corner), and their number.
    virtual int GetPatchesAt(int x, int z, TerrainPatch* patches[4]);
    // Brings the boxes of the patches touched by the rectangle of samples (inclusive) up to date.
    virtual void UpdatePatchBounds(int x0, int z0, int x1, int z1);
    virtual Texture* GetHeightmap() { return heightmap; }
    // Marks every clipmap level of every camera for repainting.
    virtual void InvalidateClipmaps();
    // Renders the normal map from the heightmap with the update-normals shader.
    virtual void UpdateNormals();

    // --- Drawing through the cameras' clipmaps.
    // The terrain's part of a camera's render: creates the camera's clipmap
    // cache when it shows the terrain (not a light, not a projected-shadow
    // camera, detail mode on, a terrain in its world, a driver with terrain
    // units), deletes it when it no longer does, and prepares the terrain for
    // the camera. True when the terrain was prepared.
    static bool UpdateCameraCache(Camera* camera);
    // Once per render of a camera: brings pending height edits to the
    // heightmap, the normal map and the patch boxes, repaints the camera's
    // dirty or moved clipmap levels, and sets the uniforms and textures of
    // the material the camera draws the terrain with.
    virtual void PrepareRender(Camera* camera);
    // Paints the camera's dirty levels and those whose cell the camera left,
    // then rebuilds their mipmaps. Nothing for a camera without a cache.
    virtual void RenderClipmaps(Camera* camera);
    // Fills the current render target with the clear shader (left enabled).
    virtual void ClearBuffer();
    // The range of the finest level and the factor from each level to the
    // next coarser one; a change repaints every level at the next painting.
    virtual void SetClipmapParameters(float baserange, float rangefactor);
    // The clipmap shader variant for a set of layer textures (diffuse 0-3,
    // normal 0-3, displacement 0-3), compiled once and kept; null when it
    // does not load (tried again at the next request). Not counted.
    virtual Shader* GetClipmapShader(bool diffuse0, bool diffuse1, bool diffuse2, bool diffuse3, bool normal0,
                                     bool normal1, bool normal2, bool normal3, bool displacement0,
                                     bool displacement1, bool displacement2, bool displacement3);
    virtual void ClearClipmapShaders();
    // The side of a clipmap level's square in world units (level 0: the whole terrain).
    float GetClipmapRange(int level) const;
    float GetClipmapBaseRange() const { return clipmapbaserange; }
    float GetClipmapRangeFactor() const { return clipmaprangefactor; }
    // Not counted.
    Texture* GetNormalMap();
    Texture* GetFlatNormalTexture() { return flatnormaltexture; }

    // --- Layers (0-15) and their alpha maps; out-of-range calls do nothing and read null or defaults.
    // Stores a texture (or null) in slot 0 diffuse, 1 normal or 2 displacement.
    // The first texture of a group of four layers creates the group's alpha
    // map (all zero); removing the group's last diffuse texture releases it.
    virtual void SetLayerTexture(int layer, Texture* texture, int slot = 0);
    // Not counted.
    virtual Texture* GetLayerTexture(int layer, int slot = 0);
    virtual void SetLayerScale(int layer, float x, float z);
    virtual Vec2 GetLayerScale(int layer);
    virtual void SetLayerSlopeConstraints(int layer, float x, float y, float z);
    virtual void SetLayerHeightConstraints(int layer, float x, float y, float z);
    virtual Vec3 GetLayerSlopeConstraints(int layer);
    virtual Vec3 GetLayerHeightConstraints(int layer);
    // Alpha writes, for layers 0-3 with an alpha map (else nothing). Values 0 to 1.
    // All four channels of the whole map.
    virtual void FillAlphaMap(int layer, float r, float g, float b, float a);
    // The layer's channel of the whole map.
    virtual void FillLayerAlpha(int layer, float value);
    // All four channels of one texel.
    virtual void SetAlphaMapPixel(int layer, int x, int z, float r, float g, float b, float a);
    // The layer's channel of one texel.
    virtual void SetLayerAlpha(int layer, int x, int z, float alpha);
    // The alpha map of a group (0-3), null when the group has none. Not counted.
    Texture* GetAlphaMap(int group);

    // --- Stamp layers (0-63).
    // A new stamp on a stamp layer (null for a layer out of range); the terrain keeps it.
    virtual Stamp* AddStamp(float x, float z, float value, float sizex, float sizez, int stamplayer, float r,
                            float g, float b, float a);
    virtual void SetStampLayerTexture(Texture* texture, int slot, int stamplayer);
    const StampLayer* GetStampLayer(int stamplayer) const;

    // --- Operations kept for scripts and tools written for them; they do nothing.
    virtual void Refresh() {}
    virtual void BeginClipmapRender() {}
    virtual void SetLayerWeight(int, int, int, float) {}
    virtual bool GetLayerWeight(int, int, int) { return false; }
    virtual int GetLayerAt(int, int) { return -1; }

    int GetSize() const { return size; }
    int CountPatchesPerSide() const { return patchcount; }
    // The patch of a column and row, null outside the grid.
    TerrainPatch* GetPatch(int gridx, int gridz);
    // The five shared patch meshes, detail levels 0 (finest) to 4.
    Surface* GetLodSurface(int level);
    // One of the four materials (TerrainMaterial ... WireframeMaterial), null out of range. Not counted.
    Material* GetMaterial(int index);
    // The height samples, size x size, row z after row z; the physics shape's own array.
    unsigned short* GetSamples() { return samples; }

    // Heights changed since the heightmap texture and normal map were updated.
    // Set from outside (after writing the samples directly), it has the whole
    // normal map made again at the next update, unless edits without update
    // set it first: then only their neighbourhood is.
    bool normalsdirty = true;
    // Some patch boxes lag behind the heights.
    bool boundsdirty = false;
    // What a full 8-bit sample of a height file becomes before the caller's scale.
    float byteheightscale = 1000.0f;

private:
    explicit Terrain(int size);

    // Creates the patches and places them in the octree.
    void CreatePatches();
    // Every patch's box from the heights, and its place in the octree.
    void UpdateAllPatchBoxes();
    // The same for the patches whose boxes lag behind the heights.
    void UpdateDirtyPatchBoxes();
    // The shape's debug meshes show the samples of when they were made: every edit drops them.
    void DropShapeMeshes();
    // Loads the shaders, the flat normal texture and the two quads.
    void CreateDrawingResources();
    // Renders the normals of the samples around a rectangle of edited samples
    // (inclusive) into the normal map, and its mipmaps over them: each
    // normal reads the four neighbouring heights, so one sample more on every
    // side changes. The whole terrain's rectangle makes the whole map.
    void UpdateNormalsAround(int x0, int z0, int x1, int z1);
    // Entries 1 to 6 of the level ranges from the base range and factor.
    void ComputeClipmapRanges();
    // Paints one layer into the current level buffer.
    void DrawClipmapLayer(TerrainCache* cache, int level, int layer, bool firstdrawn);
    // Gives the lit or textured material (index) the shader that reads the
    // clipmap levels from the cache's array texture while textures are
    // sampled without anisotropy, else the one it was made with (a sampler per
    // level): a software rasteriser filters an array's layers anisotropically
    // otherwise than plain textures, and the picture must not change. True
    // when the material now reads the array.
    bool ChooseLevelReader(Material* material, int index, TerrainCache* cache);
    // Sets the uniforms and texture units of the material a camera draws with.
    void SetMaterialInputs(Material* material, TerrainCache* cache, bool levelarray);
    bool ValidLayer(int layer) const { return layer >= 0 && layer < LayerCount; }
    // The alpha map buffer of the group of a layer 0-3, or null.
    Buffer* FirstGroupAlphaBuffer(int layer);
    // Clears the layer group's buffer with the colour through the colour mask, then invalidates.
    void ClearAlpha(int layer, const Vec4& color, int channel);
    void ReleaseAlphaMap(int group);

    int size = 0;
    unsigned short* samples = nullptr;       // the physics shape's array; null until it exists
    // Patch (x, z) at x * patchcount + z. They live and die with the terrain
    // (scripts cannot release them), so it deletes them itself.
    std::vector<std::unique_ptr<TerrainPatch>> patches;
    int patchcount = 0;
    Ref<Material> materials[MaterialCount];  // null without a graphics driver
    Ref<Surface> lodsurfaces[LodCount];
    Ref<Texture> heightmap;                  // null without an adapter
    Ref<Buffer> normalmapbuffer;             // null without an adapter
    // While normalsdirty has been set by SetHeight without update alone: the
    // rectangle of the samples edited (inclusive), all that the next update
    // makes again; false, the whole map.
    bool editsonly = false;
    iVec2 editedlow;
    iVec2 editedhigh;
    TerrainLayer layers[LayerCount];
    StampLayer stamplayers[StampLayerCount];
    Ref<Buffer> alphamapbuffers[AlphaMapCount];  // their colour texture 0 is the group's alpha map
    using CameraList = LinkedList<SceneCamera, &SceneCamera::cameralink>;

    // Shaders; each stays null when its file does not load (the loader says why).
    Ref<Shader> clipmapshader;
    Ref<Shader> clearshader;
    Ref<Shader> updatenormalsshader;
    Ref<Shader> stampshader;                 // loaded for tools; the terrain draws no stamps
    std::map<int, Ref<Shader>> clipmapshaders;  // variants by layer flag bits; null for a failed load
    // The lit and textured materials' shaders as made, and their variants that
    // read the levels from one array texture (loaded when first wanted; null for a failed load).
    Ref<Shader> levelshaders[TexturedMaterial + 1];
    Ref<Shader> arrayshaders[TexturedMaterial + 1];
    Ref<Texture> flatnormaltexture;          // 64 x 64 of (127, 127, 255, 255): layers without a normal texture
    // Four corners rewritten for every layer painted into a level: (0, 0, 0), (w, 0, 0), (w, h, 0), (0, h, 0).
    Ref<Surface> quad;
    // Four vertices whose x is their corner index, as the 2-D drawing shaders take them.
    Ref<Surface> indexedquad;
    float clipmapranges[ClipmapLevels] = {};  // world units; entry 0 is the whole terrain
    float clipmapbaserange = 16;              // range of the finest level
    float clipmaprangefactor = 2;             // from each level to the next coarser
    float clipmapextentfactor = 0.5f;         // share of a level's range on each side of its centre
};
