#include "physics/bullet/BulletTriangleMesh.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

#include "math/Math.h"
#include "physics/Shape.h"
#include "physics/bullet/BulletCollision.h"
#include "physics/bullet/BulletConvert.h"

namespace {
// The library's compressed tree numbers triangles in 21 bits; larger meshes take the plain tree.
const int LargestCompressedMesh = 1 << 21;

// The library's mesh over arrays, which it keeps alive as long as it lives.
std::shared_ptr<btBvhTriangleMeshShape> LibraryMesh(std::shared_ptr<const BulletTriangleMesh::Arrays> arrays)
{
    if (arrays->CountTriangles() == 0) return nullptr;
    // The library reads the arrays through non-const pointers but never writes them.
    auto* view = new btTriangleIndexVertexArray(
        arrays->CountTriangles(), const_cast<int*>(arrays->indices.data()), 3 * sizeof(int),
        arrays->CountVertices(), const_cast<float*>(arrays->vertices.data()), 3 * sizeof(float));
    bool compressed = arrays->CountTriangles() < LargestCompressedMesh;
    auto* mesh = new btBvhTriangleMeshShape(view, compressed);
    return std::shared_ptr<btBvhTriangleMeshShape>(mesh, [view, arrays](btBvhTriangleMeshShape* shape) {
        delete shape;
        delete view;
    });
}

// Collects the numbers of the triangles the library's tree finds near a box.
class TriangleCollector : public btTriangleCallback
{
public:
    void processTriangle(btVector3*, int, int triangle) override { found.push_back(triangle); }

    std::vector<int> found;
};
}

BulletTriangleMesh::BulletTriangleMesh(Arrays given)
    : arrays(std::make_shared<const Arrays>(std::move(given)))
{
    library = LibraryMesh(arrays);
}

int BulletTriangleMesh::Kind() const
{
    return Shape::PolyMeshShape;
}

std::unique_ptr<BulletCollision> BulletTriangleMesh::MakeCollision(const Vec3& scale) const
{
    std::shared_ptr<btBvhTriangleMeshShape> mesh = library;
    if (scale.x != 1 || scale.y != 1 || scale.z != 1)
    {
        auto scaled = std::make_shared<Arrays>(*arrays);
        for (size_t n = 0; n < scaled->vertices.size(); ++n) scaled->vertices[n] *= scale[static_cast<int>(n % 3)];
        mesh = LibraryMesh(scaled);
    }
    if (mesh == nullptr) return std::make_unique<BulletCollision>();
    BulletPiece piece;
    piece.shape = mesh;
    return std::make_unique<BulletCollision>(std::move(piece));
}

void BulletTriangleMesh::ForEachPolygon(const PolygonFunction& polygon) const
{
    for (int t = 0; t < arrays->CountTriangles(); ++t)
    {
        Vec3 corners[3];
        for (int c = 0; c < 3; ++c) corners[c] = arrays->GetVertex(arrays->indices[3 * t + c]);
        polygon(corners, 3);
    }
}

bool BulletTriangleMesh::GetBounds(AABB& bounds) const
{
    if (arrays->CountTriangles() == 0) return false;
    Vec3 low = arrays->GetVertex(arrays->indices[0]);
    Vec3 high = low;
    for (int index : arrays->indices)
    {
        low = Math::Min(low, arrays->GetVertex(index));
        high = Math::Max(high, arrays->GetVertex(index));
    }
    bounds = AABB(low, high);
    return true;
}

std::vector<int> BulletTriangleMesh::TrianglesIn(const AABB& box) const
{
    if (library == nullptr) return {};
    // The tree answers with every triangle of the leaves near the box; each is checked exactly.
    TriangleCollector near;
    library->processAllTriangles(&near, ToBt(box.min), ToBt(box.max));
    std::vector<int> inside;
    for (int t : near.found)
    {
        Vec3 a = arrays->GetVertex(arrays->indices[3 * t]);
        Vec3 b = arrays->GetVertex(arrays->indices[3 * t + 1]);
        Vec3 c = arrays->GetVertex(arrays->indices[3 * t + 2]);
        AABB bounds(Math::Min(a, Math::Min(b, c)), Math::Max(a, Math::Max(b, c)));
        if (bounds.IntersectsAABB(box)) inside.push_back(t);
    }
    std::sort(inside.begin(), inside.end());
    inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
    return inside;
}
