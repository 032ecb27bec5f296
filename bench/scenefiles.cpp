// Loading a scene file of 10,000 entity records (pivots, and pivots with a
// box shape, every tenth with a script and a property value) into a fresh
// world, against two baselines in the same run:
// - BM_MakeEntitiesBaseline makes the same 10,000 entities from C++ through
//   the engine's own API into the same world with the same drivers: each a
//   pivot placed by the record's matrix, with the record's shadow mode,
//   colours, intensities, collision type, swept collision, character angle,
//   physics mode, navigation and occlusion modes and its "name" key value;
//   every second one then given its box shape; every tenth the script
//   attached without "Start" and its property value set on the component;
//   then "Start" called on each, as the loader does. Each setting is given
//   once, in the cheapest order (the loader gives some twice, and places a
//   shaped entity at the identity and back to build its shape). What the load costs beyond it is the
//   reader's own: the file, parsing, its tables and per-record steps.
// - BM_ReadFileBaseline is FileSystem::ReadFile of the same bytes with one
//   read of all of them: the bare file read.
// Counters: "per_entity" is the time per entity record.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Ref.h"
#include "core/Stream.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "fixtures/SceneWriter.h"
#include "math/Mat4.h"
#include "math/Vec4.h"
#include "physics/Shape.h"
#include "scene/Pivot.h"
#include "scene/World.h"
#include "scenefiles/Map.h"
#include "scripting/Component.h"
#include "scripting/Interpreter.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"
#include "support/TestSupport.h"

namespace {
constexpr int Records = 10000;
constexpr int ScriptEvery = 10;
constexpr int BoxEvery = 2;
const char ScriptPath[] = "scripts/mover.lua";
const char EntityName[] = "entity";
const float Speed = 2.5f;

// Where the entity of an id stands.
Vec4 Place(int id)
{
    return Vec4(static_cast<float>(id % 100), 0, static_cast<float>(id / 100), 1);
}

// The scene file and the script class in a working folder of their own, with
// the CPU graphics driver (no GL context) and the program's physics driver.
class SceneFolder
{
public:
    SceneFolder() : folder(TempDir::LowerCase)
    {
        WriteErrorScript(folder);
        folder.Write(ScriptPath, "Script.speed = 0 --float\n");
        SceneFile::Scene scene;
        for (int id = 1; id <= Records; ++id)
        {
            SceneFile::Record record = SceneFile::PivotRecord(id, EntityName);
            Vec4 place = Place(id);
            record.position[0] = place.x;
            record.position[2] = place.z;
            if (id % BoxEvery == 0) record.shapetype = 1;
            if (id % ScriptEvery == 0)
                record.scripts = {SceneFile::Script{ScriptPath, {SceneFile::Property{"speed", 0, "2.5", 0}}}};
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

// The entity of each record of the file with the values the scene writer's
// records carry.
Entity* MakeEntity(int id)
{
    const SceneFile::Record record;
    Pivot* pivot = Pivot::Create();
    Mat4 matrix;
    matrix.t = Place(id);
    pivot->SetMatrix(matrix, false);
    pivot->SetShadowMode(record.shadowmode);
    for (int mode = 0; mode < 3; ++mode)
    {
        const float* c = record.color[mode];
        pivot->SetColor(Vec4(c[0], c[1], c[2], c[3]), mode, false);
    }
    pivot->SetIntensity(record.intensity[0], 0, false);
    pivot->SetIntensity(record.intensity[1], 1, false);
    pivot->SetCollisionType(record.collisiontype);
    pivot->SetSweptCollisionMode(record.swept != 0);
    pivot->SetCharacterControllerAngle(record.characterangle);
    pivot->SetPhysicsMode(record.physicsmode);
    pivot->SetNavigationMode(record.navigation != 0, false);
    pivot->SetOcclusionCullingMode(record.occlusion != 0);
    pivot->SetKeyValue("name", EntityName);
    // Given last, as the loader gives it: the settings before it reach no body.
    // The entity's scale is 1, so the shape is made in its own space where it stands.
    if (id % BoxEvery == 0)
    {
        const float* p = record.shapeposition;
        const float* r = record.shaperotation;
        const float* s = record.shapesize;
        Ref<Shape> shape = Ref<Shape>::Adopt(Shape::Box(p[0], p[1], p[2], r[0], r[1], r[2], s[0], s[1], s[2]));
        pivot->SetShape(shape.Get());
    }
    if (id % ScriptEvery == 0)
    {
        pivot->SetScript(ScriptPath, false);
        pivot->GetComponent()->SetFloat("speed", Speed);
    }
    return pivot;
}

void BM_MakeEntitiesBaseline(benchmark::State& state)
{
    SceneFolder& folder = Folder();
    std::vector<Entity*> made;
    made.reserve(Records);
    for (auto _ : state)
    {
        for (int id = 1; id <= Records; ++id) made.push_back(MakeEntity(id));
        // "Start" runs once every entity stands, as in a load.
        for (Entity* entity : made) entity->CallFunction("Start");
        state.PauseTiming();
        if (folder.world->CountEntities() != Records) state.SkipWithError("the entities were not made");
        made.clear();
        folder.world->Clear(true);
        state.ResumeTiming();
    }
    PerEntity(state);
}
BENCHMARK(BM_MakeEntitiesBaseline)->Unit(benchmark::kMillisecond);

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
