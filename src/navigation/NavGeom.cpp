/*
 * Turns terrain patches and triangle surfaces into self-contained triangle lists that a tile build
 * can read. Both makers fill the same record, flat vertex floats plus vertex numbers, but place it
 * differently: terrain vertices are already scaled into place and keep the identity matrix, while
 * surface vertices stay in their own space beside a copied matrix. GetCorner applies that matrix
 * on reading, so callers treat both kinds alike.
 */
#include "navigation/NavGeom.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/Surface.h"
#include "math/Mat4.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainPatch.h"

namespace {
const int FloatsPerVertex = 3;
}

NavGeom NavGeom::FromTerrainPatch(TerrainPatch* patch)
{
    NavGeom geom;
    Terrain* terrain = patch->GetTerrain();
    const int size = terrain->GetSize();
    const int half = size / 2;
    // One more vertex than squares per side, so neighbours share an edge: patch 0 ends at sample
    // 64, where patch 1 begins.
    const int side = Terrain::PatchSize + 1;
    const Vec3 scale = terrain->GetScale();
    geom.vertices.reserve(static_cast<size_t>(side) * side * FloatsPerVertex);
    geom.indices.reserve(static_cast<size_t>(Terrain::PatchSize) * Terrain::PatchSize * 6);
    for (int i = 0; i < side; ++i)
    {
        int samplex = patch->gridx * Terrain::PatchSize + i;
        for (int j = 0; j < side; ++j)
        {
            int samplez = patch->gridz * Terrain::PatchSize + j;
            // The far edges lie one sample past the terrain: they repeat the last one, no cliff down to 0.
            float height = terrain->GetHeight(std::min(samplex, size - 1), std::min(samplez, size - 1));
            // Uses the unclamped sample: with size 512 the last column takes the height of sample
            // 511 but stands at (512 - 256) * scale.x, so the last squares keep their full width.
            geom.vertices.push_back(static_cast<float>(samplex - half) * scale.x);
            geom.vertices.push_back(height * scale.y);
            geom.vertices.push_back(static_cast<float>(samplez - half) * scale.z);
            // The first row and column have no square behind them. At i = 1, j = 1, v is 66 and
            // the triangles are 66, 65, 0 and 66, 0, 1.
            if (i == 0 || j == 0) continue;
            // The square whose far corner is this vertex, wound to face up.
            int v = i * side + j;
            geom.indices.insert(geom.indices.end(), {v, v - 1, v - side - 1, v, v - side - 1, v - side});
        }
    }
    return geom;
}

NavGeom NavGeom::FromSurface(Surface* surface, const Mat4& matrix)
{
    NavGeom geom;
    matrix.CopyTo(geom.matrix);
    if (surface == nullptr || surface->primitivetype != Surface::Triangles || surface->positions == nullptr ||
        surface->indices == nullptr)
        return geom;

    // Straight from the banks: a surface of many triangles is copied once per tile it touches.
    const Bank& positions = *surface->positions->data;
    int vertexcount = surface->positions->CountVertices();
    geom.vertices.resize(static_cast<size_t>(vertexcount) * FloatsPerVertex);
    if (vertexcount > 0) std::memcpy(geom.vertices.data(), positions.GetBuffer(), geom.vertices.size() * sizeof(float));

    const Bank& indexbank = *surface->indices->data;
    int width = surface->bytesperindex;
    // Any other index width leaves a record with vertices but no triangles.
    if (width != 2 && width != 4) return geom;
    // Rounds down: 16 bytes of 2-byte indices hold 8 numbers, so 2 triangles, and the last two
    // numbers are ignored.
    int triangles = indexbank.GetSize() / width / 3;
    geom.indices.reserve(static_cast<size_t>(triangles) * 3);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(indexbank.GetBuffer());
    for (int t = 0; t < triangles; ++t)
    {
        int corners[3];
        bool inside = true;
        for (int c = 0; c < 3; ++c)
        {
            const unsigned char* at = bytes + (t * 3 + c) * width;
            if (width == 4)
            {
                uint32_t value;
                std::memcpy(&value, at, sizeof(value));
                // Would not fit an int; -1 fails the range check below, which drops the triangle.
                corners[c] = value > INT32_MAX ? -1 : static_cast<int>(value);
            }
            else
            {
                uint16_t value;
                std::memcpy(&value, at, sizeof(value));
                corners[c] = value;
            }
            inside = inside && corners[c] >= 0 && corners[c] < vertexcount;
        }
        if (inside) geom.indices.insert(geom.indices.end(), corners, corners + 3);
    }
    return geom;
}

// Checks no ranges: triangle must be below CountTriangles(), and the stored vertex numbers are
// relied on to be valid.
void NavGeom::GetCorner(int triangle, int corner, float* out) const
{
    const float* p = &vertices[static_cast<size_t>(indices[triangle * 3 + corner]) * FloatsPerVertex];
    // A point through the matrix: x along row i, y along row j, z along row k, then row t.
    for (int axis = 0; axis < 3; ++axis)
        out[axis] = p[0] * matrix[axis] + p[1] * matrix[4 + axis] + p[2] * matrix[8 + axis] + matrix[12 + axis];
}
