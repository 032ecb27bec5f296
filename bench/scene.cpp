// Scene graph costs: the frame update over many entities, the collections a
// frame runs against the Lua heap (against a full collection at every resume), the matrix cascade of a deep hierarchy,
// octree box queries against a brute-force loop, and picks through a
// populated world.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "scene/Pivot.h"
#include "math/PickInfo.h"
#include "scene/World.h"
#include <lua.hpp>

#include "core/ScriptHooks.h"
#include "core/System.h"
#include "scripting/Interpreter.h"
#include "scripting/ScriptHeap.h"
#include "support/TestSupport.h"

namespace {
const int ManyEntities = 100000;
const int ScriptedEntities = 1000;
const float Spread = 500;  // entities lie in a cube from -Spread to Spread
// Frames run before the timed ones, so that the engine's collections have settled.
const int WarmUpFrames = 8;
const double Megabyte = 1024.0 * 1024.0;

// A world of count sphere-pick pivots spread uniformly, placed in the octree.
struct PopulatedWorld
{
    explicit PopulatedWorld(int count)
    {
        world = World::Create();
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(-Spread, Spread);
        for (int i = 0; i < count; ++i)
        {
            Pivot* pivot = Pivot::Create();
            pivot->SetPickMode(Entity::SpherePick);
            pivot->SetPosition(coordinate(random), coordinate(random), coordinate(random));
        }
        world->UpdateOctree();
    }
    ~PopulatedWorld()
    {
        world->Release();
        World::SetCurrent(nullptr);
    }
    World* world;
};

void CountEntity(Entity*, void* extra)
{
    ++*static_cast<int*>(extra);
}

// The box around the origin that holds about one percent of the spread volume.
AABB OnePercentBox()
{
    float half = Spread * std::cbrt(0.01f);
    return AABB(Vec3(-half, -half, -half), Vec3(half, half, half));
}

void BM_UpdateIdleEntities(benchmark::State& state)
{
    PopulatedWorld scene(static_cast<int>(state.range(0)));
    scene.world->Update();  // the first walk drops every entity with nothing to do
    for (auto _ : state) scene.world->Update();
    state.SetLabel(std::to_string(state.range(0)) + " entities");
}
BENCHMARK(BM_UpdateIdleEntities)->Arg(1000)->Arg(ManyEntities)->Unit(benchmark::kMicrosecond);

// A lower-case working folder with the error handler and an entity script.
class ScriptFolder
{
public:
    ScriptFolder()
    {
        WriteErrorScript(folder);
        folder.Write("scripts/counter.lua",
                     "Script.count = 0 --int\nfunction Script:UpdateWorld() self.count = self.count + 1 end\n");
        folder.Write("scripts/mover.lua", "function Script:UpdateWorld() self.x = self.entity:GetPosition().x end\n");
        // A state of its own: what earlier runs left in Lua's heap does not count.
        System::SetPrintEnabled(false);
        Interpreter::Reset();
        System::SetPrintEnabled(true);
    }

private:
    TempDir folder{TempDir::LowerCase};
    ScopedWorkingFolder working{folder.Path()};
};

void BM_UpdateScriptedEntities(benchmark::State& state)
{
    ScriptFolder folder;
    PopulatedWorld scene(ManyEntities);
    int scripted = 0;
    for (Entity* entity = scene.world->entities.Front(); entity != nullptr && scripted < ScriptedEntities;
         entity = decltype(scene.world->entities)::Next(entity), ++scripted)
        entity->SetScript("scripts/counter.lua", false);
    scene.world->Update();
    for (auto _ : state) scene.world->Update();
    state.SetLabel(std::to_string(ScriptedEntities) + " scripted among " + std::to_string(ManyEntities));
}
BENCHMARK(BM_UpdateScriptedEntities)->Unit(benchmark::kMicrosecond);

// One frame's world calls (Update, then Render) over a Lua heap of range(0)
// live tables of two fields each, idle (range(1) 0) or with 1,000 scripted
// entities that each read their position (a new vector, garbage at once)
// every update, under three rules for the resumes of garbage collection (two
// in Update, one in Render), range(2): the engine's (CollectRule::Engine), a
// full collection at every resume (CollectRule::Full, the baseline), and no
// collection at all (CollectRule::None, the frame's own work, Lua's automatic
// collector aside). Counted per frame: full collections and incremental
// steps; and the heap's peak over the timed frames against the live heap.
enum CollectRule
{
    Engine = 0,
    Full = 1,
    None = 2,
};

void BM_FrameWithLuaHeap(benchmark::State& state)
{
    ScriptFolder folder;
    ScriptHooks& hooks = ScriptHooks::current;
    auto engine = hooks.collectgarbageatresume;
    PopulatedWorld scene(ScriptedEntities);
    if (state.range(1) != 0)
    {
        for (Entity* entity = scene.world->entities.Front(); entity != nullptr;
             entity = decltype(scene.world->entities)::Next(entity))
            entity->SetScript("scripts/mover.lua", false);
    }
    Interpreter::ExecuteString("heap = {} for i = 1, " + std::to_string(state.range(0)) +
                               " do heap[i] = {i, tostring(i)} end");
    const int rule = static_cast<int>(state.range(2));
    if (rule == Full) hooks.collectgarbageatresume = Interpreter::CollectGarbage;
    if (rule == None) hooks.collectgarbageatresume = nullptr;
    for (int frame = 0; frame < (rule == Engine ? WarmUpFrames : 1); ++frame)
    {
        scene.world->Update();
        scene.world->Render();
    }
    ScriptHeap::ResetStatistics();
    for (auto _ : state)
    {
        scene.world->Update();
        scene.world->Render();
    }
    hooks.collectgarbageatresume = engine;
    const ScriptHeap::Statistics& heap = ScriptHeap::GetStatistics();
    const double frames = static_cast<double>(state.iterations());
    state.counters["full/frame"] = heap.fullcollections / frames;
    state.counters["steps/frame"] = heap.steps / frames;
    state.counters["peak_MB"] = static_cast<double>(heap.peakbytes) / Megabyte;
    // Twice: values finalized by the first are freed by the second.
    System::CollectGarbage();
    System::CollectGarbage();
    state.counters["live_MB"] = static_cast<double>(heap.bytes) / Megabyte;
    const char* const rules[] = {"engine", "full at every resume", "no collection"};
    state.SetLabel(std::to_string(state.range(0)) + " Lua tables, " +
                   (state.range(1) != 0 ? std::to_string(ScriptedEntities) + " scripted, " : std::string("idle, ")) +
                   rules[rule]);
}
BENCHMARK(BM_FrameWithLuaHeap)
    ->ArgsProduct({{1000, 100000, 1000000}, {0, 1}, {Engine, Full, None}})
    ->Unit(benchmark::kMicrosecond);

void BM_MoveRootOfDeepHierarchy(benchmark::State& state)
{
    const int Depth = 10;
    const int Chains = 111;  // 1 root + 111 chains of 9 = 1000 entities, 10 levels
    World* world = World::Create();
    Pivot* root = Pivot::Create();
    for (int chain = 0; chain < Chains; ++chain)
    {
        Entity* parent = root;
        for (int level = 1; level < Depth; ++level)
        {
            Pivot* pivot = Pivot::Create(parent);
            pivot->SetPosition(1, 0, 0);
            parent = pivot;
        }
    }
    float x = 0;
    for (auto _ : state)
    {
        x += 0.001f;
        root->SetPosition(x, 0, 0);
    }
    state.SetLabel(std::to_string(world->CountEntities()) + " entities");
    world->Release();
    World::SetCurrent(nullptr);
}
BENCHMARK(BM_MoveRootOfDeepHierarchy)->Unit(benchmark::kMicrosecond);

void BM_OctreeBoxQuery(benchmark::State& state)
{
    PopulatedWorld scene(ManyEntities);
    AABB box = OnePercentBox();
    int found = 0;
    for (auto _ : state)
    {
        found = 0;
        scene.world->ForEachEntityInAABBDo(box, CountEntity, &found);
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(std::to_string(found) + " of " + std::to_string(ManyEntities) + " found");
}
BENCHMARK(BM_OctreeBoxQuery)->Unit(benchmark::kMicrosecond);

void BM_BruteForceBoxQuery(benchmark::State& state)
{
    PopulatedWorld scene(ManyEntities);
    AABB box = OnePercentBox();
    int found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (Entity* entity = scene.world->entities.Front(); entity != nullptr;
             entity = decltype(scene.world->entities)::Next(entity))
            if (entity->recursiveaabb.IntersectsAABB(box)) CountEntity(entity, &found);
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(std::to_string(found) + " of " + std::to_string(ManyEntities) + " found");
}
BENCHMARK(BM_BruteForceBoxQuery)->Unit(benchmark::kMicrosecond);

void BM_PickThroughWorld(benchmark::State& state)
{
    PopulatedWorld scene(ManyEntities);
    // A target at the far end of the ray: the pick crosses the whole populated cube to reach it.
    Pivot* target = Pivot::Create();
    target->SetPickMode(Entity::SpherePick);
    target->SetPosition(505, 1, 2);
    scene.world->UpdateOctree();
    PickInfo info;
    bool closest = state.range(0) != 0;
    bool hit = false;
    for (auto _ : state)
    {
        hit = scene.world->Pick(Vec3(-600, 1, 2), Vec3(600, 1, 2), info, 0, closest);
        benchmark::DoNotOptimize(hit);
    }
    state.SetLabel(std::string(closest ? "closest" : "first") + (hit ? " hit" : " miss"));
}
BENCHMARK(BM_PickThroughWorld)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}
