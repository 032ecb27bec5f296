// Ray picks against a polygon-mesh shape of about 100,000 triangles: through
// the engine's shape (nearest hit and first hit) against the bare library's
// rayTestSingle on a mesh of the same arrays, in the same run. The rays are
// the same for all three: vertical rays over a rolling terrain-like mesh, and
// slanted rays across it. Compare the items per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "core/Ref.h"
#include "graphics/Surface.h"
#include "math/PickInfo.h"
#include "physics/Shape.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"

namespace {
const int QuadsPerSide = 224;  // 2 x 224 x 224 = 100,352 triangles
const float Spacing = 0.5f;
const int RayCount = 1024;

struct Mesh
{
    std::vector<float> vertices;
    std::vector<int> indices;
};

// A rolling grid in x and z, heights from a few waves.
Mesh RollingGrid()
{
    // Vertices are stored row by row, so the one at (x, z) has the index z * 225 + x. The waves
    // add up to heights within -3 to 3, which Rays relies on.
    Mesh mesh;
    int side = QuadsPerSide + 1;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
        {
            float height = 2 * std::sin(x * 0.11f) * std::cos(z * 0.07f) + std::sin((x + z) * 0.31f);
            mesh.vertices.insert(mesh.vertices.end(), {x * Spacing, height, z * Spacing});
        }
    for (int z = 0; z < QuadsPerSide; ++z)
        for (int x = 0; x < QuadsPerSide; ++x)
        {
            // Both triangles share the diagonal from a to a + side + 1 and wind so that their
            // normals point up, towards the rays' starts. The first quad gives 0, 226, 1 and 0,
            // 225, 226.
            int a = z * side + x;
            mesh.indices.insert(mesh.indices.end(), {a, a + side + 1, a + 1, a, a + side, a + side + 1});
        }
    return mesh;
}

struct Ray
{
    btVector3 from;
    btVector3 to;
};

// Half straight down, half slanted across several cells; all within the grid.
std::vector<Ray> Rays()
{
    // The fixed seed gives every benchmark the same rays.
    std::mt19937 random(23);
    float extent = QuadsPerSide * Spacing;
    // The grid is 224 x 0.5 = 112 units wide, so starts lie between 5 and 107. The margin must
    // exceed the slant below: a slanted ray ends at x 111 at most and z 2 at least, still over the
    // mesh.
    std::uniform_real_distribution<float> across(5, extent - 5);
    std::vector<Ray> rays;
    for (int n = 0; n < RayCount; ++n)
    {
        btVector3 top(across(random), 10, across(random));
        // Both kinds drop from y = 10 to y = -10, through the whole height range of the mesh. The
        // slanted ones also cross 8 cells in x and 6 in z.
        btVector3 bottom = n % 2 == 0 ? top - btVector3(0, 20, 0) : top + btVector3(4, -20, -3);
        rays.push_back({top, bottom});
    }
    return rays;
}

const Mesh& TheMesh()
{
    // Built on first use and then shared, so the engine and the bare library get the same arrays.
    static const Mesh mesh = RollingGrid();
    return mesh;
}

Vec3 ToVec3(const btVector3& v)
{
    return Vec3(v.x(), v.y(), v.z());
}

void EnginePicks(benchmark::State& state, bool closest)
{
    // The drivers are declared before the surface and the shape, so they are still current when
    // those are released.
    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<BulletPhysicsDriver> physics;
    const Mesh& mesh = TheMesh();
    Ref<Surface> surface = Ref<Surface>::Adopt(Surface::Create());
    for (size_t v = 0; v < mesh.vertices.size(); v += 3)
        surface->AddVertex(mesh.vertices[v], mesh.vertices[v + 1], mesh.vertices[v + 2]);
    for (size_t i = 0; i < mesh.indices.size(); i += 3)
        surface->AddTriangle(mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]);
    Ref<Shape> shape = Ref<Shape>::Adopt(Shape::PolyMesh(surface));
    std::vector<Ray> rays = Rays();
    std::vector<std::pair<Vec3, Vec3>> segments;
    // Converted ahead of the timed loop, so the change of vector type is not charged to the
    // engine.
    for (const Ray& ray : rays) segments.emplace_back(ToVec3(ray.from), ToVec3(ray.to));
    int hits = 0;
    for (auto _ : state)
        for (const auto& segment : segments)
        {
            PickInfo pick;
            hits += shape->Pick(segment.first, segment.second, pick, Vec3(), closest);
        }
    // One iteration is a pass over all 1024 rays, so the items per second are rays per second.
    state.SetItemsProcessed(state.iterations() * RayCount);
    // The share makes the runs comparable: a different value in one of them would mean it did not
    // find the same hits, and its speed could not be set against the others.
    state.counters["hit share"] = hits / static_cast<double>(state.iterations() * RayCount);
}

void EngineNearestPicks(benchmark::State& state)
{
    EnginePicks(state, true);
}
BENCHMARK(EngineNearestPicks);

void EngineFirstHitPicks(benchmark::State& state)
{
    EnginePicks(state, false);
}
BENCHMARK(EngineFirstHitPicks);

void BareRayTestSingle(benchmark::State& state)
{
    // A copy, because Bullet's array class takes non-const pointers. It refers to this memory
    // instead of copying it, so the mesh must outlive the shape. The strides are in bytes: 12 for
    // three ints and 12 for three floats.
    Mesh mesh = TheMesh();
    btTriangleIndexVertexArray arrays(static_cast<int>(mesh.indices.size() / 3), mesh.indices.data(), 3 * sizeof(int),
                                      static_cast<int>(mesh.vertices.size() / 3), mesh.vertices.data(),
                                      3 * sizeof(float));
    // The constructor builds the bounding volume tree, here with quantized boxes, so that cost
    // falls before the timed loop.
    btBvhTriangleMeshShape shape(&arrays, true);
    // Never added to a world: rayTestSingle is handed the object, shape and transform directly, so
    // no broadphase search is timed.
    btCollisionObject object;
    object.setCollisionShape(&shape);
    std::vector<Ray> rays = Rays();
    int hits = 0;
    for (auto _ : state)
        for (const Ray& ray : rays)
        {
            // The callback keeps the closest hit fraction found so far, so each ray needs a new
            // one; a reused one would discard hits farther than an earlier ray's. Its nearest-hit
            // result corresponds to EngineNearestPicks.
            btCollisionWorld::ClosestRayResultCallback result(ray.from, ray.to);
            btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), ray.from),
                                            btTransform(btMatrix3x3::getIdentity(), ray.to), &object, &shape,
                                            btTransform::getIdentity(), result);
            hits += result.hasHit();
        }
    state.SetItemsProcessed(state.iterations() * RayCount);
    state.counters["hit share"] = hits / static_cast<double>(state.iterations() * RayCount);
}
BENCHMARK(BareRayTestSingle);
}
