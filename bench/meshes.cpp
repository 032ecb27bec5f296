// Mesh operations of a surface against the same arithmetic over plain float
// arrays, welding at two sizes (its growth shows n log n, not n squared),
// appending vertices against a std::vector, and frustum culling of boxes.
// Surfaces run on the CPU-only graphics driver: no upload is measured.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "core/Ref.h"
#include "geometry/ConvexHull.h"
#include "graphics/Surface.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"

namespace {
// A grid of 708 x 708 vertices: 999,698 triangles.
const int GridSide = 708;
const int64_t AppendedVertices = 1000000;
// Also the item count per pass of the culling benchmark, so its items per second are boxes tested.
const int CulledBoxes = 100000;
const float WeldTolerance = 0.001f;

// The grid as plain arrays: positions on a gentle wave, texture coordinates, indices.
struct PlainMesh
{
    // Three floats per vertex, so vertex v starts at v * 3. The vertex count is derived from this
    // array alone, so texcoords must grow in step with it.
    std::vector<float> positions;
    std::vector<float> texcoords;
    // Three entries per triangle; the loops over triangles step by 3 and read c[0] to c[2] without
    // a bounds check.
    std::vector<int> indices;
    int CountVertices() const { return static_cast<int>(positions.size() / 3); }
};

// Vertices are written row by row, so the one at (x, z) has index z * side + x, which the index
// loop relies on. A side of 708 gives 501,264 vertices.
PlainMesh MakeGrid(int side)
{
    PlainMesh mesh;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
        {
            mesh.positions.insert(mesh.positions.end(), {float(x), std::sin(x * 0.1f) * std::cos(z * 0.1f), float(z)});
            mesh.texcoords.insert(mesh.texcoords.end(), {x / float(side), z / float(side)});
        }
    // Stops one short of the last row and column because each cell also uses the next ones; a side
    // below 2 yields no triangles.
    for (int z = 0; z + 1 < side; ++z)
        for (int x = 0; x + 1 < side; ++x)
        {
            // With side 708, the cell x = 2, z = 1 has a = 710 and gives the triangles 710, 1418,
            // 711 and 711, 1418, 1419.
            int a = z * side + x;
            mesh.indices.insert(mesh.indices.end(), {a, a + side, a + 1, a + 1, a + side, a + side + 1});
        }
    return mesh;
}

// Adds the vertices in array order and before the triangles, so the plain indices can be passed on
// unchanged. The caller takes over the returned pointer; GridFixture adopts it into a Ref.
Surface* SurfaceOf(const PlainMesh& mesh)
{
    Surface* surface = Surface::Create();
    for (int v = 0; v < mesh.CountVertices(); ++v)
        surface->AddVertex(mesh.positions[v * 3], mesh.positions[v * 3 + 1], mesh.positions[v * 3 + 2], 0, 0, 0,
                           mesh.texcoords[v * 2], mesh.texcoords[v * 2 + 1]);
    for (size_t t = 0; t < mesh.indices.size(); t += 3)
        surface->AddTriangle(mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]);
    return surface;
}

// Unit normal from the cross product of (p2 - p1) and (p0 - p1). The corners (0,0,0), (0,0,1),
// (1,0,0), wound like a flat grid cell, give (0,1,0), so the grid's normals point up.
void TriangleNormal(const float* p0, const float* p1, const float* p2, float* n)
{
    float a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    float b[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
    float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A triangle without area gets a zero normal instead of a division by zero, and so adds
    // nothing to the sums.
    for (int q = 0; q < 3; ++q) n[q] = length == 0 ? 0 : n[q] / length;
}

// Works in place and leaves a zero vector as it is.
void Normalize(float* v)
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0)
        for (int q = 0; q < 3; ++q) v[q] /= length;
}

// Per-vertex sums of triangle normals into normals.
void PlainNormals(const PlainMesh& mesh, const std::vector<int>& groupof, int groups, std::vector<float>& normals)
{
    // One sum per group, not per vertex: groupof must hold a value from 0 to groups - 1 for each
    // vertex.
    std::vector<float> sums(static_cast<size_t>(groups) * 3, 0.0f);
    for (size_t t = 0; t < mesh.indices.size(); t += 3)
    {
        const int* c = &mesh.indices[t];
        float n[3];
        TriangleNormal(&mesh.positions[c[0] * 3], &mesh.positions[c[1] * 3], &mesh.positions[c[2] * 3], n);
        // The normals added are already of unit length, so a large triangle weighs no more than a
        // small one.
        for (int k = 0; k < 3; ++k)
            for (int q = 0; q < 3; ++q) sums[groupof[c[k]] * 3 + q] += n[q];
    }
    for (size_t g = 0; g < sums.size(); g += 3) Normalize(&sums[g]);
    normals.assign(mesh.positions.size(), 0.0f);
    // Copies each group's result back to its members, so vertices of one group end up with
    // identical normals.
    for (int v = 0; v < mesh.CountVertices(); ++v)
        for (int q = 0; q < 3; ++q) normals[v * 3 + q] = sums[groupof[v] * 3 + q];
}

// Tangents and binormals of the first usable triangle of each vertex.
void PlainTangents(const PlainMesh& mesh, std::vector<float>& tangents, std::vector<float>& binormals)
{
    tangents.assign(mesh.positions.size(), 0.0f);
    binormals.assign(mesh.positions.size(), 0.0f);
    std::vector<char> finished(static_cast<size_t>(mesh.CountVertices()), 0);
    for (size_t t = 0; t < mesh.indices.size(); t += 3)
    {
        const int* c = &mesh.indices[t];
        // Only the first triangle to reach a vertex sets its tangents, so one whose three corners
        // are all done has nothing left to write.
        if (finished[c[0]] && finished[c[1]] && finished[c[2]]) continue;
        const float* p0 = &mesh.positions[c[0] * 3];
        const float* p1 = &mesh.positions[c[1] * 3];
        const float* p2 = &mesh.positions[c[2] * 3];
        const float* st0 = &mesh.texcoords[c[0] * 2];
        const float* st1 = &mesh.texcoords[c[1] * 2];
        const float* st2 = &mesh.texcoords[c[2] * 2];
        float ds1 = st1[0] - st0[0], dt1 = st1[1] - st0[1], ds2 = st2[0] - st0[0], dt2 = st2[1] - st0[1];
        float r = static_cast<float>(1.0 / (double(ds1) * dt2 - double(ds2) * dt1));
        if (r == 0) continue;
        // Only the sign of r is kept, since both vectors are normalized below. In the first
        // triangle of a grid cell ds1 and dt2 are 0, so r is negative, and the flip makes the
        // tangent follow e2 towards +x and the binormal follow e1 towards +z.
        float g = r < 0 ? -1.0f : 1.0f;
        float tv[3], bv[3];
        for (int q = 0; q < 3; ++q)
        {
            float e1 = p1[q] - p0[q], e2 = p2[q] - p0[q];
            tv[q] = (dt2 * e1 - dt1 * e2) * g;
            bv[q] = (ds1 * e2 - ds2 * e1) * g;
        }
        Normalize(tv);
        Normalize(bv);
        for (int k = 0; k < 3; ++k)
        {
            // Corners set by an earlier triangle keep their values; nothing is averaged.
            if (finished[c[k]]) continue;
            finished[c[k]] = 1;
            std::memcpy(&tangents[c[k] * 3], tv, sizeof(tv));
            std::memcpy(&binormals[c[k] * 3], bv, sizeof(bv));
        }
    }
}

// Groups of positions within the tolerance, by a hash of cells as wide as the tolerance.
int PlainPositionGroups(const PlainMesh& mesh, float tolerance, std::vector<int>& groupof)
{
    auto key = [tolerance](const float* p) {
        uint64_t h = 0;
        for (int q = 0; q < 3; ++q) h = h * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(std::floor(p[q] / tolerance));
        return h;
    };
    std::unordered_map<uint64_t, int> cells;
    // Room for the worst case, a group per vertex, so the map does not rehash while it fills.
    cells.reserve(static_cast<size_t>(mesh.CountVertices()));
    groupof.resize(static_cast<size_t>(mesh.CountVertices()));
    int groups = 0;
    for (int v = 0; v < mesh.CountVertices(); ++v)
    {
        // emplace leaves an existing entry alone and returns it, so a later vertex of the same
        // cell reads the first one's group. Groups are thus numbered from 0 without gaps, in order
        // of first appearance.
        auto inserted = cells.emplace(key(&mesh.positions[v * 3]), groups);
        if (inserted.second) ++groups;
        groupof[v] = inserted.first->second;
    }
    return groups;
}

// Built once, on the first Get, and shared by the six grid benchmarks, so its cost stays out of
// the timed loops. Member order matters: surface is built from plain while the graphics driver is
// current, and it is destroyed before both.
class GridFixture
{
public:
    static GridFixture& Get()
    {
        static GridFixture fixture;
        return fixture;
    }
    PlainMesh plain = MakeGrid(GridSide);
    ScopedCurrent<CpuGraphicsDriver> graphics;
    Ref<Surface> surface = Ref<Surface>::Adopt(SurfaceOf(plain));
};

void BM_UpdateNormals_Surface(benchmark::State& state)
{
    Surface* surface = GridFixture::Get().surface;
    for (auto _ : state) surface->UpdateNormals();
    state.SetItemsProcessed(state.iterations() * surface->CountTriangles());
}
BENCHMARK(BM_UpdateNormals_Surface)->Unit(benchmark::kMillisecond);

void BM_UpdateNormals_PlainArrays(benchmark::State& state)
{
    const PlainMesh& mesh = GridFixture::Get().plain;
    // Puts each vertex in a group of its own, so PlainNormals sums per vertex. Filled before the
    // loop to keep it out of the timing.
    std::vector<int> identity(static_cast<size_t>(mesh.CountVertices()));
    for (size_t v = 0; v < identity.size(); ++v) identity[v] = static_cast<int>(v);
    // Kept across iterations, so only the first pass pays for allocating them.
    std::vector<float> normals, tangents, binormals;
    for (auto _ : state)
    {
        // Normals and tangents are both part of the timed work here; dropping either would change
        // what the surface's figure is compared with.
        PlainNormals(mesh, identity, mesh.CountVertices(), normals);
        PlainTangents(mesh, tangents, binormals);
        benchmark::DoNotOptimize(normals.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh.indices.size() / 3));
}
BENCHMARK(BM_UpdateNormals_PlainArrays)->Unit(benchmark::kMillisecond);

void BM_UpdateNormalsSmooth_Surface(benchmark::State& state)
{
    Surface* surface = GridFixture::Get().surface;
    // The 0.01 is also the tolerance the plain version hands to PlainPositionGroups; change both
    // together.
    for (auto _ : state) surface->UpdateNormals(true, 0.01f, 180);
    state.SetItemsProcessed(state.iterations() * surface->CountTriangles());
}
BENCHMARK(BM_UpdateNormalsSmooth_Surface)->Unit(benchmark::kMillisecond);

void BM_UpdateNormalsSmooth_PlainArrays(benchmark::State& state)
{
    const PlainMesh& mesh = GridFixture::Get().plain;
    std::vector<int> groupof;
    std::vector<float> normals, tangents, binormals;
    for (auto _ : state)
    {
        // Grouping is timed on purpose, as part of smoothing. Grid vertices lie a whole unit
        // apart, far more than 0.01, so this measures the search for neighbours rather than
        // merging.
        int groups = PlainPositionGroups(mesh, 0.01f, groupof);
        PlainNormals(mesh, groupof, groups, normals);
        PlainTangents(mesh, tangents, binormals);
        benchmark::DoNotOptimize(normals.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh.indices.size() / 3));
}
BENCHMARK(BM_UpdateNormalsSmooth_PlainArrays)->Unit(benchmark::kMillisecond);

void BM_UpdateTangentsAndBinormals_Surface(benchmark::State& state)
{
    Surface* surface = GridFixture::Get().surface;
    for (auto _ : state) surface->UpdateTangentsAndBinormals();
    state.SetItemsProcessed(state.iterations() * surface->CountTriangles());
}
BENCHMARK(BM_UpdateTangentsAndBinormals_Surface)->Unit(benchmark::kMillisecond);

void BM_UpdateTangentsAndBinormals_PlainArrays(benchmark::State& state)
{
    const PlainMesh& mesh = GridFixture::Get().plain;
    std::vector<float> tangents, binormals;
    for (auto _ : state)
    {
        PlainTangents(mesh, tangents, binormals);
        benchmark::DoNotOptimize(tangents.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh.indices.size() / 3));
}
BENCHMARK(BM_UpdateTangentsAndBinormals_PlainArrays)->Unit(benchmark::kMillisecond);

// A triangle soup of n vertices (every triangle its own three), with a jitter
// well inside the weld tolerance: welding brings it back to a shared grid.
void BM_Weld(benchmark::State& state)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    int vertices = static_cast<int>(state.range(0));
    // Enough cells of six vertices to reach the count: 100,000 gives 129 + 1 = 130, room for
    // 101,400. The loops check the count only between cells, so the soup ends at 100,002.
    int side = static_cast<int>(std::sqrt(vertices / 6.0)) + 1;
    Ref<Surface> soup = Ref<Surface>::Adopt(Surface::Create());
    std::mt19937 random(1);
    // Two copies of a corner differ by at most half the tolerance on each axis, about 0.00087
    // along the diagonal, which is still below 0.001.
    std::uniform_real_distribution<float> jitter(-WeldTolerance / 4, WeldTolerance / 4);
    for (int z = 0; z < side && soup->CountVertices() < vertices; ++z)
        for (int x = 0; x < side && soup->CountVertices() < vertices; ++x)
        {
            // Offsets on x and z of a cell's two triangles, split along the same diagonal as in
            // MakeGrid.
            const float corners[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 0}, {0, 1}, {1, 1}};
            for (const auto& corner : corners)
            {
                int v = soup->AddVertex(x + corner[0] + jitter(random), jitter(random), z + corner[1] + jitter(random));
                soup->AddIndice(v);
            }
        }
    Ref<Surface> work = Ref<Surface>::Adopt(Surface::Create());
    for (auto _ : state)
    {
        // Welding changes the surface, so each pass starts from a fresh copy, made off the clock.
        // Without it, later passes would weld a mesh that is already welded.
        state.PauseTiming();
        soup->CopyTo(work);
        state.ResumeTiming();
        work->Weld(WeldTolerance);
    }
    // A check on the result of the last pass: for the 100,000 argument, a soup whose corners all
    // merge leaves 16,927 vertices.
    state.counters["welded"] = work->CountVertices();
    state.SetItemsProcessed(state.iterations() * soup->CountVertices());
}
// From the first size to the second, n log n predicts about 12 times the time and n squared 100
// times.
BENCHMARK(BM_Weld)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddVertex_Surface(benchmark::State& state)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    for (auto _ : state)
    {
        // A new surface per pass, so its growth from empty and its release are both timed, as they
        // are for the vector below.
        Ref<Surface> surface = Ref<Surface>::Adopt(Surface::Create());
        for (int64_t v = 0; v < AppendedVertices; ++v) surface->AddVertex(float(v), 1, 2);
        benchmark::DoNotOptimize(surface->CountVertices());
    }
    state.SetItemsProcessed(state.iterations() * AppendedVertices);
}
BENCHMARK(BM_AddVertex_Surface)->Unit(benchmark::kMillisecond);

void BM_AddVertex_VectorOfFloats(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<float> positions;
        // No reserve beforehand: the vector's reallocations belong to the comparison. It stores
        // the three position floats and nothing else.
        for (int64_t v = 0; v < AppendedVertices; ++v) positions.insert(positions.end(), {float(v), 1, 2});
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetItemsProcessed(state.iterations() * AppendedVertices);
}
BENCHMARK(BM_AddVertex_VectorOfFloats)->Unit(benchmark::kMillisecond);

// A camera's view volume: a box hull whose corners are moved to a frustum
// (near 1, far 1000, 90 degrees), tested against boxes scattered around it.
void BM_FrustumHull_IntersectsAABB(benchmark::State& state)
{
    Ref<ConvexHull> frustum = Ref<ConvexHull>::Adopt(ConvexHull::Box(1, 1, 1));
    const float nearrange = 1;
    const float farrange = 1000;
    for (int i = 0; i < 8; ++i)
    {
        Vec3 corner = frustum->GetVertex(i);
        // The sign of the box corner's z picks the plane it moves to. Doubling turns a corner at
        // 0.5 into a half-width equal to the depth, 0.5 * 2 * 1000 = 1000 at the far plane, which
        // is the 90 degree opening.
        float depth = corner.z < 0 ? nearrange : farrange;
        frustum->SetVertex(i, corner.x * 2 * depth, corner.y * 2 * depth, depth);
    }
    // Runs once all eight corners are in place and before the first intersection test.
    frustum->Build();
    std::mt19937 random(2);
    // Reaches past the far plane and behind the camera, so the boxes are a mix of hits and misses;
    // the fixed seed repeats the same mix in each run.
    std::uniform_real_distribution<float> place(-1200, 1200);
    std::uniform_real_distribution<float> grow(1, 50);
    std::vector<AABB> boxes;
    for (int b = 0; b < CulledBoxes; ++b)
    {
        Vec3 low(place(random), place(random), place(random));
        float size = grow(random);
        boxes.emplace_back(low, low + Vec3(size, size, size));
    }
    int64_t seen = 0;
    for (auto _ : state)
        for (const AABB& box : boxes) seen += frustum->IntersectsAABB(box) ? 1 : 0;
    // seen adds up over all passes, so dividing by the iterations gives the boxes visible in one.
    state.counters["visible"] = static_cast<double>(seen) / state.iterations();
    state.SetItemsProcessed(state.iterations() * CulledBoxes);
}
BENCHMARK(BM_FrustumHull_IntersectsAABB)->Unit(benchmark::kMillisecond);
}
