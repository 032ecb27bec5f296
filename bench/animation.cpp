// Posing an animated hierarchy: SetAnimationFrame on the root of a 100-limb
// skeleton (its matrix rebuilds counted per entity), against the same
// interpolation, matrix products and per-limb bookkeeping over plain arrays,
// and against posing each limb through its own setters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "math/Mat4.h"
#include "math/Quat.h"
#include "scene/Pivot.h"
#include "scene/World.h"

namespace {
const int Chains = 10;
const int ChainLength = 10;  // Chains x ChainLength limbs below the root
const int Keys = 30;
const size_t FloatsPerKey = 7;
// Frames advance by this much per call, so that every call interpolates between two keys.
const double FrameStep = 0.37;

long long rebuilds = 0;
void CountRebuild(Entity*)
{
    ++rebuilds;
}

// A walk of Keys keys: a small sway of position and a turn about y.
std::vector<float> Walk(int limb)
{
    std::vector<float> keys;
    for (int k = 0; k < Keys; ++k)
    {
        float phase = static_cast<float>(k + limb) * 0.2f;
        Quat q(Vec3(0, 20 * std::sin(phase), 10 * std::cos(phase)));
        keys.insert(keys.end(), {0.1f * std::sin(phase), 1, 0.1f * std::cos(phase), q.x, q.y, q.z, q.w});
    }
    return keys;
}

// The root and its limbs in chains, each entity with one sequence; parents come before their children.
struct Skeleton
{
    Skeleton()
    {
        world = World::Create();
        Pivot* root = Pivot::Create();
        entities.push_back(root);
        for (int c = 0; c < Chains; ++c)
        {
            Entity* parent = root;
            for (int l = 0; l < ChainLength; ++l)
            {
                Pivot* limb = Pivot::Create(parent);
                entities.push_back(limb);
                parents.push_back(static_cast<int>(std::find(entities.begin(), entities.end(), parent) - entities.begin()));
                parent = limb;
            }
        }
        parents.insert(parents.begin(), -1);
        for (size_t i = 0; i < entities.size(); ++i)
        {
            entities[i]->sequences.push_back(Walk(static_cast<int>(i)));
            entities[i]->sequencelengths.push_back(Keys);
            entities[i]->AddHook(Object::UpdateMatrixHook, reinterpret_cast<HookFunction>(CountRebuild));
        }
    }
    ~Skeleton()
    {
        entities[0]->Release();
        world->Release();
        World::SetCurrent(nullptr);
    }
    World* world;
    std::vector<Entity*> entities;
    std::vector<int> parents;  // index of each entity's parent, -1 for the root
};

// The key pair and weight of a frame, as the engine picks them.
void Between(double frame, size_t& f0, size_t& f1, float& t)
{
    double f = std::fmod(frame, static_cast<double>(Keys));
    double whole = std::floor(f);
    t = static_cast<float>(f - whole);
    f0 = static_cast<size_t>(whole);
    f1 = f0 + 1 == Keys ? 0 : f0 + 1;
}

void ReportRebuilds(benchmark::State& state, size_t entities)
{
    state.counters["rebuilds/entity/call"] =
        static_cast<double>(rebuilds) / static_cast<double>(state.iterations()) / static_cast<double>(entities);
    state.SetLabel(std::to_string(entities) + " entities");
}

void BM_SetAnimationFrame(benchmark::State& state)
{
    Skeleton skeleton;
    Entity* root = skeleton.entities[0];
    double frame = 0;
    rebuilds = 0;
    for (auto _ : state)
    {
        root->SetAnimationFrame(frame);
        frame += FrameStep;
    }
    ReportRebuilds(state, skeleton.entities.size());
}
BENCHMARK(BM_SetAnimationFrame)->Unit(benchmark::kMicrosecond);

// What the engine must keep beside each limb's matrix, held here in plain floats.
struct LimbState
{
    float angles[3];  // the Euler angles scripts read, kept in step with the rotation
    // The global box: a pivot's is the point of its matrix, its centre, size
    // and radius worked out because the limb has a physics body.
    float min[3], max[3], center[3], size[3], radius;
    // The limb's body placed at the global matrix with unit axis rows, and its rotation.
    float bodyrows[4][3];
    float bodyrotation[4];
};

// The box of a point: centre, size and radius as the engine's box works them out.
void PointBox(const Vec4& t, LimbState& limb)
{
    for (int c = 0; c < 3; ++c)
    {
        limb.min[c] = limb.max[c] = t[c];
        limb.size[c] = limb.max[c] - limb.min[c];
        limb.center[c] = static_cast<float>(limb.min[c] + limb.size[c] * 0.5);
    }
    limb.radius = std::sqrt(limb.size[0] * limb.size[0] + limb.size[1] * limb.size[1] + limb.size[2] * limb.size[2]) / 2;
}

// The body's placement: each axis row made unit length (the scale lives in the body's scale).
void PlaceBody(const Mat4& m, const Quat& rotation, LimbState& limb)
{
    const Vec4* rows[3] = {&m.i, &m.j, &m.k};
    for (int n = 0; n < 3; ++n)
    {
        float x = rows[n]->x, y = rows[n]->y, z = rows[n]->z;
        float length = std::sqrt(x * x + y * y + z * z);
        limb.bodyrows[n][0] = x / length;
        limb.bodyrows[n][1] = y / length;
        limb.bodyrows[n][2] = z / length;
    }
    limb.bodyrows[3][0] = m.t.x;
    limb.bodyrows[3][1] = m.t.y;
    limb.bodyrows[3][2] = m.t.z;
    limb.bodyrotation[0] = rotation.x;
    limb.bodyrotation[1] = rotation.y;
    limb.bodyrotation[2] = rotation.z;
    limb.bodyrotation[3] = rotation.w;
}

// The baseline: the same key interpolation and local-to-global products over
// plain arrays, and the work the engine cannot leave out for each limb: the
// Euler angles of its rotation (a field scripts read directly), its global
// box, and the placement of its physics body (the skeleton's world has a
// physics driver, so every limb has one). The root's octree placement is only
// queued by a pose (the world places it once per update) and is left out.
void BM_PoseArrays(benchmark::State& state)
{
    Skeleton skeleton;
    size_t count = skeleton.entities.size();
    std::vector<std::vector<float>> keys;
    for (Entity* entity : skeleton.entities) keys.push_back(entity->sequences[0]);
    std::vector<Mat4> local(count), global(count);
    std::vector<LimbState> limbs(count);
    double frame = 0;
    for (auto _ : state)
    {
        size_t f0, f1;
        float t;
        Between(frame, f0, f1, t);
        for (size_t i = 0; i < count; ++i)
        {
            const float* a = keys[i].data() + f0 * FloatsPerKey;
            const float* b = keys[i].data() + f1 * FloatsPerKey;
            Vec3 position(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t);
            Quat rotation = Quat(a[3], a[4], a[5], a[6]).Slerp(Quat(b[3], b[4], b[5], b[6]), t);
            local[i].SetTRS(position, rotation, Vec3(1, 1, 1));
            int parent = skeleton.parents[i];
            if (parent < 0)
                global[i] = local[i];
            else
                MultiplyAffineMatrices(global[parent], local[i], global[i]);
            LimbState& limb = limbs[i];
            Vec3 angles(rotation);
            limb.angles[0] = angles.x;
            limb.angles[1] = angles.y;
            limb.angles[2] = angles.z;
            PointBox(global[i].t, limb);
            PlaceBody(global[i], rotation, limb);
        }
        benchmark::DoNotOptimize(global.data());
        benchmark::DoNotOptimize(limbs.data());
        frame += FrameStep;
    }
    state.SetLabel(std::to_string(count) + " transforms");
}
BENCHMARK(BM_PoseArrays)->Unit(benchmark::kMicrosecond);

// Each limb posed through its own setters, root first: every call rebuilds the limb's whole subtree.
void BM_PoseEachLimb(benchmark::State& state)
{
    Skeleton skeleton;
    double frame = 0;
    rebuilds = 0;
    for (auto _ : state)
    {
        for (Entity* entity : skeleton.entities)
        {
            Mat4 m = entity->GetAnimationFrame(static_cast<int>(std::fmod(frame, Keys)));
            entity->SetPosition(m.GetTranslation());
            entity->SetQuaternion(m.GetQuaternion());
        }
        frame += FrameStep;
    }
    ReportRebuilds(state, skeleton.entities.size());
}
BENCHMARK(BM_PoseEachLimb)->Unit(benchmark::kMicrosecond);
}
