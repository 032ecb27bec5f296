#pragma once
// Surfaces that shape tests build shapes of, on whatever graphics driver is current.
#include <array>
#include <vector>

#include "core/Ref.h"
#include "graphics/Surface.h"
#include "math/Vec3.h"

// A new surface (its creator's reference held) of these vertices and, for triangle surfaces, triangles.
inline Ref<Surface> MakeSurface(const std::vector<Vec3>& vertices, const std::vector<std::array<int, 3>>& triangles,
                                int primitivetype = Surface::Triangles)
{
    Ref<Surface> surface = Ref<Surface>::Adopt(Surface::Create());
    surface->primitivetype = primitivetype;
    for (const Vec3& v : vertices) surface->AddVertex(v);
    for (const std::array<int, 3>& t : triangles) surface->AddTriangle(t[0], t[1], t[2]);
    return surface;
}

// The eight corners of the unit cube from (0, 0, 0) to (1, 1, 1), no triangles.
inline std::vector<Vec3> CubeCorners()
{
    std::vector<Vec3> corners;
    for (int n = 0; n < 8; ++n) corners.emplace_back(n & 1 ? 1.0f : 0.0f, n & 2 ? 1.0f : 0.0f, n & 4 ? 1.0f : 0.0f);
    return corners;
}

// A closed prism of height 1 over the L (0,0) (2,0) (2,1) (1,1) (1,2) (0,2) in
// x and z, wound outward: two arms around the notch at x > 1, z > 1.
inline Ref<Surface> LPrism()
{
    const float outline[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    std::vector<Vec3> vertices;
    for (float y : {0.0f, 1.0f})
        for (const auto& corner : outline) vertices.emplace_back(corner[0], y, corner[1]);
    std::vector<std::array<int, 3>> triangles;
    // The outline fans out from its first corner, which sees every other one.
    for (int c = 1; c < 5; ++c)
    {
        triangles.push_back({0, c, c + 1});
        triangles.push_back({6, 6 + c + 1, 6 + c});
    }
    for (int c = 0; c < 6; ++c)
    {
        int next = (c + 1) % 6;
        triangles.push_back({c, 6 + next, next});
        triangles.push_back({c, 6 + c, 6 + next});
    }
    return MakeSurface(vertices, triangles);
}
