// Surface: transforming, appending, flipping, texture mapping and picking.
#include <vector>

#include "core/Ref.h"
#include "graphics/Surface.h"
#include "math/Math.h"
#include "math/Triangle.h"
#include "physics/PhysicsDriver.h"
#include "physics/Shape.h"

namespace {
// Texture mapping modes.
const int CoordinatesMapping = 0;
// Callers pass these numbers as a plain int, so they must stay in step with the modes listed at
// the declaration of MapTexCoords.
const int PlanarMapping = 1;
const int BoxMapping = 2;
const int SphericalMapping = 3;
const int CylindricalMapping = 4;

// m applied to a direction: rotation and scale, no translation.
Vec3 ApplyToDirection(const Mat4& m, const Vec3& v)
{
    // The rows i, j and k are the images of the three axes: (0, 0, 1) comes out as m.k. Scale
    // stays in the result, so callers that need a unit vector normalise it themselves.
    return Vec3(v.x * m.i.x + v.y * m.j.x + v.z * m.k.x, v.x * m.i.y + v.y * m.j.y + v.z * m.k.y,
                v.x * m.i.z + v.y * m.j.z + v.z * m.k.z);
}
}

// Bakes the matrix into the stored arrays, so successive calls accumulate.
void Surface::Transform(const Mat4& matrix)
{
    int count = CountVertices();
    for (int v = 0; v < count; ++v)
    {
        Vec3 p = matrix * GetVertexPosition(v);
        SetVertexPosition(v, p);
        if (normals != nullptr) SetVertexNormal(v, ApplyToDirection(matrix, GetVertexNormal(v)));
        if (binormals != nullptr)
        {
            Vec3 b = ApplyToDirection(matrix, GetVertexBinormal(v));
            SetVertexBinormal(v, b.x, b.y, b.z);
        }
        if (tangents != nullptr)
        {
            Vec3 t = ApplyToDirection(matrix, GetVertexTangent(v));
            SetVertexTangent(v, t.x, t.y, t.z);
        }
        // The first vertex seeds the box, so the extents from before the move don't linger in it.
        // Without vertices min and max stay as they were.
        if (v == 0)
        {
            aabb.min = p;
            aabb.max = p;
        }
        else
        {
            aabb.min = Math::Min(aabb.min, p);
            aabb.max = Math::Max(aabb.max, p);
        }
    }
    aabb.Update();
}

void Surface::Translate(float x, float y, float z)
{
    Mat4 matrix;
    matrix.SetTranslation(x, y, z);
    Transform(matrix);
}

// Turns about the surface's own origin, not the middle of its box, so an off-centre mesh also
// changes place.
void Surface::Rotate(float pitch, float yaw, float roll)
{
    Mat4 matrix;
    matrix.SetRotation(pitch, yaw, roll);
    Transform(matrix);
}

void Surface::Scale(float x, float y, float z)
{
    Mat4 matrix;
    matrix.SetScale(Vec3(x, y, z));
    Transform(matrix);
}

void Surface::Add(Surface* target, const Mat4& matrix)
{
    if (target == nullptr) return;
    // Taken before anything is appended, as the offset for the copied indices: with 4 vertices
    // already in target, index 2 becomes 6.
    int base = target->CountVertices();
    int count = CountVertices();
    for (int v = 0; v < count; ++v)
    {
        Vec3 p = matrix * GetVertexPosition(v);
        Vec3 normal = ApplyToDirection(matrix, GetVertexNormal(v)).Normalize();
        Vec3 binormal = ApplyToDirection(matrix, GetVertexBinormal(v)).Normalize();
        Vec3 tangent = ApplyToDirection(matrix, GetVertexTangent(v)).Normalize();
        int k = target->AddVertex(p, normal, GetVertexTexCoords(v, 0), GetVertexTexCoords(v, 1), GetVertexColor(v));
        target->SetVertexBinormal(k, binormal.x, binormal.y, binormal.z);
        target->SetVertexTangent(k, tangent.x, tangent.y, tangent.z);
    }
    int total = CountIndices();
    // The indices follow the vertices because AddIndice treats a number with no vertex behind it
    // as a fatal error.
    for (int i = 0; i < total; ++i) target->AddIndice(GetIndice(i) + base);
}

void Surface::FlipNormals()
{
    int triangles = CountTriangles();
    for (int t = 0; t < triangles; ++t)
    {
        // Exchanging the outer corners turns (a, b, c) into (c, b, a), which reverses the winding.
        // Other primitive types count 0 triangles and only get their normals negated.
        int first = GetTriangleVertex(t, 0);
        SetTriangleVertex(t, 0, GetTriangleVertex(t, 2));
        SetTriangleVertex(t, 2, first);
    }
    int count = CountVertices();
    for (int v = 0; v < count; ++v) SetVertexNormal(v, -GetVertexNormal(v));
    UploadArrays();
}

Vec3 Surface::GetTriangleNormal(int triangle)
{
    // Worked out from the current positions; the stored vertex normals play no part.
    Triangle corners(GetVertexPosition(GetTriangleVertex(triangle, 0)),
                     GetVertexPosition(GetTriangleVertex(triangle, 1)),
                     GetVertexPosition(GetTriangleVertex(triangle, 2)));
    return corners.GetNormal();
}

void Surface::MapTexCoords(int mode, const Mat4& matrix, float scaleu, float scalev, int set)
{
    // Into the matrix's space: the inverse of the matrix applied.
    Mat4 inverse = matrix.Inverse();
    if (mode == BoxMapping)
    {
        // A corner shared by faces that project along different axes needs different coordinates
        // for each, so every index first gets its own vertex.
        SplitVertices();
        int triangles = CountTriangles();
        for (int t = 0; t < triangles; ++t)
        {
            Vec3 n = ApplyToDirection(inverse, GetTriangleNormal(t)).Normalize();
            float x = Math::Abs(n.x);
            float y = Math::Abs(n.y);
            float z = Math::Abs(n.z);
            // The largest component picks the axis to drop: (0.2, -0.9, 0.4) gives 1, hence x and
            // z. On ties y wins over x and z, and z wins over x.
            int axis = x > y ? (x > z ? 0 : 2) : (z > y ? 2 : 1);
            for (int k = 0; k < 3; ++k)
            {
                int v = GetTriangleVertex(t, k);
                Vec3 p = inverse * GetVertexPosition(v);
                Vec2 coords = axis == 0 ? Vec2(p.z, p.y) : axis == 1 ? Vec2(p.x, p.z) : Vec2(p.x, p.y);
                SetVertexTexCoords(v, coords.x * scaleu, coords.y * scalev, set);
            }
        }
        // Joins the corners that ended up identical. Vertex numbers held from before the call are
        // no longer valid, and vertices no index uses are gone.
        Weld(0);
        UpdateTangentsAndBinormals();
        return;
    }

    int count = CountVertices();
    for (int v = 0; v < count; ++v)
    {
        Vec3 p = inverse * GetVertexPosition(v);
        Vec2 coords = GetVertexTexCoords(v, set);
        switch (mode)
        {
        case CoordinatesMapping:
        {
            // Treated as a point with z 0, so translation counts: a matrix moved by 0.25 in x
            // turns 0.75 into 0.5 before scaleu applies.
            Vec3 mapped = inverse * Vec3(coords.x, coords.y, 0);
            coords = Vec2(mapped.x, mapped.y);
            break;
        }
        case PlanarMapping: coords = Vec2(p.x, p.z); break;
        case SphericalMapping:
        {
            // The second coordinate runs from 1 to 2, as maps made for the engine expect.
            Vec3 q = p.Normalize();
            // The direction (0.6, 0.8, 0) gives (0.8, 1.1). z is not used, so points mirrored in z
            // share coordinates.
            coords = Vec2(q.x / 2 + 0.5f, 1 - q.y / 2 + 0.5f);
            break;
        }
        case CylindricalMapping:
        {
            Vec3 q = p.Normalize();
            // Only the first coordinate uses the unit vector; the second is the height itself: (3,
            // 4, 0) gives (0.8, 4).
            coords = Vec2(q.x / 2 + 0.5f, p.y);
            break;
        }
        // An unknown mode keeps the existing coordinates, which are still scaled below.
        default: break;
        }
        SetVertexTexCoords(v, coords.x * scaleu, coords.y * scalev, set);
    }
    UpdateTangentsAndBinormals();
}

Shape* Surface::BuildPickShape(int)
{
    PhysicsDriver* physics = PhysicsDriver::GetCurrent();
    if (physics == nullptr || primitivetype != Triangles || CountTriangles() == 0) return nullptr;
    return Shape::PolyMesh(this);
}

bool Surface::Pick(const Vec3& p0, const Vec3& p1, PickInfo& result, const Vec3& radius, bool closest)
{
    // Adopt takes over the reference BuildPickShape hands out. A null result is not remembered, so
    // the next call tries again.
    if (pickshape == nullptr) pickshape = Ref<Shape>::Adopt(BuildPickShape(0));
    if (pickshape == nullptr) return false;
    return pickshape->Pick(p0, p1, result, radius, closest);
}

Surface* Surface::Extract(const AABB& box)
{
    if (pickshape == nullptr) pickshape = Ref<Shape>::Adopt(BuildPickShape(0));
    if (pickshape == nullptr) return nullptr;
    return pickshape->Extract(box);
}
