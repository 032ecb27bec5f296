// Seeing a world through a camera: the visibility walk of the octree with the
// camera's culling (sphere, box and view range per entity) over 100,000
// entities of which about one percent lie in the view, against testing every
// entity's box against the six planes of the same view volume in a plain loop.
// Run on the CPU driver: nothing is drawn, only seen.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "entities/Camera.h"
#include "geometry/ConvexHull.h"
#include "scene/Pivot.h"
#include "scene/World.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"

namespace {
const int ManyEntities = 100000;
const float Spread = 500;  // entities lie in a cube from -Spread to Spread
// A zoom whose view volume out to the far range holds about one percent of the cube.
const float NarrowZoom = 4.1f;
const float FarRange = 500;

struct Plane4
{
    float a, b, c, d;
};

// A world of sphere-pick pivots spread uniformly and a camera at the origin looking along +z.
struct Scene
{
    Scene()
    {
        world = World::Create();
        std::mt19937 random(11);
        std::uniform_real_distribution<float> coordinate(-Spread, Spread);
        for (int i = 0; i < ManyEntities; ++i)
        {
            Pivot* pivot = Pivot::Create();
            pivot->SetPickMode(Entity::SpherePick);
            pivot->SetPosition(coordinate(random), coordinate(random), coordinate(random));
            pivot->IncrementRenderableCount(1);
            pivot->UpdateAABB(Entity::RecursiveAABB);
            boxes.push_back(pivot->recursiveaabb);
        }
        world->UpdateOctree();
        camera = Camera::Create();
        camera->SetOcclusionCullingMode(false);
        camera->SetRange(0.1f, FarRange);
        camera->SetZoom(NarrowZoom);
        for (const Ref<Face>& face : camera->frustum->faces)
            planes.push_back({face->plane.a, face->plane.b, face->plane.c, face->plane.d});
    }
    ~Scene()
    {
        camera->Release();
        world->Release();
        World::SetCurrent(nullptr);
    }

    ScopedCurrent<CpuGraphicsDriver> graphics;
    World* world;
    Camera* camera;
    std::vector<AABB> boxes;
    std::vector<Plane4> planes;
};

Scene& GetScene()
{
    static Scene* scene = new Scene;
    return *scene;
}

void CountVisible(Camera*, Entity*, void* extra)
{
    ++*static_cast<int*>(extra);
}

void BM_CameraVisibilityWalk(benchmark::State& state)
{
    Scene& scene = GetScene();
    int seen = 0;
    for (auto _ : state)
    {
        seen = 0;
        scene.world->ForEachVisibleEntityDo(*scene.camera, CountVisible, &seen);
        benchmark::DoNotOptimize(seen);
    }
    state.SetLabel(std::to_string(seen) + " of " + std::to_string(ManyEntities) + " visible");
}
BENCHMARK(BM_CameraVisibilityWalk)->Unit(benchmark::kMicrosecond);

// The baseline: every box against the six planes (outside when its nearest corner is in front of one).
void BM_PlainFrustumLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    int seen = 0;
    for (auto _ : state)
    {
        seen = 0;
        for (const AABB& box : scene.boxes)
        {
            bool inside = true;
            for (const Plane4& p : scene.planes)
            {
                float x = p.a > 0 ? box.min.x : box.max.x;
                float y = p.b > 0 ? box.min.y : box.max.y;
                float z = p.c > 0 ? box.min.z : box.max.z;
                if (p.a * x + p.b * y + p.c * z + p.d > 0)
                {
                    inside = false;
                    break;
                }
            }
            seen += inside ? 1 : 0;
        }
        benchmark::DoNotOptimize(seen);
    }
    state.SetLabel(std::to_string(seen) + " of " + std::to_string(ManyEntities) + " visible");
}
BENCHMARK(BM_PlainFrustumLoop)->Unit(benchmark::kMicrosecond);
}
