// The main thread's cost per entity in the boxes scene (bench/boxes): 10,000
// instances of one box model, each turned about its upright axis from Lua
// through the script API (Entity:Turn: the call, the local rotation, the
// global matrix, the body, the boxes and the octree queue), then gathered by a
// camera that sees them all (the octree update, the visibility walk with its
// culling, and each box's instance record in the box surface's batch).
//
// Against the bare work on the same matrices in a plain loop: each box's
// rotation turned by the same step and its matrix rebuilt, its sphere tested
// against the view's six planes, and its instance record written. The ratio
// of the two is what the engine's generality costs per entity.
//
// Run on the CPU driver: nothing is drawn, the batches are emptied after each frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include <lua.hpp>

#include "core/Ref.h"
#include "core/System.h"
#include "entities/Camera.h"
#include "geometry/ConvexHull.h"
#include "graphics/Batch.h"
#include "scene/World.h"
#include "scripting/Interpreter.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"
#include "support/TestSupport.h"

namespace {
const int Boxes = 10000;
const float TurnPerFrame = 1;  // degrees
const float Aspect = 1024.0f / 768.0f;
const float FieldOfView = 72;
const double DegreesToRadians = 3.14159265358979323846 / 180;

// The scene's set-up and its frame's script loop, as bench/boxes/Scripts/App.lua has them.
const char* const SceneScript = R"(
local count = ...
local side = math.ceil(math.sqrt(count))
boxes = {}
local box = Model:Box()
for i = 0, count - 1 do
    local instance = i == 0 and box or box:Instance()
    instance:SetPosition((i % side) * 2 - side, 0, math.floor(i / side) * 2)
    boxes[#boxes + 1] = instance
end
camera = Camera:Create()
camera:SetRange(0.1, 1000)
camera:SetFOV(72)
camera:SetPosition(0, 1.5 * side, -1.2 * side)
local target = Pivot:Create()
target:SetPosition(0, 0, 0.8 * side)
camera:Point(target)
target:Release()
function TurnBoxes()
    for _, box in ipairs(boxes) do box:Turn(0, 1, 0) end
end
)";

struct Plane4
{
    float a, b, c, d;
};

// The boxes scene in a world of the CPU driver, made by the scene script in a state of its own.
struct BoxesScene
{
    BoxesScene()
    {
        WriteErrorScript(folder);
        System::SetPrintEnabled(false);
        Interpreter::Reset();
        System::SetPrintEnabled(true);
        world = World::Create();
        lua_State* L = Interpreter::GetState();
        if (luaL_loadstring(L, SceneScript) != 0) return;
        lua_pushinteger(L, Boxes);
        if (lua_pcall(L, 1, 0, 0) != 0)
        {
            lua_pop(L, 1);
            return;
        }
        lua_getglobal(L, "camera");
        camera = static_cast<Camera*>(Interpreter::ToObject(-1));
        lua_pop(L, 1);
        if (camera == nullptr) return;
        // A render sets the aspect of its target: the scene's window.
        camera->aspect = Aspect;
        camera->SetOcclusionCullingMode(false);
        camera->UpdateFrustum();
        for (const Ref<Face>& face : camera->frustum->faces)
            planes.push_back({face->plane.a, face->plane.b, face->plane.c, face->plane.d});
    }
    ~BoxesScene()
    {
        if (camera != nullptr) camera->ClearBatches();
        world->Release();
        World::SetCurrent(nullptr);
        System::SetPrintEnabled(false);
        Interpreter::Reset();
        System::SetPrintEnabled(true);
    }

    TempDir folder;
    ScopedWorkingFolder working{folder.Path()};
    ScopedCurrent<CpuGraphicsDriver> graphics;
    World* world = nullptr;
    Camera* camera = nullptr;
    std::vector<Plane4> planes;
};

void BM_TurnAndGatherBoxes(benchmark::State& state)
{
    BoxesScene scene;
    if (scene.camera == nullptr)
    {
        state.SkipWithError("the scene script failed");
        return;
    }
    lua_State* L = Interpreter::GetState();
    int instances = 0;
    for (auto _ : state)
    {
        lua_getglobal(L, "TurnBoxes");
        if (lua_pcall(L, 0, 0, 0) != 0)
        {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            break;
        }
        scene.camera->CollectVisibleEntities();
        instances = 0;
        for (Batch* batch : scene.camera->batches) instances += batch->instancecount;
        scene.camera->ClearBatches();
    }
    state.SetItemsProcessed(state.iterations() * Boxes);
    state.SetLabel(std::to_string(instances) + " of " + std::to_string(Boxes) + " gathered");
}
BENCHMARK(BM_TurnAndGatherBoxes)->Unit(benchmark::kMillisecond);

// One box of the plain loop: its place, its rotation about the upright axis and its half-diagonal.
struct PlainBox
{
    float x, y, z;
    float yaw;  // radians
    float radius;
};

// The baseline: the same boxes turned, tested and recorded with plain floats.
void BM_PlainTurnAndGatherLoop(benchmark::State& state)
{
    BoxesScene scene;
    if (scene.camera == nullptr)
    {
        state.SkipWithError("the scene script failed");
        return;
    }
    std::vector<PlainBox> boxes;
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(Boxes))));
    for (int i = 0; i < Boxes; ++i)
        boxes.push_back({static_cast<float>((i % side) * 2 - side), 0, static_cast<float>(i / side * 2), 0,
                         std::sqrt(3.0f) / 2});
    std::vector<float> records(static_cast<size_t>(Boxes) * Batch::RecordFloats);
    const float step = static_cast<float>(TurnPerFrame * DegreesToRadians);
    int instances = 0;
    for (auto _ : state)
    {
        instances = 0;
        for (PlainBox& box : boxes)
        {
            box.yaw += step;
            float s = std::sin(box.yaw);
            float c = std::cos(box.yaw);
            bool inside = true;
            for (const Plane4& p : scene.planes)
                if (p.a * box.x + p.b * box.y + p.c * box.z + p.d > box.radius)
                {
                    inside = false;
                    break;
                }
            if (!inside) continue;
            float* r = records.data() + static_cast<size_t>(instances++) * Batch::RecordFloats;
            const float record[Batch::RecordFloats] = {c, 0, -s, 1, 0, 1, 0, 1, s, 0, c, 1, box.x, box.y, box.z, 1};
            for (int k = 0; k < Batch::RecordFloats; ++k) r[k] = record[k];
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * Boxes);
    state.SetLabel(std::to_string(instances) + " of " + std::to_string(Boxes) + " gathered");
}
BENCHMARK(BM_PlainTurnAndGatherLoop)->Unit(benchmark::kMillisecond);
}
