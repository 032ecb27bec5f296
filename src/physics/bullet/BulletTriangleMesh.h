#pragma once
#include <memory>
#include <vector>

#include "physics/bullet/BulletPart.h"

class btBvhTriangleMeshShape;

// A static triangle mesh: the engine keeps its vertex and index arrays (the
// library reads them in place, through a bounding-volume tree of its own), so
// that the mesh can be rebuilt at a scale and its triangles extracted. Bodies
// with a mesh never move in the library.
class BulletTriangleMesh : public BulletPart
{
public:
    // Three floats per vertex, three vertex numbers per triangle (each below the vertex count).
    struct Arrays
    {
        std::vector<float> vertices;
        std::vector<int> indices;

        int CountVertices() const { return static_cast<int>(vertices.size() / 3); }
        int CountTriangles() const { return static_cast<int>(indices.size() / 3); }
        Vec3 GetVertex(int v) const { return Vec3(vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2]); }
    };

    explicit BulletTriangleMesh(Arrays arrays);

    int Kind() const override;
    // The mesh itself at scale 1, a scaled copy of the arrays otherwise. No
    // triangles: an empty collision.
    std::unique_ptr<BulletCollision> MakeCollision(const Vec3& scale = Vec3(1, 1, 1)) const override;
    // Each triangle.
    void ForEachPolygon(const PolygonFunction& polygon) const override;
    bool GetBounds(AABB& bounds) const override;

    const Arrays& GetArrays() const { return *arrays; }
    // The numbers of the triangles whose bounds touch the box, in ascending order.
    std::vector<int> TrianglesIn(const AABB& box) const;

private:
    std::shared_ptr<const Arrays> arrays;
    std::shared_ptr<btBvhTriangleMeshShape> library;  // the mesh at scale 1; null without triangles
};
