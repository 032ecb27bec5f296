#pragma once
#include <vector>

class Mat4;
class Surface;
class TerrainPatch;

// One input of a tile build: the triangles of a surface and the matrix that
// places them in the world. The triangles are copied on the main thread when
// the tile gathers its geometry, so that the worker thread that builds the
// tile never reads a surface the main thread may change meanwhile; the copy
// holds plain numbers only.
class NavGeom
{
public:
    // A copy of the triangles of a triangle surface (none for other primitive
    // types), placed by matrix. Triangles with a vertex number outside the
    // surface's vertices are left out.
    static NavGeom FromSurface(Surface* surface, const Mat4& matrix);
    // The ground of a terrain patch: its (64 + 1) x (64 + 1) samples as a
    // grid of vertices, numbered row by row along z, two triangles per square,
    // in world space by the terrain's scale alone (its position and rotation
    // are not applied). Vertices on the terrain's far edges, whose samples
    // lie outside it, take the last sample's height.
    static NavGeom FromTerrainPatch(TerrainPatch* patch);

    int CountTriangles() const { return static_cast<int>(indices.size() / 3); }
    // Corner 0 to 2 of a triangle, in world space, into three floats.
    void GetCorner(int triangle, int corner, float* out) const;

    std::vector<float> vertices;  // x, y, z of each vertex in the surface's own space
    std::vector<int> indices;     // three vertex numbers per triangle, each below the vertex count
    // Rows i, j, k and t of the placing matrix, four floats each; identity for a new record.
    float matrix[16]{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
