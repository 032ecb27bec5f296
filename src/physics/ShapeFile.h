#pragma once
#include <vector>

#include "math/Vec3.h"

class Stream;

// One part of a shape file: its type, the points of a convex hull or the
// vertices of a polygon mesh, and a mesh's triangles (three vertex numbers
// each, below the part's vertex count).
struct ShapeFilePart
{
    int type = 0;
    std::vector<Vec3> points;
    std::vector<int> indices;
};

// The shape file, little-endian throughout: "PHY" and a zero byte, the
// version (2), the part count, then each part as its type followed by what
// the type holds. A convex hull (type 5) holds a point count and the points,
// three floats each; a polygon mesh (type 6) a vertex count, a triangle
// count, the vertices and the triangles, three vertex numbers each. A part
// of any other type is its type alone. A negative count counts nothing.
class ShapeFile
{
public:
    static constexpr int Version = 2;
    static constexpr int ConvexHullPart = 5;
    static constexpr int PolyMeshPart = 6;

    // The parts of the file in stream. The bytes come from outside: a file
    // that ends early, counts more than it holds or names a vertex its part
    // lacks is refused with an error line and false.
    static bool Read(Stream* stream, std::vector<ShapeFilePart>& parts);
};
