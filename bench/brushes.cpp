// Brushes: Brush::Build of 1,000 unit box brushes touching in a 10 x 10 x 10
// block, every face in smoothing group 1 (edges, windings, face surfaces,
// boxes, normals smoothed across the touching brushes found through the
// world's octree, texture coordinates and a convex collision shape of the
// physics driver), against the same smoothing over plain arrays (the boxes'
// face corners and normals, the touching boxes found by their grid
// position, every corner's normal summed over the faces of both boxes that
// meet there within the angle).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "entities/Brush.h"
#include "graphics/GraphicsDriver.h"
#include "scene/World.h"

namespace {
const int Side = 10;
const int Brushes = Side * Side * Side;
const int SmoothingGroup = 1;
// dot >= 45 / 180 x 2 - 1.
const double Threshold = -0.5;
const float SharedDistance = 0.01f;

struct Stage
{
    Stage()
    {
        GraphicsDriver::GetCurrent();
        world = World::Create();
        for (int i = 0; i < Brushes; ++i)
        {
            Brush* brush = Brush::Box(1, 1, 1);
            brush->SetPosition(static_cast<float>(i % Side), static_cast<float>(i / Side % Side),
                               static_cast<float>(i / (Side * Side)));
            for (int f = 0; f < brush->CountFaces(); ++f) brush->GetFace(f)->SetSmoothGroup(SmoothingGroup);
            brushes.push_back(brush);
        }
        world->UpdateOctree();
    }

    World* world = nullptr;
    std::vector<Brush*> brushes;
};

Stage& GetStage()
{
    static Stage* stage = new Stage;
    return *stage;
}

void BuildTouchingBoxes(benchmark::State& state)
{
    Stage& stage = GetStage();
    for (auto _ : state)
        for (Brush* brush : stage.brushes) brush->Build();
    state.SetItemsProcessed(state.iterations() * Brushes);
}
BENCHMARK(BuildTouchingBoxes)->Unit(benchmark::kMillisecond);

// A unit box's faces: outward normals and their four corners.
const float FaceNormals[6][3] = {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};

void PlainArraysSmoothing(benchmark::State& state)
{
    // Corners of every face of every box, global.
    std::vector<float> corners(static_cast<size_t>(Brushes) * 6 * 4 * 3);
    std::vector<float> normals(corners.size());
    for (int b = 0; b < Brushes; ++b)
    {
        float origin[3] = {static_cast<float>(b % Side), static_cast<float>(b / Side % Side),
                           static_cast<float>(b / (Side * Side))};
        for (int f = 0; f < 6; ++f)
        {
            const float* n = FaceNormals[f];
            // Two axes across the face.
            int a0 = n[0] != 0 ? 1 : 0;
            int a1 = n[2] != 0 ? 1 : 2;
            if (n[1] != 0) a1 = 2;
            static const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int k = 0; k < 4; ++k)
            {
                float* c = &corners[((static_cast<size_t>(b) * 6 + f) * 4 + k) * 3];
                for (int axis = 0; axis < 3; ++axis) c[axis] = origin[axis] + n[axis] * 0.5f;
                c[a0] += signs[k][0] * 0.5f;
                c[a1] += signs[k][1] * 0.5f;
            }
        }
    }
    auto index = [](int x, int y, int z) { return x + y * Side + z * Side * Side; };
    for (auto _ : state)
    {
        for (int b = 0; b < Brushes; ++b)
        {
            int bx = b % Side, by = b / Side % Side, bz = b / (Side * Side);
            for (int f = 0; f < 6; ++f)
                for (int k = 0; k < 4; ++k)
                {
                    const float* p = &corners[((static_cast<size_t>(b) * 6 + f) * 4 + k) * 3];
                    double sum[3] = {FaceNormals[f][0], FaceNormals[f][1], FaceNormals[f][2]};
                    // The faces of this box and the touching ones that have this corner.
                    for (int dz = -1; dz <= 1; ++dz)
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx)
                            {
                                int x = bx + dx, y = by + dy, z = bz + dz;
                                if (x < 0 || y < 0 || z < 0 || x >= Side || y >= Side || z >= Side) continue;
                                int other = index(x, y, z);
                                for (int g = 0; g < 6; ++g)
                                {
                                    if (other == b && g == f) continue;
                                    bool shares = false;
                                    for (int m = 0; m < 4 && !shares; ++m)
                                    {
                                        const float* q = &corners[((static_cast<size_t>(other) * 6 + g) * 4 + m) * 3];
                                        float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
                                        shares = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= SharedDistance;
                                    }
                                    if (!shares) continue;
                                    const float* n = FaceNormals[g];
                                    double dot = n[0] * FaceNormals[f][0] + n[1] * FaceNormals[f][1] +
                                                 n[2] * FaceNormals[f][2];
                                    if (dot < Threshold) continue;
                                    for (int c = 0; c < 3; ++c) sum[c] += n[c];
                                }
                            }
                    double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
                    float* out = &normals[((static_cast<size_t>(b) * 6 + f) * 4 + k) * 3];
                    for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(sum[c] / length);
                }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Brushes);
}
BENCHMARK(PlainArraysSmoothing)->Unit(benchmark::kMillisecond);
}
