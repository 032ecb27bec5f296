// Editing a 1024 x 1024 terrain one sample at a time. With update, the engine
// writes the sample, uploads its texel to the heightmap and recomputes the
// boxes of the patches that hold it; the bare side does the same work with a
// plain array, one glTexSubImage2D into an R16 texture of the same size and a
// min/max scan of the same 65 x 65 samples per patch. Without update, the
// engine only writes the sample and sets flags; its baseline is the plain
// array write. Both sides finish the GL work of each edit (glFinish). Run
// under a display (xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_terrain).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "core/System.h"
#include "graphics/GraphicsDriver.h"
#include "scene/World.h"
#include "terrain/Terrain.h"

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
}
