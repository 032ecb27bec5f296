// The terrain's height samples: reading, writing, the raw height file, the
// patches a sample belongs to and the boxes that follow the heights.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ClampToInteger.h"
#include "core/Stream.h"
#include "files/FileSystem.h"
#include "math/Math.h"
#include "terrain/HeightFile.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainPatch.h"

namespace {
// The 32-bit float nearest the square root of one half: the weight of a diagonal neighbour.
const float DiagonalWeight = 0.70710677f;
// Sample normals: the height scale per horizontal step, in these units.
const double NormalHeightUnits = 100.0;
const double NormalHeightDivisor = 255.0;
const double RadiansToDegrees = 57.2957795;
// The sample coordinates of a world position and their two neighbours on each axis.
struct SampleSpot
{
    int x0, x1, z0, z1;
    double tx, tz;
};
}

float Terrain::GetHeight(int x, int z)
{
    if (samples == nullptr || x < 0 || z < 0 || x >= size || z >= size) return 0;
    return samples[static_cast<size_t>(z) * size + x] / static_cast<float>(LargestSample);
}

void Terrain::SetHeight(int x, int z, float height, bool update)
{
    if (samples == nullptr || x < 0 || z < 0 || x >= size || z >= size) return;
    // NaN counts as the lowest height.
    float clamped = height >= 0 ? Math::Clamp(height, 0, 1) : 0.0f;
    int value = std::clamp(static_cast<int>(Math::Round(clamped * LargestSample)), 0, LargestSample);
    samples[static_cast<size_t>(z) * size + x] = static_cast<unsigned short>(value);
    DropShapeMeshes();

    TerrainPatch* touched[4];
    int count = GetPatchesAt(x, z, touched);
    if (update)
    {
        if (heightmap != nullptr) heightmap->WritePixel(x, z, static_cast<unsigned short>(value), 0, 0);
        UpdateNormalsAround(x, z, x, z);
        for (int i = 0; i < count; ++i)
        {
            touched[i]->UpdateAABB(LocalAABB | GlobalAABB | RecursiveAABB);
            touched[i]->UpdateOctree(false);
        }
        return;
    }
    if (!normalsdirty)
    {
        editsonly = true;
        editedlow = iVec2(x, z);
        editedhigh = iVec2(x, z);
    }
    else if (editsonly)
    {
        editedlow = iVec2(std::min(editedlow.x, x), std::min(editedlow.y, z));
        editedhigh = iVec2(std::max(editedhigh.x, x), std::max(editedhigh.y, z));
    }
    normalsdirty = true;
    for (int i = 0; i < count; ++i) touched[i]->boundsdirty = true;
    boundsdirty = true;
}

void Terrain::SetElevation(int x, int z, float elevation, bool update)
{
    SetHeight(x, z, elevation / scale.y, update);
}

// World x and z to samples: x / scale.x + size / 2, z / scale.z + size / 2.
static SampleSpot SpotOf(float x, float z, const Vec3& scale, int size)
{
    double fx = static_cast<double>(x) / scale.x + size / 2.0;
    double fz = static_cast<double>(z) / scale.z + size / 2.0;
    SampleSpot spot;
    spot.x0 = WholeFloor(fx);
    spot.x1 = WholeCeil(fx);
    spot.z0 = WholeFloor(fz);
    spot.z1 = WholeCeil(fz);
    spot.tx = spot.x0 == spot.x1 ? 0 : fx - spot.x0;
    spot.tz = spot.z0 == spot.z1 ? 0 : fz - spot.z0;
    return spot;
}

float Terrain::GetElevation(float x, float z)
{
    SampleSpot spot = SpotOf(x, z, scale, size);
    double h00 = GetHeight(spot.x0, spot.z0);
    double h10 = GetHeight(spot.x1, spot.z0);
    double h01 = GetHeight(spot.x0, spot.z1);
    double h11 = GetHeight(spot.x1, spot.z1);
    double a = h00 * (1 - spot.tx) + h10 * spot.tx;
    double b = h01 * (1 - spot.tx) + h11 * spot.tx;
    return static_cast<float>((a * (1 - spot.tz) + b * spot.tz) * scale.y);
}

Vec3 Terrain::GetSampleNormal(int x, int z)
{
    const float w = DiagonalWeight;
    const float s = 1 + 2 * w;
    auto h = [this](int i, int j) { return GetHeight(i, j); };
    float left = (w * h(x - 1, z - 1) + h(x - 1, z) + w * h(x - 1, z + 1)) / s;
    float right = (w * h(x + 1, z - 1) + h(x + 1, z) + w * h(x + 1, z + 1)) / s;
    float back = (w * h(x - 1, z - 1) + h(x, z - 1) + w * h(x + 1, z - 1)) / s;
    float front = (w * h(x - 1, z + 1) + h(x, z + 1) + w * h(x + 1, z + 1)) / s;
    float nx = left - right;
    float nz = back - front;
    float t = Math::Clamp(nx * nx + nz * nz, 0, 1);
    float ny = std::sqrt(1 - t);
    float k = static_cast<float>((scale.y * NormalHeightUnits / scale.x) / NormalHeightDivisor);
    // A terrain without height is level everywhere.
    if (!(k != 0) || !std::isfinite(k)) return Vec3(0, 1, 0);
    ny = ny / k;
    return Vec3(nx, ny, nz).Normalize();
}

Vec3 Terrain::GetNormal(float x, float z)
{
    SampleSpot spot = SpotOf(x, z, scale, size);
    float tx = static_cast<float>(spot.tx);
    float tz = static_cast<float>(spot.tz);
    Vec3 p = GetSampleNormal(spot.x0, spot.z0);
    Vec3 q = GetSampleNormal(spot.x1, spot.z0);
    Vec3 u = GetSampleNormal(spot.x0, spot.z1);
    Vec3 w = GetSampleNormal(spot.x1, spot.z1);
    Vec3 a = q * tx + p * (1 - tx);
    Vec3 b = w * tx + u * (1 - tx);
    return b * tz + a * (1 - tz);
}

float Terrain::GetSlope(float x, float z)
{
    double up = std::clamp(static_cast<double>(GetNormal(x, z).y), -1.0, 1.0);
    return static_cast<float>(90 - std::asin(up) * RadiansToDegrees);
}

float Terrain::GetSlopeRounding()
{
    // Each sample is off by up to half a height step, so the rise between two
    // neighbours by up to a whole one; an angle changes by at most its
    // tangent's change (in radians).
    double step = std::fabs(static_cast<double>(scale.y)) / LargestSample;
    double spacing = std::min(std::fabs(static_cast<double>(scale.x)), std::fabs(static_cast<double>(scale.z)));
    if (!(spacing > 0)) return 0;
    return static_cast<float>(step / spacing * RadiansToDegrees);
}

int Terrain::GetPatchesAt(int x, int z, TerrainPatch* out[4])
{
    // Negative samples belong to no patch (the integer division would put -1 in patch 0).
    if (x < 0 || z < 0) return 0;
    int px = x / PatchSize;
    int pz = z / PatchSize;
    int rx = x - px * PatchSize;
    int rz = z - pz * PatchSize;
    if (px >= patchcount || pz >= patchcount) return 0;
    int count = 0;
    out[count++] = GetPatch(px, pz);
    if (pz > 0 && rz == 0)
    {
        if (px > 0 && rx == 0)
        {
            out[count++] = GetPatch(px - 1, pz - 1);
            out[count++] = GetPatch(px - 1, pz);
        }
        out[count++] = GetPatch(px, pz - 1);
    }
    else if (px > 0 && rx == 0)
        out[count++] = GetPatch(px - 1, pz);
    return count;
}

void Terrain::UpdatePatchBounds(int x0, int z0, int x1, int z1)
{
    if (x0 == 0 && z0 == 0 && x1 == size - 1 && z1 == size - 1)
    {
        boundsdirty = false;
        UpdateAllPatchBoxes();
        return;
    }
    // The patches that hold the rectangle's samples: a sample on a patch's
    // near edge is the far edge of the patch before it too.
    x0 = std::max(x0, 0);
    z0 = std::max(z0, 0);
    x1 = std::min(x1, size - 1);
    z1 = std::min(z1, size - 1);
    if (x0 <= x1 && z0 <= z1)
    {
        auto first = [](int sample) {
            return sample > 0 && sample % PatchSize == 0 ? sample / PatchSize - 1 : sample / PatchSize;
        };
        for (int px = first(x0); px <= x1 / PatchSize; ++px)
            for (int pz = first(z0); pz <= z1 / PatchSize; ++pz)
                if (TerrainPatch* patch = GetPatch(px, pz)) patch->boundsdirty = true;
    }
    boundsdirty = false;
    UpdateDirtyPatchBoxes();
}

void Terrain::UpdateDirtyPatchBoxes()
{
    for (const std::unique_ptr<TerrainPatch>& patch : patches)
    {
        if (!patch->boundsdirty) continue;
        patch->UpdateAABB(LocalAABB | GlobalAABB | RecursiveAABB);
        patch->UpdateOctree(false);
    }
}

bool Terrain::LoadHeightmap(const std::string& path, float heightscale, int bytespersample)
{
    if (samples == nullptr) return false;
    Stream* stream = FileSystem::ReadFile(path);
    if (stream == nullptr) return false;
    std::vector<unsigned short> read;
    bool loaded = HeightFile::Read(stream, size, bytespersample, heightscale, byteheightscale, read);
    stream->Release();
    if (!loaded) return false;
    std::copy(read.begin(), read.end(), samples);
    DropShapeMeshes();
    normalsdirty = true;
    editsonly = false;
    boundsdirty = false;
    UpdateAllPatchBoxes();
    return true;
}

void Terrain::ReadHeightmapTexture()
{
    if (heightmap == nullptr || samples == nullptr) return;
    if (heightmap->GetReadBackSize(0) != size * size * static_cast<int>(sizeof(unsigned short))) return;
    heightmap->GetPixels(reinterpret_cast<char*>(samples), 0, 0, 0);
    DropShapeMeshes();
    // The boxes follow the heights read at the next update.
    for (const std::unique_ptr<TerrainPatch>& patch : patches) patch->boundsdirty = true;
    boundsdirty = true;
}
