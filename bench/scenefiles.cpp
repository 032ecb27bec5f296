// Loading a scene file of 10,000 entity records (pivots, and pivots with a
// box shape, every tenth with a script and a property value) into a fresh
// world, against FileSystem::ReadFile of the same bytes with one read of all
// of them: the reader's cost per entity over the bare file read.
// Counters: "per_entity" is the time per entity record.
#include <benchmark/benchmark.h>

#include "core/Stream.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "fixtures/SceneWriter.h"
#include "scene/World.h"
#include "scenefiles/Map.h"
#include "scripting/Interpreter.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"
#include "support/TestSupport.h"

namespace {
constexpr int Records = 10000;
constexpr int ScriptEvery = 10;
constexpr int BoxEvery = 2;

// The scene file and the script class in a working folder of their own, with
// the CPU graphics driver (no GL context) and the program's physics driver.
class SceneFolder
{
public:
    SceneFolder() : folder(TempDir::LowerCase)
    {
        WriteErrorScript(folder);
        folder.Write("scripts/mover.lua", "Script.speed = 0 --float\n");
        SceneFile::Scene scene;
        for (int id = 1; id <= Records; ++id)
        {
            SceneFile::Record record = SceneFile::PivotRecord(id, "entity");
            record.position[0] = static_cast<float>(id % 100);
            record.position[2] = static_cast<float>(id / 100);
            if (id % BoxEvery == 0) record.shapetype = 1;
            if (id % ScriptEvery == 0)
                record.scripts = {SceneFile::Script{"scripts/mover.lua", {SceneFile::Property{"speed", 0, "2.5", 0}}}};
            scene.entities.push_back(record);
        }
        folder.Write("maps/big.scn", SceneFile::Write(scene));
        working = std::make_unique<ScopedWorkingFolder>(folder.Path());
        System::SetPrintEnabled(false);
        Interpreter::Reset();
        world = World::Create();
    }
    ~SceneFolder()
    {
        world->Release();
        World::SetCurrent(nullptr);
        System::SetPrintEnabled(true);
    }

    TempDir folder;
    ScopedCurrent<CpuGraphicsDriver> graphics;
    std::unique_ptr<ScopedWorkingFolder> working;
    World* world = nullptr;
};

SceneFolder& Folder()
{
    static SceneFolder folder;
    return folder;
}

void PerEntity(benchmark::State& state)
{
    state.counters["per_entity"] = benchmark::Counter(Records, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

void BM_MapLoad(benchmark::State& state)
{
    SceneFolder& folder = Folder();
    for (auto _ : state)
    {
        bool loaded = Map::Load("maps/big.scn", Map::LoadScripts | Asset::LoadQuiet);
        benchmark::DoNotOptimize(loaded);
        state.PauseTiming();
        if (!loaded || folder.world->CountEntities() != Records) state.SkipWithError("the scene did not load");
        folder.world->Clear(true);
        state.ResumeTiming();
    }
    PerEntity(state);
}
BENCHMARK(BM_MapLoad)->Unit(benchmark::kMillisecond);

void BM_ReadFileBaseline(benchmark::State& state)
{
    Folder();
    for (auto _ : state)
    {
        Stream* stream = FileSystem::ReadFile("maps/big.scn");
        std::string bytes = stream->ReadAll();
        benchmark::DoNotOptimize(bytes.data());
        stream->Release();
    }
    PerEntity(state);
}
BENCHMARK(BM_ReadFileBaseline)->Unit(benchmark::kMillisecond);
}
