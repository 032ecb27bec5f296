// Editing a 1024 x 1024 terrain one sample at a time. With update, the engine
// writes the sample, uploads its texel to the heightmap, renders the normals
// around it and their mipmaps, and recomputes the boxes of the patches that
// hold it; the bare side does the sample, texel and box work with a plain
// array, one glTexSubImage2D into an R16 texture of the same size and a
// min/max scan of the same 65 x 65 samples per patch. Without update, the
// engine only writes the sample and sets flags; its baseline is the plain
// array write. Both sides finish the GL work of each edit (glFinish).
//
// Clipmaps: a camera's seven levels of 1024 x 1024 (the cache size on
// llvmpipe) with two layers, painted by Terrain::PrepareRender when the camera
// crosses one cell of level 6 (that level alone repaints) and after an
// invalidation (all seven). The bare side paints what the picture needs, the
// same texels with the same reads: per level, into a frame buffer of two
// RGBA8 textures, one full-target quad per layer. The first layer reads its
// diffuse and normal textures; the second reads the ground's height (R16)
// and normal map (mipmapped RGBA8) and its channel of the alpha map (RGBA8,
// all of the terrain's size), weighs that alpha by its slope and height
// bands, reads its diffuse and normal textures and is blended over the first
// (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA). The layer textures are of the
// engine's scene's sizes (4 x 4 diffuse, 64 x 64 mipmapped flat normal),
// repeated over each level as often as the engine repeats them; then the
// mipmaps of both textures are rebuilt. The engine's copy of a painted
// level into its array of levels is the engine's own cost. Run under a
// display (xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_terrain).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/System.h"
#include "entities/Camera.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/GraphicsTestSupport.h"
#include "scene/World.h"
#include "support/BareProgram.h"
#include "support/TestSupport.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainCache.h"

namespace {
constexpr int TerrainSize = 1024;
constexpr int PatchSize = 64;
// Edits walk the terrain in steps that land on patch edges as often as real brushes do.
constexpr int StrideX = 37;
constexpr int StrideZ = 53;

struct Edit
{
    int x = 0;
    int z = 0;
    float height = 0;
    void Next()
    {
        x = (x + StrideX) % TerrainSize;
        z = (z + StrideZ) % TerrainSize;
        height = height > 0.9f ? 0 : height + 0.01f;
    }
};

// A working folder whose Shaders link to the engine's own, so that the terrain's shaders load.
class ShaderFolder
{
public:
    ShaderFolder()
    {
        std::filesystem::create_directory_symlink(std::string(ORVANTESK_SOURCE_DIR) + "/assets/Shaders",
                                                  folder / "Shaders");
        working = std::make_unique<ScopedWorkingFolder>(folder.Path());
    }

private:
    TempDir folder;
    std::unique_ptr<ScopedWorkingFolder> working;
};

class TerrainWorld
{
public:
    TerrainWorld()
    {
        System::SetPrintEnabled(false);
        GraphicsDriver::GetCurrent();
        System::SetPrintEnabled(true);
        world = World::Create();
        terrain = Terrain::Create(TerrainSize);
    }
    ~TerrainWorld()
    {
        world->Release();
        World::SetCurrent(nullptr);
    }
    ShaderFolder shaders;
    World* world;
    Terrain* terrain;
};

void EngineSetHeightWithUpdate(benchmark::State& state)
{
    TerrainWorld scene;
    Edit edit;
    for (auto _ : state)
    {
        scene.terrain->SetHeight(edit.x, edit.z, edit.height, true);
        glFinish();
        edit.Next();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EngineSetHeightWithUpdate)->MinTime(2.0)->UseRealTime();

// The box of one patch over its 65 x 65 samples, as plain code would scan it.
void ScanPatch(const std::vector<unsigned short>& samples, int px, int pz, float* box)
{
    int x1 = std::min(px * PatchSize + PatchSize, TerrainSize - 1);
    int z1 = std::min(pz * PatchSize + PatchSize, TerrainSize - 1);
    unsigned short low = 65535, high = 0;
    for (int x = px * PatchSize; x <= x1; ++x)
        for (int z = pz * PatchSize; z <= z1; ++z)
        {
            unsigned short v = samples[static_cast<size_t>(z) * TerrainSize + x];
            low = std::min(low, v);
            high = std::max(high, v);
        }
    box[0] = low / 65535.0f;
    box[1] = high / 65535.0f;
}

void BareSetHeightWithUpdate(benchmark::State& state)
{
    TerrainWorld scene;  // the same context and the same live objects around
    std::vector<unsigned short> samples(static_cast<size_t>(TerrainSize) * TerrainSize, 0);
    std::vector<float> boxes(static_cast<size_t>(TerrainSize / PatchSize) * (TerrainSize / PatchSize) * 2);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R16, TerrainSize, TerrainSize, 0, GL_RED, GL_UNSIGNED_SHORT, samples.data());
    Edit edit;
    for (auto _ : state)
    {
        unsigned short value = static_cast<unsigned short>(edit.height * 65535 + 0.5f);
        samples[static_cast<size_t>(edit.z) * TerrainSize + edit.x] = value;
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, edit.x, edit.z, 1, 1, GL_RED, GL_UNSIGNED_SHORT, &value);
        int px = edit.x / PatchSize, pz = edit.z / PatchSize;
        bool edgex = px > 0 && edit.x % PatchSize == 0, edgez = pz > 0 && edit.z % PatchSize == 0;
        for (int x = edgex ? px - 1 : px; x <= px; ++x)
            for (int z = edgez ? pz - 1 : pz; z <= pz; ++z)
                ScanPatch(samples, x, z, &boxes[static_cast<size_t>(x * (TerrainSize / PatchSize) + z) * 2]);
        glFinish();
        benchmark::DoNotOptimize(boxes.data());
        edit.Next();
    }
    glDeleteTextures(1, &name);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BareSetHeightWithUpdate)->MinTime(2.0)->UseRealTime();

const char* const NormalVertex = R"(#version 400
in vec3 vertex_position;
void main()
{
    gl_Position = vec4(vertex_position.xy, 0.0, 1.0);
})";
const char* const NormalFragment = R"(#version 400
uniform sampler2D heights;
out vec4 normal;
float Height(ivec2 cell)
{
    return texelFetch(heights, clamp(cell, ivec2(0), textureSize(heights, 0) - 1), 0).r;
}
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 n = vec3(Height(p - ivec2(1, 0)) - Height(p + ivec2(1, 0)), 1.0,
                  Height(p - ivec2(0, 1)) - Height(p + ivec2(0, 1)));
    normal = vec4(normalize(n) * 0.5 + 0.5, 1.0);
})";

// The least that rendering normals on the adapter adds to an edit: the bare
// edit, then one draw of a normal shader over the 5 x 5 texels around the
// sample (scissored) into a 1024 x 1024 RGBA8 frame buffer, and the read back
// of those texels that averaging the mipmaps needs. The software renderer
// hands every draw to all its threads and waits for them: this is its floor.
void BareSetHeightWithNormalDraw(benchmark::State& state)
{
    TerrainWorld scene;
    std::vector<unsigned short> samples(static_cast<size_t>(TerrainSize) * TerrainSize, 0);
    std::vector<float> boxes(static_cast<size_t>(TerrainSize / PatchSize) * (TerrainSize / PatchSize) * 2);
    GLint enginearray = 0, engineprogram = 0, engineframebuffer = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &enginearray);
    glGetIntegerv(GL_CURRENT_PROGRAM, &engineprogram);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &engineframebuffer);
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R16, TerrainSize, TerrainSize, 0, GL_RED, GL_UNSIGNED_SHORT, samples.data());
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TerrainSize, TerrainSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
    GLuint program = CreateBareProgram(NormalVertex, NormalFragment);
    glBindAttribLocation(program, 0, "vertex_position");
    glLinkProgram(program);
    const float corners[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glUseProgram(program);
    glViewport(0, 0, TerrainSize, TerrainSize);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    unsigned char block[4 * 4 * 4];
    Edit edit;
    for (auto _ : state)
    {
        unsigned short value = static_cast<unsigned short>(edit.height * 65535 + 0.5f);
        samples[static_cast<size_t>(edit.z) * TerrainSize + edit.x] = value;
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, edit.x, edit.z, 1, 1, GL_RED, GL_UNSIGNED_SHORT, &value);
        int px = edit.x / PatchSize, pz = edit.z / PatchSize;
        bool edgex = px > 0 && edit.x % PatchSize == 0, edgez = pz > 0 && edit.z % PatchSize == 0;
        for (int x = edgex ? px - 1 : px; x <= px; ++x)
            for (int z = edgez ? pz - 1 : pz; z <= pz; ++z)
                ScanPatch(samples, x, z, &boxes[static_cast<size_t>(x * (TerrainSize / PatchSize) + z) * 2]);
        glEnable(GL_SCISSOR_TEST);
        glScissor(edit.x - 2, edit.z - 2, 5, 5);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisable(GL_SCISSOR_TEST);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(edit.x & ~1, edit.z & ~1, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, block);
        glFinish();
        benchmark::DoNotOptimize(boxes.data());
        benchmark::DoNotOptimize(block);
        edit.Next();
    }
    glBindVertexArray(static_cast<GLuint>(enginearray));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(engineframebuffer));
    glUseProgram(static_cast<GLuint>(engineprogram));
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(2, textures);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BareSetHeightWithNormalDraw)->MinTime(2.0)->UseRealTime();

void EngineSetHeightDeferred(benchmark::State& state)
{
    TerrainWorld scene;
    Edit edit;
    for (auto _ : state)
    {
        scene.terrain->SetHeight(edit.x, edit.z, edit.height, false);
        edit.Next();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EngineSetHeightDeferred)->MinTime(1.0);

void BareArrayWrite(benchmark::State& state)
{
    std::vector<unsigned short> samples(static_cast<size_t>(TerrainSize) * TerrainSize, 0);
    Edit edit;
    for (auto _ : state)
    {
        samples[static_cast<size_t>(edit.z) * TerrainSize + edit.x] =
            static_cast<unsigned short>(std::clamp(edit.height, 0.0f, 1.0f) * 65535 + 0.5f);
        benchmark::DoNotOptimize(samples.data());
        edit.Next();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BareArrayWrite)->MinTime(1.0);

constexpr int ClipmapSize = 1024;
constexpr int ClipmapLayers = 2;
constexpr int FinestLevel = Terrain::ClipmapLevels - 1;
// The camera steps between these two x: level 6 (cells of 4) changes cell, level 5 (cells of 8) does not.
constexpr float CellStart = 0;
constexpr float CellCrossed = 2.5f;

// A 256-sample terrain with two layers and a camera holding the cache of llvmpipe's size.
class ClipmapScene
{
public:
    ClipmapScene() : terrainsize(256)
    {
        System::SetPrintEnabled(false);
        GraphicsDriver::GetCurrent();
        world = World::Create();
        terrain = Terrain::Create(terrainsize);
        camera = Camera::Create();
        System::SetPrintEnabled(true);
        terrain->SetLayerTexture(0, SolidTexture(255, 0, 0));
        terrain->SetLayerTexture(1, SolidTexture(0, 255, 0));
        terrain->FillLayerAlpha(1, 0.5f);
        camera->terraincache = std::make_unique<TerrainCache>(ClipmapSize, Terrain::ClipmapLevels, 2);
        terrain->PrepareRender(camera);
        glFinish();
    }
    ~ClipmapScene()
    {
        camera->Release();
        world->Release();
        World::SetCurrent(nullptr);
    }
    ShaderFolder shaders;
    int terrainsize;
    World* world;
    Terrain* terrain;
    Camera* camera;
};

void EngineClipmapCrossCell(benchmark::State& state)
{
    ClipmapScene scene;
    bool crossed = false;
    for (auto _ : state)
    {
        crossed = !crossed;
        scene.camera->SetPosition(crossed ? CellCrossed : CellStart, 0, 0, true);
        scene.terrain->PrepareRender(scene.camera);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EngineClipmapCrossCell)->MinTime(2.0)->UseRealTime()->MeasureProcessCPUTime();

void EngineClipmapFullRepaint(benchmark::State& state)
{
    ClipmapScene scene;
    for (auto _ : state)
    {
        scene.terrain->InvalidateClipmaps();
        scene.terrain->PrepareRender(scene.camera);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EngineClipmapFullRepaint)->MinTime(2.0)->UseRealTime()->MeasureProcessCPUTime();

const char* const BareVertex = R"(#version 400
in vec3 vertex_position;
in vec2 vertex_texcoords0;
out vec2 coords;
out vec2 levelcoords;
uniform vec2 size;
uniform vec2 repeats;
void main()
{
    gl_Position = vec4(vertex_position.xy / size * 2.0 - 1.0, 0.0, 1.0);
    coords = vertex_texcoords0 * repeats;
    levelcoords = vertex_texcoords0;
})";
const char* const BareFragment = R"(#version 400
uniform sampler2D heights;
uniform sampler2D groundnormals;
uniform sampler2D alphamap;
uniform sampler2D diffuse;
uniform sampler2D normals;
uniform bool blended;
uniform float levelshare;
uniform vec4 mask;
uniform vec3 slopeband;
uniform vec3 heightband;
in vec2 coords;
in vec2 levelcoords;
out vec4 colour;
out vec4 normal;
float Band(float value, vec3 band)
{
    float fade = max(band.z, 1.0e-4);
    return smoothstep(band.x - fade, band.x, value) * (1.0 - smoothstep(band.y, band.y + fade, value));
}
void main()
{
    float alpha = 1.0;
    if (blended)
    {
        vec2 ground = (levelcoords - 0.5) * levelshare + 0.5 + 0.5 / float(textureSize(heights, 0).x);
        float height = texture(heights, ground).r;
        vec3 up = normalize(texture(groundnormals, ground).xyz * 2.0 - 1.0);
        float slope = degrees(acos(clamp(up.y, -1.0, 1.0)));
        alpha = dot(texture(alphamap, ground), mask) * Band(slope, slopeband) * Band(height, heightband);
    }
    colour = vec4(texture(diffuse, coords).rgb, alpha);
    normal = vec4(texture(normals, coords).rgb, alpha);
})";

// A texture of side x side texels of one RGBA colour (or one 16-bit value), smooth, with or without mipmaps.
GLuint BareTexture(int side, const unsigned char rgba[4], bool mipmapped, bool sixteenbits = false)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (sixteenbits)
    {
        std::vector<unsigned short> texels(static_cast<size_t>(side) * side, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R16, side, side, 0, GL_RED, GL_UNSIGNED_SHORT, texels.data());
    }
    else
    {
        std::vector<unsigned char> texels(static_cast<size_t>(side) * side * 4);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = rgba[i % 4];
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
    return name;
}

// The bare side: frame buffers of two RGBA8 textures per level, one program, one quad, the textures the layers read.
class BareClipmaps
{
public:
    // The textures, by the unit they are read from.
    enum Unit
    {
        Heights,
        GroundNormals,
        AlphaMap,
        Diffuse0,
        Diffuse1,
        LayerNormal,
        Units
    };

    explicit BareClipmaps(int terrainsize) : terrainsize(terrainsize)
    {
        GLint enginearray = 0, engineframebuffer = 0, engineprogram = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &enginearray);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &engineframebuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &engineprogram);
        program = CreateBareProgram(BareVertex, BareFragment);
        glBindAttribLocation(program, 0, "vertex_position");
        glBindAttribLocation(program, 2, "vertex_texcoords0");
        glBindFragDataLocation(program, 0, "colour");
        glBindFragDataLocation(program, 1, "normal");
        glLinkProgram(program);
        glUseProgram(program);
        const char* const samplers[] = {"heights", "groundnormals", "alphamap", "diffuse", "diffuse", "normals"};
        for (int unit : {Heights, GroundNormals, AlphaMap, Diffuse0, LayerNormal})
            glUniform1i(glGetUniformLocation(program, samplers[unit]), unit == Diffuse0 ? Diffuse1 : unit);
        glUseProgram(static_cast<GLuint>(engineprogram));

        const float corners[] = {0, 0, 0, 0, 0, ClipmapSize, 0, 0, 1, 0, ClipmapSize, ClipmapSize, 0, 1, 1,
                                 0, ClipmapSize, 0, 0, 1};
        const unsigned short indices[] = {0, 1, 2, 0, 2, 3};
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(2);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        glBindVertexArray(static_cast<GLuint>(enginearray));

        // As the engine's scene has them: flat ground, the second layer's channel at one half, red and green layers.
        const unsigned char flat[4] = {127, 255, 127, 255};
        const unsigned char half[4] = {0, 128, 0, 0};
        const unsigned char red[4] = {255, 0, 0, 255};
        const unsigned char green[4] = {0, 255, 0, 255};
        const unsigned char facing[4] = {127, 127, 255, 255};
        textures[Heights] = BareTexture(terrainsize, flat, false, true);
        textures[GroundNormals] = BareTexture(terrainsize, flat, true);
        textures[AlphaMap] = BareTexture(terrainsize, half, false);
        textures[Diffuse0] = BareTexture(4, red, false);
        textures[Diffuse1] = BareTexture(4, green, false);
        textures[LayerNormal] = BareTexture(64, facing, true);
        for (int unit : {Heights, GroundNormals, AlphaMap})
        {
            glBindTexture(GL_TEXTURE_2D, textures[unit]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }

        glGenFramebuffers(Terrain::ClipmapLevels, framebuffers);
        glGenTextures(Terrain::ClipmapLevels * 2, targets);
        for (int level = 0; level < Terrain::ClipmapLevels; ++level)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[level]);
            for (int index = 0; index < 2; ++index)
            {
                glBindTexture(GL_TEXTURE_2D, targets[level * 2 + index]);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ClipmapSize, ClipmapSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D,
                                       targets[level * 2 + index], 0);
            }
            const GLenum outputs[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
            glDrawBuffers(2, outputs);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(engineframebuffer));
    }
    ~BareClipmaps()
    {
        // The engine's driver enables its own shaders again from a clean state.
        GraphicsDriver::GetCurrent()->SetShader(nullptr);
        glDeleteFramebuffers(Terrain::ClipmapLevels, framebuffers);
        glDeleteTextures(Terrain::ClipmapLevels * 2, targets);
        glDeleteTextures(Units, textures);
        glDeleteBuffers(2, buffers);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }

    void Paint(int level)
    {
        // The engine keeps its own vertex array, program, frame buffer and textures bound: they come back at the end.
        GLint enginearray = 0, engineprogram = 0, engineframebuffer = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &enginearray);
        glGetIntegerv(GL_CURRENT_PROGRAM, &engineprogram);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &engineframebuffer);
        GLint enginetextures[Units] = {};
        for (int unit = 0; unit < Units; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &enginetextures[unit]);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[level]);
        glViewport(0, 0, ClipmapSize, ClipmapSize);
        // A full-target quad is never culled, whichever winding the engine left as the front.
        GLboolean culled = glIsEnabled(GL_CULL_FACE);
        glDisable(GL_CULL_FACE);
        glUseProgram(program);
        // The level's side in world units (one unit per sample): the terrain for level 0, then 512 halving to 16.
        float range = level == 0 ? static_cast<float>(terrainsize) : static_cast<float>(1024 >> level);
        // The engine's default layer scale of 2 units a repeat.
        float repeats = range / 2;
        glUniform2f(glGetUniformLocation(program, "size"), ClipmapSize, ClipmapSize);
        glUniform2f(glGetUniformLocation(program, "repeats"), repeats, repeats);
        glUniform1f(glGetUniformLocation(program, "levelshare"), range / static_cast<float>(terrainsize));
        glUniform4f(glGetUniformLocation(program, "mask"), 0, 1, 0, 0);
        glUniform3f(glGetUniformLocation(program, "slopeband"), 0, 90, 5);
        glUniform3f(glGetUniformLocation(program, "heightband"), 0, 10000, 5);
        for (int unit : {Heights, GroundNormals, AlphaMap, LayerNormal})
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, textures[unit]);
        }
        glBindVertexArray(vao);
        for (int n = 0; n < ClipmapLayers; ++n)
        {
            glActiveTexture(GL_TEXTURE0 + Diffuse1);
            glBindTexture(GL_TEXTURE_2D, textures[n == 0 ? Diffuse0 : Diffuse1]);
            glUniform1i(glGetUniformLocation(program, "blended"), n > 0 ? 1 : 0);
            if (n > 0)
            {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
            glDisable(GL_BLEND);
        }
        glBindVertexArray(static_cast<GLuint>(enginearray));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(engineframebuffer));
        glActiveTexture(GL_TEXTURE0);
        for (int index = 0; index < 2; ++index)
        {
            glBindTexture(GL_TEXTURE_2D, targets[level * 2 + index]);
            glGenerateMipmap(GL_TEXTURE_2D);
        }
        glUseProgram(static_cast<GLuint>(engineprogram));
        if (culled) glEnable(GL_CULL_FACE);
        for (int unit = 0; unit < Units; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(enginetextures[unit]));
        }
        glActiveTexture(GL_TEXTURE0);
    }

    // Level 0 of one of a level's two textures, RGBA rows from the bottom.
    std::vector<unsigned char> Read(int level, int index)
    {
        std::vector<unsigned char> texels(static_cast<size_t>(ClipmapSize) * ClipmapSize * 4);
        GLint engineframebuffer = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &engineframebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[level]);
        glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, ClipmapSize, ClipmapSize, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(engineframebuffer));
        return texels;
    }

private:
    int terrainsize;
    GLuint program = 0;
    GLuint vao = 0;
    GLuint buffers[2] = {};
    GLuint textures[Units] = {};
    GLuint framebuffers[Terrain::ClipmapLevels] = {};
    GLuint targets[Terrain::ClipmapLevels * 2] = {};
};

// Whether the bare side paints the level as the engine does: both textures, every texel within one level.
bool PaintsAsTheEngine(ClipmapScene& scene, BareClipmaps& bare, int level)
{
    bare.Paint(level);
    auto* cache = static_cast<TerrainCache*>(scene.camera->terraincache.get());
    for (int index = 0; index < 2; ++index)
    {
        std::vector<unsigned char> engine = ReadColor(cache->GetBuffer(level), index == 0 ? Buffer::Color0 : Buffer::Color1);
        std::vector<unsigned char> plain = bare.Read(level, index);
        if (engine.size() != plain.size()) return false;
        for (size_t i = 0; i < engine.size(); ++i)
            if (std::abs(engine[i] - plain[i]) > 1) return false;
    }
    return true;
}

void BareClipmapOneLevel(benchmark::State& state)
{
    ClipmapScene scene;  // the same context and live objects
    BareClipmaps bare(scene.terrainsize);
    if (!PaintsAsTheEngine(scene, bare, FinestLevel)) state.SkipWithError("the bare side paints another picture");
    for (auto _ : state)
    {
        bare.Paint(FinestLevel);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BareClipmapOneLevel)->MinTime(2.0)->UseRealTime()->MeasureProcessCPUTime();

void BareClipmapSevenLevels(benchmark::State& state)
{
    ClipmapScene scene;
    BareClipmaps bare(scene.terrainsize);
    for (int level = 0; level < Terrain::ClipmapLevels; ++level)
        if (!PaintsAsTheEngine(scene, bare, level)) state.SkipWithError("the bare side paints another picture");
    for (auto _ : state)
    {
        for (int level = 0; level < Terrain::ClipmapLevels; ++level) bare.Paint(level);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BareClipmapSevenLevels)->MinTime(2.0)->UseRealTime()->MeasureProcessCPUTime();
}
