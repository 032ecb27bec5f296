// The terrain drawn through the cameras' clipmaps on the OpenGL driver: the
// shaders compile, levels are painted only when dirty or moved, layers blend
// by their alpha maps, the material gets its textures and uniforms, the
// normal map follows the heights, and the camera keeps its cache.
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "entities/Camera.h"
#include "entities/DirectionalLight.h"
#include "fixtures/ShaderFileWriter.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Shader.h"
#include "graphics/Uniform.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "scene/World.h"
#include "support/ScopedCurrent.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainCache.h"

namespace {
const int CacheSize = 32;
// Software rendering and 8-bit buffers: lit values are compared within this many levels.
const int LitTolerance = 4;
const Rgba Red{255, 0, 0, 255};
const Rgba Green{0, 255, 0, 255};
const Rgba Marker{0, 0, 255, 255};
const Rgba ClearGrey{128, 128, 128, 255};

// A window for the GL context, the engine's shaders, a world with a 64-sample terrain and a camera.
class TerrainClipmapTest : public testing::Test
{
protected:
    TerrainClipmapTest() : window(64, 64)
    {
        world = World::Create();
        terrain = Terrain::Create(64);
        camera = Camera::Create();
    }
    ~TerrainClipmapTest() override
    {
        if (camera != nullptr) camera->Release();
        world->Release();
        World::SetCurrent(nullptr);
    }

    TerrainCache* GiveCache(int colortextures = 2)
    {
        camera->terraincache = std::make_unique<TerrainCache>(CacheSize, Terrain::ClipmapLevels, colortextures);
        return static_cast<TerrainCache*>(camera->terraincache.get());
    }

    // Fills every level with the marker colour: a level painted afterwards loses it.
    void MarkLevels(TerrainCache* cache)
    {
        for (int level = 0; level < cache->CountLevels(); ++level)
        {
            Buffer* buffer = cache->GetBuffer(level);
            buffer->Enable();
            buffer->SetColor(0, 0, 1, 1);
            buffer->Clear(Buffer::Color);
        }
        window.context->Enable();
    }

    std::set<int> RepaintedLevels(TerrainCache* cache)
    {
        std::set<int> repainted;
        for (int level = 0; level < cache->CountLevels(); ++level)
        {
            std::vector<unsigned char> pixels = ReadColor(cache->GetBuffer(level));
            if (!NearColor(Marker, PixelAt(pixels, CacheSize, CacheSize / 2, CacheSize / 2))) repainted.insert(level);
        }
        return repainted;
    }

    Rgba LevelCentre(TerrainCache* cache, int level, int component = Buffer::Color0)
    {
        return PixelAt(ReadColor(cache->GetBuffer(level), component), CacheSize, CacheSize / 2, CacheSize / 2);
    }

    ShaderFolder shaders;
    WindowContext window;
    ScopedCurrent<BulletPhysicsDriver> physics;
    World* world = nullptr;
    Terrain* terrain = nullptr;
    Camera* camera = nullptr;
};

std::string Levels(const std::set<int>& levels)
{
    std::string text;
    for (int level : levels) text += std::to_string(level) + " ";
    return text;
}
}

TEST_F(TerrainClipmapTest, EveryTerrainShaderCompilesWithTheUniformsItIsGiven)
{
    struct Case
    {
        const char* path;
        std::vector<std::string> uniforms;
    };
    const Case cases[] = {
        {"Shaders/Terrain/terrain.shader", {"terrainsize", "texturerange", "renderposition", "texture0", "texture8"}},
        {"Shaders/Terrain/textured.shader", {"terrainsize", "texturerange", "renderposition", "texture7"}},
        {"Shaders/Terrain/solid.shader", {"terrainsize", "texture0", "texture1"}},
        {"Shaders/Terrain/wireframe.shader", {"terrainsize", "texture0"}},
        {"Shaders/Terrain/clipmap.shader",
         {"layerslopeconstraints", "layerheightconstraints", "terrainscale", "terrainresolution", "isfirstlayer",
          "alphamapscale", "alphacoordoffset", "layermask", "displacementblend", "texture2", "texture5", "texture6",
          "texture7"}},
        {"Shaders/Terrain/updatenormals.shader", {"terrainscale", "texture0"}},
        {"Shaders/Terrain/clear.shader", {"position"}},
        {"Shaders/Terrain/stamp.shader", {"drawcolor", "texture0"}},
    };
    for (const Case& test : cases)
    {
        Ref<Shader> shader = Ref<Shader>::Adopt(Shader::Load(test.path));
        ASSERT_NE(nullptr, shader) << test.path;
        for (const std::string& name : test.uniforms)
            EXPECT_NE(nullptr, shader->GetUniform(name)) << test.path << " " << name << "\n" << shader->GetLog();
    }
}

TEST_F(TerrainClipmapTest, LevelsRepaintOnlyWhenTheirCellChangesOrTheyAreInvalidated)
{
    ASSERT_NE(nullptr, terrain);
    terrain->SetLayerTexture(0, SolidTexture(255, 0, 0));
    TerrainCache* cache = GiveCache();

    // Every level starts dirty: the first preparation paints all seven and rebuilds their mipmaps.
    terrain->PrepareRender(camera);
    EXPECT_TRUE(AllPixels(ReadColor(cache->GetBuffer(0)), Red));
    EXPECT_TRUE(AllPixels(ReadColor(cache->GetBuffer(6)), Red));
    for (int level = 0; level < Terrain::ClipmapLevels; ++level)
    {
        EXPECT_FALSE(cache->dirty[level]) << level;
        EXPECT_FALSE(cache->mipmapspending[level]) << level;
    }
    // Ranges 64 (the whole terrain), 512, 256, 128, 64, 32, 16; cells are quarters of them.
    const float ranges[] = {64, 512, 256, 128, 64, 32, 16};
    for (int level = 0; level < Terrain::ClipmapLevels; ++level)
        EXPECT_FLOAT_EQ(ranges[level], terrain->GetClipmapRange(level)) << level;

    struct Move
    {
        float x, z;
        std::set<int> repainted;
    };
    const Move moves[] = {
        {1.9f, 0, {}},         // level 6 (cells of 4) re-centres only at 2
        {2.0f, 0, {6}},        // half a cell rounds up
        {3.9f, 0, {}},         // level 5 (cells of 8) waits for 4
        {4.0f, 0, {5}},        // and level 6 stays on cell 1
        {4.0f, -2.0f, {}},     // z too: -0.5 rounds up to 0, so level 6 keeps its row
        {4.0f, -2.1f, {6}},    // and -0.525 leaves it
        {40.0f, 0, {2, 3, 4, 5, 6}},  // level 0 never moves, level 1 (cells of 128) neither
    };
    for (const Move& move : moves)
    {
        MarkLevels(cache);
        camera->SetPosition(move.x, 0, move.z, true);
        terrain->PrepareRender(camera);
        EXPECT_EQ(Levels(move.repainted), Levels(RepaintedLevels(cache))) << move.x << ", " << move.z;
    }
    EXPECT_EQ(0, cache->cells[0].x);

    // An invalidation repaints every level; the same clipmap settings change nothing.
    MarkLevels(cache);
    terrain->SetClipmapParameters(16, 2);
    terrain->PrepareRender(camera);
    EXPECT_EQ("", Levels(RepaintedLevels(cache)));
    terrain->SetClipmapParameters(8, 2);
    terrain->PrepareRender(camera);
    EXPECT_EQ("0 1 2 3 4 5 6 ", Levels(RepaintedLevels(cache)));
    const float smaller[] = {64, 256, 128, 64, 32, 16, 8};
    for (int level = 0; level < Terrain::ClipmapLevels; ++level)
        EXPECT_FLOAT_EQ(smaller[level], terrain->GetClipmapRange(level)) << level;

    // A height edit reaches the levels at the next preparation.
    MarkLevels(cache);
    terrain->SetHeight(10, 10, 0.5f);
    terrain->PrepareRender(camera);
    EXPECT_EQ("0 1 2 3 4 5 6 ", Levels(RepaintedLevels(cache)));
}

TEST_F(TerrainClipmapTest, LayersBlendOverEachOtherThroughTheirAlphaMaps)
{
    ASSERT_NE(nullptr, terrain);
    TerrainCache* cache = GiveCache();
    struct Case
    {
        const char* name;
        void (*setup)(Terrain*);
        Rgba colour;
    };
    const Case cases[] = {
        {"no layer has a diffuse texture: only cleared", [](Terrain*) {}, ClearGrey},
        {"layer 0 alone covers the level", [](Terrain* t) { t->SetLayerTexture(0, SolidTexture(255, 0, 0)); }, Red},
        {"layer 1 over it where its channel is 1",
         [](Terrain* t) {
             t->SetLayerTexture(0, SolidTexture(255, 0, 0));
             t->SetLayerTexture(1, SolidTexture(0, 255, 0));
             t->FillLayerAlpha(1, 1);
         },
         Green},
        {"layer 1 with its channel 0 leaves layer 0",
         [](Terrain* t) {
             t->SetLayerTexture(0, SolidTexture(255, 0, 0));
             t->SetLayerTexture(1, SolidTexture(0, 255, 0));
             t->FillAlphaMap(1, 1, 0, 1, 1);
         },
         Red},
        {"layer 1 at half blends half",
         [](Terrain* t) {
             t->SetLayerTexture(0, SolidTexture(255, 0, 0));
             t->SetLayerTexture(1, SolidTexture(0, 255, 0));
             t->FillLayerAlpha(1, 0.5f);
         },
         // The level's alpha takes the blend too: 0.5 * 0.5 + 1 * 0.5.
         Rgba{128, 128, 0, 191}},
        {"layer 3 without layer 0 blends over the cleared level",
         [](Terrain* t) {
             t->SetLayerTexture(3, SolidTexture(0, 255, 0));
             t->FillLayerAlpha(3, 1);
         },
         Green},
        {"a layer with a normal texture but no diffuse one is not drawn",
         [](Terrain* t) {
             t->SetLayerTexture(0, SolidTexture(255, 0, 0));
             t->SetLayerTexture(1, SolidTexture(0, 255, 0), 1);
             t->FillLayerAlpha(1, 1);
         },
         Red},
        {"a slope constraint that the level ground misses hides the layer",
         [](Terrain* t) {
             t->SetLayerTexture(0, SolidTexture(255, 0, 0));
             t->SetLayerTexture(1, SolidTexture(0, 255, 0));
             t->FillLayerAlpha(1, 1);
             t->SetLayerSlopeConstraints(1, 30, 90, 1);
         },
         Red},
    };
    for (const Case& test : cases)
    {
        for (int layer = 0; layer < Terrain::LayerCount; ++layer)
        {
            terrain->SetLayerTexture(layer, nullptr, 0);
            terrain->SetLayerTexture(layer, nullptr, 1);
            terrain->SetLayerSlopeConstraints(layer, 0, 90, 5);
        }
        test.setup(terrain);
        terrain->PrepareRender(camera);
        for (int level : {0, 3, 6}) EXPECT_TRUE(NearColor(test.colour, LevelCentre(cache, level))) << test.name << " " << level;
    }
    // The layer's normal goes to the second colour texture: the flat normal without a normal texture.
    Rgba normal = LevelCentre(cache, 6, Buffer::Color1);
    EXPECT_TRUE(NearColor(Rgba{127, 127, 255, 255}, normal));
}

TEST_F(TerrainClipmapTest, TheMaterialGetsTheHeightmapLevelsAndNormalMapInItsUnits)
{
    ASSERT_NE(nullptr, terrain);
    Material* material = terrain->GetMaterial(Terrain::TerrainMaterial);
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, material->GetShader(0));

    // Without a cache: the heightmap in 0, the normal map in 1, no level positions.
    terrain->PrepareRender(camera);
    EXPECT_EQ(terrain->GetHeightmap(), material->GetTexture(0));
    EXPECT_EQ(terrain->GetNormalMap(), material->GetTexture(1));

    // With anisotropy a sampler per level; without, the levels as the layers of one array texture in unit 1.
    float anisotropy = Texture::GetAnisotropy();
    for (auto [colortextures, levelanisotropy] : {std::pair{2, 2.0f}, std::pair{1, 2.0f}, std::pair{2, 1.0f}})
    {
        Texture::SetAnisotropy(levelanisotropy);
        TerrainCache* cache = GiveCache(colortextures);
        camera->SetPosition(20, 0, -7, true);
        terrain->PrepareRender(camera);
        EXPECT_EQ(terrain->GetHeightmap(), material->GetTexture(0));
        Texture* array = material->GetTexture(1);
        ASSERT_NE(nullptr, array);
        EXPECT_EQ(levelanisotropy > 1 ? 1 : Terrain::ClipmapLevels, array->CountLayers());
        for (int level = 0; level < Terrain::ClipmapLevels; ++level)
        {
            Texture* levelcolors = cache->GetBuffer(level)->GetColorTexture(0);
            if (levelanisotropy > 1)
            {
                EXPECT_EQ(levelcolors, material->GetTexture(1 + level)) << level;
            }
            else if (level > 0)
            {
                EXPECT_EQ(nullptr, material->GetTexture(1 + level)) << level;
            }
            EXPECT_EQ(colortextures == 2 ? cache->GetBuffer(level)->GetColorTexture(1) : nullptr,
                      material->GetTexture(9 + level))
                << level;
        }
        EXPECT_EQ(terrain->GetNormalMap(), material->GetTexture(8));
        // Every patch mesh draws with the lit camera's material.
        for (int level = 0; level < Terrain::LodCount; ++level)
            EXPECT_EQ(material, terrain->GetLodSurface(level)->material);

        // The uniforms as the program holds them.
        Shader* shader = material->GetShader(0);
        shader->Enable();
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        GLfloat value[2] = {-1, -1};
        glGetUniformfv(program, glGetUniformLocation(program, "terrainsize"), value);
        EXPECT_FLOAT_EQ(64, value[0]);
        glGetUniformfv(program, glGetUniformLocation(program, "texturerange[6]"), value);
        EXPECT_FLOAT_EQ(16, value[0]);
        // Level 6 (cells of 4): the camera at (20, -7) is on cell (5, -2) (-1.75 rounds to -2).
        glGetUniformfv(program, glGetUniformLocation(program, "renderposition[6]"), value);
        EXPECT_FLOAT_EQ(20, value[0]);
        EXPECT_FLOAT_EQ(-8, value[1]);
        glGetUniformfv(program, glGetUniformLocation(program, "renderposition[7]"), value);
        EXPECT_FLOAT_EQ(0, value[0]);
        EXPECT_FLOAT_EQ(0, value[1]);
        shader->Disable();
    }
    Texture::SetAnisotropy(anisotropy);

    // An unlit camera draws with the textured material.
    camera->SetLightingMode(0);
    terrain->PrepareRender(camera);
    for (int level = 0; level < Terrain::LodCount; ++level)
        EXPECT_EQ(terrain->GetMaterial(Terrain::TexturedMaterial), terrain->GetLodSurface(level)->material);
}

TEST_F(TerrainClipmapTest, TheLitMaterialGetsTheFirstSunsDirectionAndColour)
{
    ASSERT_NE(nullptr, terrain);
    // A stand-in for the lit shader that reads both uniforms, so that the program keeps them.
    shaders.folder.Write("Shaders/lit.shader",
                         WriteShaderFile({
                             {"@OpenGL4.Vertex",
                              "#version 400\nin vec3 vertex_position;\nvoid main()\n{\n    gl_Position = "
                              "vec4(vertex_position, 1.0);\n}"},
                             {"@OpenGL4.Fragment",
                              "#version 400\nuniform vec4 lightdirection;\nuniform vec4 lightcolor;\nout vec4 "
                              "fragData0;\nvoid main()\n{\n    fragData0 = lightdirection + lightcolor;\n}"},
                         }));
    Ref<Shader> lit = Ref<Shader>::Adopt(Shader::Load("Shaders/lit.shader"));
    ASSERT_NE(nullptr, lit);
    Material* material = terrain->GetMaterial(Terrain::TerrainMaterial);
    ASSERT_NE(nullptr, material);
    material->SetShader(lit);

    auto uniform = [&](const char* name) {
        lit->Enable();
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        GLfloat value[4] = {-1, -1, -1, -1};
        glGetUniformfv(program, glGetUniformLocation(program, name), value);
        lit->Disable();
        return Vec4(value[0], value[1], value[2], value[3]);
    };
    // Without a sun: straight along +z, w 0 for "no light".
    terrain->PrepareRender(camera);
    EXPECT_EQ(Vec4(0, 0, 1, 0), uniform("lightdirection"));

    // The sun's own z axis, w 1, and its colour.
    DirectionalLight* sun = DirectionalLight::Create();
    ASSERT_NE(nullptr, sun);
    sun->AlignToVector(1, -1, 0);
    sun->SetColor(0.5f, 0.25f, 1.0f, 1.0f);
    terrain->PrepareRender(camera);
    Vec4 direction = uniform("lightdirection");
    EXPECT_NEAR(0.7071f, direction.x, 0.001f);
    EXPECT_NEAR(-0.7071f, direction.y, 0.001f);
    EXPECT_NEAR(0, direction.z, 0.001f);
    EXPECT_FLOAT_EQ(1, direction.w);
    EXPECT_EQ(Vec4(0.5f, 0.25f, 1.0f, 1.0f), uniform("lightcolor"));
    sun->Release();
}

TEST_F(TerrainClipmapTest, TheNormalMapFollowsTheHeightsAndTheFlatNormalTexturePointsUp)
{
    ASSERT_NE(nullptr, terrain);
    terrain->SetScale(1, 32, 1);
    // A ramp along x: heights rise by 1 / 64 per sample, a slope of 0.5 in world units.
    for (int z = 0; z < 64; ++z)
        for (int x = 0; x < 64; ++x) terrain->SetHeight(x, z, x / 64.0f);
    terrain->PrepareRender(camera);
    EXPECT_FALSE(terrain->normalsdirty);

    Texture* normalmap = terrain->GetNormalMap();
    ASSERT_NE(nullptr, normalmap);
    std::vector<unsigned char> texels(64 * 64 * 4);
    normalmap->GetPixels(reinterpret_cast<char*>(texels.data()));
    // The ramp's own normal: (-0.5, 1, 0) made unit.
    const Vec3 expected = Vec3(-0.5f, 1, 0).Normalize();
    for (int x : {10, 30})  // inside the ramp, away from the clamped edges
    {
        Rgba texel = PixelAt(texels, 64, x, 20);
        EXPECT_NEAR(expected.x, texel.r / 127.5f - 1, 0.02f) << x;
        EXPECT_NEAR(expected.y, texel.g / 127.5f - 1, 0.02f) << x;
        EXPECT_NEAR(expected.z, texel.b / 127.5f - 1, 0.02f) << x;
    }

    Texture* flat = terrain->GetFlatNormalTexture();
    ASSERT_NE(nullptr, flat);
    EXPECT_EQ(64, flat->GetWidth());
    std::vector<unsigned char> up(64 * 64 * 4);
    flat->GetPixels(reinterpret_cast<char*>(up.data()));
    EXPECT_TRUE(AllPixels(up, Rgba{127, 127, 255, 255}));
}

TEST_F(TerrainClipmapTest, ClipmapShaderVariantsAreCompiledOncePerSetOfLayerTextures)
{
    ASSERT_NE(nullptr, terrain);
    Shader* plain = terrain->GetClipmapShader(false, false, false, false, false, false, false, false, false, false,
                                              false, false);
    Shader* diffuse = terrain->GetClipmapShader(true, false, false, false, false, false, false, false, false, false,
                                                false, false);
    Shader* displaced = terrain->GetClipmapShader(true, false, false, false, false, false, false, false, false, false,
                                                  false, true);
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, diffuse);
    ASSERT_NE(nullptr, displaced);
    EXPECT_NE(plain, diffuse);
    EXPECT_NE(diffuse, displaced);
    EXPECT_EQ(diffuse, terrain->GetClipmapShader(true, false, false, false, false, false, false, false, false, false,
                                                 false, false));
    EXPECT_EQ("#define TERRAIN_LAYER_DIFFUSE0\n#define TERRAIN_LAYER_DISPLACEMENT3\n", displaced->defines);
    EXPECT_EQ("", plain->defines);
    EXPECT_NE(nullptr, diffuse->GetUniform("layermask"));
}

TEST_F(TerrainClipmapTest, TheCameraKeepsACacheWhileItShowsTheTerrain)
{
    ASSERT_NE(nullptr, terrain);
    terrain->SetLayerTexture(0, SolidTexture(255, 0, 0));
    window.context->Enable();
    ASSERT_TRUE(Terrain::UpdateCameraCache(camera));
    auto* cache = static_cast<TerrainCache*>(camera->terraincache.get());
    ASSERT_NE(nullptr, cache);
    // Mesa's software rasteriser paints on the processor: the small cache.
    EXPECT_EQ(1024, cache->GetSize());
    EXPECT_EQ(Terrain::ClipmapLevels, cache->CountLevels());
    EXPECT_EQ(2, cache->GetBuffer(0)->CountColorTextures());
    EXPECT_EQ(1024, cache->GetBuffer(6)->GetWidth());
    EXPECT_FALSE(cache->dirty[0]);
    // Kept from render to render.
    ASSERT_TRUE(Terrain::UpdateCameraCache(camera));
    EXPECT_EQ(cache, camera->terraincache.get());

    // A camera with its detail mode off keeps none.
    camera->detailmode = 0;
    EXPECT_FALSE(Terrain::UpdateCameraCache(camera));
    EXPECT_EQ(nullptr, camera->terraincache);
    camera->detailmode = 1;

    // The terrain's end deletes the cameras' caches.
    GiveCache();
    terrain->Release();
    terrain = nullptr;
    EXPECT_EQ(nullptr, camera->terraincache);
    EXPECT_FALSE(Terrain::UpdateCameraCache(camera));
}

TEST_F(TerrainClipmapTest, ALitTexturedRidgeShowsItsLayerColourBrightOnTheSunnySlopeUnderTheClearSky)
{
    ASSERT_NE(nullptr, terrain);
    const int width = 160;
    const int height = 120;
    WindowContext screen(width, height);
    // A ridge along z: the half at x < 0 rises towards +x (its slope faces -x), the other falls.
    terrain->SetScale(1, 16, 1);
    for (int z = 0; z < 64; ++z)
        for (int x = 0; x < 64; ++x) terrain->SetHeight(x, z, 1.0f - std::abs(x - 32) / 32.0f, false);
    terrain->SetLayerTexture(0, SolidTexture(230, 150, 60));
    world->SetAmbientLight(0.2f);
    // Light going towards +x and down: it meets the slope facing -x, and grazes the other.
    DirectionalLight* sun = DirectionalLight::Create();
    sun->AlignToVector(1, -0.5f, 0);
    // Above the near edge, looking along +z and down over the ridge to the sky beyond.
    camera->SetPosition(0, 30, -50);
    camera->AlignToVector(0, -0.45f, 1);
    camera->SetRange(0.1f, 500);
    camera->SetClearColor(0, 0, 1, 1);
    // A small cache: llvmpipe paints every texel of every level.
    GiveCache(256);

    screen.context->Enable();
    world->Render();
    std::vector<unsigned char> pixels = ReadColor(screen.context);
    Rgba sunny = PixelAt(pixels, width, width / 2 - 25, height * 2 / 3);
    Rgba shaded = PixelAt(pixels, width, width / 2 + 25, height * 2 / 3);
    Rgba sky = PixelAt(pixels, width, width / 2, 2);
    EXPECT_TRUE(NearColor(Rgba{0, 0, 255, 255}, sky));
    // The layer's colour, orange: red over green over blue on both slopes, the turned-away one in the ambient
    // light alone (0.2 of the texture: about 46, 30, 12).
    EXPECT_GT(sunny.r, 150);
    EXPECT_GT(sunny.r, sunny.g + 40) << sunny.r << " " << sunny.g << " " << sunny.b;
    EXPECT_GT(sunny.g, sunny.b + 40) << sunny.r << " " << sunny.g << " " << sunny.b;
    EXPECT_NEAR(46, shaded.r, LitTolerance);
    EXPECT_NEAR(30, shaded.g, LitTolerance);
    EXPECT_NEAR(12, shaded.b, LitTolerance);
    EXPECT_GT(sunny.r, shaded.r + 40) << sunny.r << " vs " << shaded.r;
    EXPECT_GT(sunny.g, shaded.g + 25) << sunny.g << " vs " << shaded.g;
    sun->Release();
}
