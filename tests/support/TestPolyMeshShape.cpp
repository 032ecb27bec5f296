/*
 * Keeps a mesh as a flat list of corner floats and answers queries by testing its triangles one
 * after another. Make appends a surface's triangles and recomputes the box; Pick and Extract
 * rebuild each triangle from the list through TriangleAt. A triangle's number is its place in that
 * list, so triangles added later never renumber earlier ones.
 */
#include "support/TestPolyMeshShape.h"

#include "graphics/Surface.h"
#include "math/Math.h"
#include "math/PickInfo.h"
#include "math/Triangle.h"

namespace {
Triangle TriangleAt(const std::vector<float>& corners, int t)
{
    // Triangle 2, for example, starts at float 18; t must be below CountTriangles.
    const float* c = &corners[static_cast<size_t>(t) * 9];
    Triangle triangle(Vec3(c[0], c[1], c[2]), Vec3(c[3], c[4], c[5]), Vec3(c[6], c[7], c[8]));
    // Runs before the triangle is handed out, as Pick reads its plane and Extract its bounds.
    triangle.Update();
    return triangle;
}
}

Shape* TestPolyMeshShape::Make(TestPhysicsDriver* driver, Surface* surface, Shape* shape)
{
    TestPolyMeshShape* mesh = nullptr;
    if (shape == nullptr)
    {
        mesh = new TestPolyMeshShape;
        mesh->owner = driver;
        mesh->driver = driver;
        mesh->kind = PolyMeshShape;
    }
    else
    {
        mesh = dynamic_cast<TestPolyMeshShape*>(shape);
        if (mesh == nullptr) return nullptr;
    }
    // Surfaces of other primitive types add nothing, yet the shape is still returned.
    if (surface != nullptr && surface->primitivetype == Surface::Triangles)
    {
        for (int t = 0; t < surface->CountTriangles(); ++t)
            for (int k = 0; k < 3; ++k)
            {
                Vec3 p = surface->GetVertexPosition(surface->GetTriangleVertex(t, k));
                mesh->corners.insert(mesh->corners.end(), {p.x, p.y, p.z});
            }
    }
    // Goes over all corners, those of earlier calls included, with the first one as the seed. A
    // mesh without corners keeps the box it had.
    for (size_t n = 0; n < mesh->corners.size(); n += 3)
    {
        Vec3 p(mesh->corners[n], mesh->corners[n + 1], mesh->corners[n + 2]);
        if (n == 0)
        {
            mesh->aabb.min = p;
            mesh->aabb.max = p;
        }
        mesh->aabb.min = Math::Min(mesh->aabb.min, p);
        mesh->aabb.max = Math::Max(mesh->aabb.max, p);
    }
    mesh->aabb.Update();
    return mesh;
}

bool TestPolyMeshShape::Pick(const Vec3& p0, const Vec3& p1, PickInfo& result, const Vec3& radius, bool closest)
{
    if (owner != nullptr) ++owner->shapepicks;
    float r = Math::Max(radius.x, Math::Max(radius.y, radius.z));
    bool found = false;
    float nearest = 0;
    for (int t = 0; t < CountTriangles(); ++t)
    {
        Triangle triangle = TriangleAt(corners, t);
        Vec3 hit;
        if (!triangle.IntersectsLine(p0, p1, hit, r)) continue;
        float distance = hit.DistanceToPoint(p0);
        // The found test matters because nearest starts at 0, which would reject the first hit. Of
        // two equally distant hits the lower triangle number stays.
        if (found && distance >= nearest) continue;
        found = true;
        nearest = distance;
        result.position = hit;
        result.normal = triangle.plane.GetNormal();
        result.triangle = t;
        if (!closest) break;
    }
    return found;
}

Surface* TestPolyMeshShape::Extract(const AABB& box)
{
    Surface* surface = nullptr;
    for (int t = 0; t < CountTriangles(); ++t)
    {
        Triangle triangle = TriangleAt(corners, t);
        if (!triangle.aabb.IntersectsAABB(box)) continue;
        // Made at the first match only, so that a box touching nothing yields null.
        if (surface == nullptr) surface = Surface::Create();
        // Corners are not shared: the second triangle kept gets vertices 3, 4 and 5.
        int first = surface->CountVertices();
        for (int k = 0; k < 3; ++k) surface->AddVertex(triangle[k].x, triangle[k].y, triangle[k].z);
        surface->AddTriangle(first, first + 1, first + 2);
    }
    return surface;
}
