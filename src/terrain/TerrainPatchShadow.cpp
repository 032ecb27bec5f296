// What a terrain patch gives a projected shadow to fall on.
#include <algorithm>
#include <cmath>

#include "graphics/Surface.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainPatch.h"

namespace {
// A box coordinate as a sample number, held to limit (a huge or broken box covers the whole terrain, no more).
int SampleOf(double value, int limit)
{
    if (!(value == value)) return 0;
    return static_cast<int>(std::clamp(value, -1.0, static_cast<double>(limit)));
}
}

void TerrainPatch::AddShadowReceiverGeometry(ShadowReceiver& receiver)
{
    if (terrain == nullptr || receiver.surface == nullptr) return;
    const int size = terrain->GetSize();
    const Vec3& spacing = terrain->scale;
    if (size < 2 || spacing.x == 0 || spacing.z == 0) return;
    const float half = size / 2.0f;
    // The samples under the box, kept to this patch's own (a neighbour adds its cells itself).
    int x0 = SampleOf(std::floor(receiver.box.min.x / spacing.x + half), size);
    int z0 = SampleOf(std::floor(receiver.box.min.z / spacing.z + half), size);
    int x1 = SampleOf(std::ceil(receiver.box.max.x / spacing.x + half), size);
    int z1 = SampleOf(std::ceil(receiver.box.max.z / spacing.z + half), size);
    x0 = std::max(x0, gridx * Terrain::PatchSize);
    z0 = std::max(z0, gridz * Terrain::PatchSize);
    x1 = std::min({x1, (gridx + 1) * Terrain::PatchSize, size - 1});
    z1 = std::min({z1, (gridz + 1) * Terrain::PatchSize, size - 1});
    if (x1 <= x0 || z1 <= z0) return;

    Surface* surface = receiver.surface;
    const int first = surface->CountVertices();
    const int columns = x1 - x0 + 1;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            surface->AddVertex(Vec3((x - half) * spacing.x, terrain->GetHeight(x, z) * spacing.y, (z - half) * spacing.z),
                               Vec3(0, 1, 0), Vec2(0), Vec2(0), Vec4(1, 1, 1, 1));
    for (int z = 0; z < z1 - z0; ++z)
        for (int x = 0; x < x1 - x0; ++x)
        {
            int a = first + z * columns + x;
            int b = a + 1;
            int c = a + columns;
            int d = c + 1;
            surface->AddTriangle(a, c, b);
            surface->AddTriangle(b, c, d);
        }
}
