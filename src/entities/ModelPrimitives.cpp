// Model: the primitive builders. Each makes a model with one surface whose
// vertices and triangles come in a fixed order (scripts and the renderer's
// light volumes rely on it): vertex indices count from 0 in the order added.
#include "entities/Model.h"
#include "math/Math.h"

namespace {
const float Radius = 0.5f;
const float HalfHeight = 0.5f;
const int MinSides = 3;
const int MinSegments = 2;
// The most vertices one primitive's mesh may have: over a million, where the
// default sphere has 1,984 and a primitive is a stand-in shape. A count beyond
// it is no count a scene uses (2^31 - 1 sides would need more memory than a
// machine has, and more vertices than a surface's banks can index), and the
// build would hold the program for minutes before failing: it gives nil at once.
const double MaxPrimitiveVertices = 1 << 20;

// The vertex counts of the builders below, in double precision, which every count of sides holds without overflow.
double CylinderVertices(int sides)
{
    return 4.0 * sides;
}

double ConeVertices(int sides)
{
    return 3.0 * (sides + 1.0);
}

double SphereVertices(int segments)
{
    return segments == MinSegments ? 16 : 2.0 * segments * (4.0 * segments - 2);
}

// One face of the box: the fixed axis and its side, the normal, and whether
// its two triangles wind from the first corner forwards.
struct BoxFace
{
    int axis;      // 0 x, 1 y, 2 z: the coordinate the face holds fixed
    float side;    // -1 or 1
    bool forward;  // (0, 1, 2), (0, 2, 3); else (2, 1, 0), (3, 2, 0)
};
const BoxFace BoxFaces[6] = {{2, -1, true}, {2, 1, false}, {0, -1, false},
                             {0, 1, true},  {1, -1, false}, {1, 1, true}};
// The two free coordinates of the four corners, in order, as signs.
const float CornerSigns[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
const float CornerTexCoords[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
// The free coordinates of each fixed axis, in the order the corner signs give
// them: x faces run (y, z) = (-, -), (+, -), (+, +), (-, +).
const int FreeAxes[3][2] = {{2, 1}, {0, 2}, {0, 1}};

// The angle of step i of n around the y axis, the quotient in single precision.
float StepAngle(int i, int n)
{
    return static_cast<float>(i) / static_cast<float>(n) * 360.0f;
}

// A vertex with texture coordinates set 1 at (0, 0) and a white colour.
int Add(Surface* surface, const Vec3& p, const Vec3& n, float u, float v)
{
    return surface->AddVertex(p.x, p.y, p.z, n.x, n.y, n.z, u, v);
}

// The point of the ring at angle and height y.
Vec3 Ring(float angle, float y)
{
    return Vec3(Radius * Math::Cos(angle), y, Radius * Math::Sin(angle));
}
}

void Model::FinishPrimitive()
{
    Surface* surface = surfaces[0];
    localaabb = surface->aabb;
    // The global box starts as the local one, wherever the model stands, until its boxes are next updated.
    aabb = surface->aabb;
    InvalidateRecursiveAABB();
    UpdateOctree(false);
}

Model* Model::Box(Entity* parent)
{
    return Box(1, 1, 1, parent);
}

Model* Model::Box(float size, Entity* parent)
{
    return Box(size, size, size, parent);
}

Model* Model::Box(float width, float height, float depth, Entity* parent)
{
    Model* model = Create(parent);
    if (model == nullptr) return nullptr;
    Surface* surface = model->AddSurface();
    if (surface == nullptr) return model;
    const float half[3] = {width / 2, height / 2, depth / 2};
    for (const BoxFace& face : BoxFaces)
    {
        float normal[3] = {0, 0, 0};
        normal[face.axis] = face.side;
        int first = surface->CountVertices();
        for (int c = 0; c < 4; ++c)
        {
            float p[3];
            p[face.axis] = face.side * half[face.axis];
            p[FreeAxes[face.axis][0]] = CornerSigns[c][0] * half[FreeAxes[face.axis][0]];
            p[FreeAxes[face.axis][1]] = CornerSigns[c][1] * half[FreeAxes[face.axis][1]];
            Add(surface, Vec3(p[0], p[1], p[2]), Vec3(normal[0], normal[1], normal[2]), CornerTexCoords[c][0],
                CornerTexCoords[c][1]);
        }
        if (face.forward)
        {
            surface->AddTriangle(first, first + 1, first + 2);
            surface->AddTriangle(first, first + 2, first + 3);
        }
        else
        {
            surface->AddTriangle(first + 2, first + 1, first);
            surface->AddTriangle(first + 3, first + 2, first);
        }
    }
    surface->UpdateTangentsAndBinormals();
    surface->Update(false);
    surface->UploadArrays();
    model->FinishPrimitive();
    return model;
}

Model* Model::Cylinder(int sides, Entity* parent)
{
    if (sides < MinSides || CylinderVertices(sides) > MaxPrimitiveVertices) return nullptr;
    Model* model = Create(parent);
    if (model == nullptr) return nullptr;
    Surface* surface = model->AddSurface();
    if (surface == nullptr) return model;
    int n = sides;
    for (int i = 0; i < n; ++i)
    {
        Add(surface, Ring(StepAngle(i, n), -HalfHeight), Vec3(0, -1, 0), 0, 0);
        if (i >= 1) surface->AddTriangle(i, 0, i - 1);
    }
    for (int i = 0; i < n; ++i)
    {
        Add(surface, Ring(StepAngle(i, n), HalfHeight), Vec3(0, 1, 0), 0, 0);
        if (i >= 1) surface->AddTriangle(n + i, n + i - 1, n);
    }
    // The side: a top and a bottom vertex per step; the normals are the radial
    // vectors of the ring, half a unit long.
    int s = 2 * n;
    auto top = [s](int i) { return s + 2 * i; };
    auto bottom = [s](int i) { return s + 2 * i + 1; };
    for (int i = 0; i <= n; ++i)
    {
        if (i < n)
        {
            float angle = StepAngle(i, n);
            Vec3 normal = Ring(angle, 0);
            Add(surface, Ring(angle, HalfHeight), normal, 0, 0);
            Add(surface, Ring(angle, -HalfHeight), normal, 0, 0);
        }
        if (i >= 1 && i < n)
        {
            surface->AddTriangle(bottom(i), bottom(i - 1), top(i));
            surface->AddTriangle(top(i - 1), top(i), bottom(i - 1));
        }
        else if (i == n)
        {
            surface->AddTriangle(top(0), bottom(0), bottom(n - 1));
            surface->AddTriangle(top(0), bottom(n - 1), top(n - 1));
        }
    }
    surface->Update(false);
    surface->UploadArrays();
    model->FinishPrimitive();
    return model;
}

Model* Model::Cone(int sides, Entity* parent)
{
    if (sides < MinSides || ConeVertices(sides) > MaxPrimitiveVertices) return nullptr;
    Model* model = Create(parent);
    if (model == nullptr) return nullptr;
    Surface* surface = model->AddSurface();
    if (surface == nullptr) return model;
    int n = sides;
    for (int i = 0; i <= n; ++i)
    {
        float angle = StepAngle(i, n);
        Vec3 slope = Vec3(2 * Radius * Math::Cos(angle), 1, 2 * Radius * Math::Sin(angle)).Normalize();
        Add(surface, Vec3(0, HalfHeight, 0), slope, 0, 0);
        Add(surface, Ring(angle, -HalfHeight), slope, 0, 0);
        Add(surface, Ring(angle, -HalfHeight), Vec3(0, -1, 0), 0, 0);
        if (i >= 1)
        {
            // Apex, rim and base of step i are 3i, 3i + 1 and 3i + 2.
            surface->AddTriangle(3 * i, 3 * i + 1, 3 * (i - 1) + 1);
            surface->AddTriangle(3 * i + 2, 2, 3 * (i - 1) + 2);
        }
    }
    surface->Update(false);
    surface->UploadArrays();
    model->FinishPrimitive();
    return model;
}

Model* Model::Sphere(int segments, Entity* parent)
{
    if (segments < MinSegments || SphereVertices(segments) > MaxPrimitiveVertices) return nullptr;
    Model* model = Create(parent);
    if (model == nullptr) return nullptr;
    Surface* surface = model->AddSurface();
    if (surface == nullptr) return model;
    int s = segments;
    float div = 360.0f / static_cast<float>(2 * s);
    float udiv = 1.0f / static_cast<float>(2 * s);
    float vdiv = 1.0f / static_cast<float>(s);
    // Positions are given on the unit sphere and added at radius 0.5; normals follow at the end.
    auto add = [surface](float x, float y, float z, float u, float v) {
        return surface->AddVertex(x * Radius, y * Radius, z * Radius, 0, 0, 0, u, v);
    };
    if (s == MinSegments)
    {
        float u = 1;
        float rot = 90;
        for (int step = 0; step < 4; ++step)
        {
            int top = add(0, 1, 0, u - udiv / 2, 0);
            int bottom = add(0, -1, 0, u - udiv / 2, 1);
            int v0 = add(-Math::Cos(rot), 0, Math::Sin(rot), u, 0.5f);
            rot += div;
            if (rot >= 360) rot -= 360;
            u -= udiv;
            int v1 = add(-Math::Cos(rot), 0, Math::Sin(rot), u, 0.5f);
            surface->AddTriangle(top, v0, v1);
            surface->AddTriangle(v1, v0, bottom);
        }
    }
    else
    {
        // The polar caps.
        float u = 1;
        float rot = 90;
        float y = Math::Cos(div);
        for (int step = 0; step < 2 * s; ++step)
        {
            int top = add(0, 1, 0, u - udiv / 2, 0);
            int bottom = add(0, -1, 0, u - udiv / 2, 1);
            float x = -Math::Cos(rot) * Math::Sin(div);
            float z = Math::Sin(rot) * Math::Sin(div);
            int v0 = add(x, y, z, u, vdiv);
            int v1 = add(x, -y, z, u, 1 - vdiv);
            rot += div;
            x = -Math::Cos(rot) * Math::Sin(div);
            z = Math::Sin(rot) * Math::Sin(div);
            u -= udiv;
            int v2 = add(x, y, z, u, vdiv);
            int v3 = add(x, -y, z, u, 1 - vdiv);
            surface->AddTriangle(top, v0, v2);
            surface->AddTriangle(v3, v1, bottom);
        }
        // The bands between them, one quad per cell.
        u = 1;
        rot = 90;
        for (int around = 0; around < 2 * s; ++around)
        {
            float m = 1;
            float v = vdiv;
            for (int down = 0; down < s - 2; ++down)
            {
                float y1 = Math::Cos(div * m);
                float y2 = Math::Cos(div * (m + 1));
                float r1 = Math::Sin(div * m);
                float r2 = Math::Sin(div * (m + 1));
                float next = rot + div;
                int first = add(-Math::Cos(rot) * r1, y1, Math::Sin(rot) * r1, u, v);
                int second = add(-Math::Cos(rot) * r2, y2, Math::Sin(rot) * r2, u, v + vdiv);
                int third = add(-Math::Cos(next) * r1, y1, Math::Sin(next) * r1, u - udiv, v);
                int fourth = add(-Math::Cos(next) * r2, y2, Math::Sin(next) * r2, u - udiv, v + vdiv);
                surface->AddTriangle(third, first, second);
                surface->AddTriangle(fourth, third, second);
                v += vdiv;
                m += 1;
            }
            u -= udiv;
            rot += div;
        }
    }
    for (int v = 0; v < surface->CountVertices(); ++v)
        surface->SetVertexNormal(v, surface->GetVertexPosition(v).Normalize());
    surface->UpdateTangentsAndBinormals();
    surface->UploadArrays();
    surface->aabb.min = Vec3(-Radius, -Radius, -Radius);
    surface->aabb.max = Vec3(Radius, Radius, Radius);
    surface->aabb.Update();
    model->FinishPrimitive();
    return model;
}
