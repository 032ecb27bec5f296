/*
 * Turns the library's drawing calls into engine surfaces: begin opens one, the vertex overloads
 * all go through AddVertex, and end writes the indices and moves the surface into the kept list.
 * The open surface sits in current; while that is null, vertices and end do nothing. Calls must
 * come in the order begin, vertices, end, because end picks the index pattern from the primitive
 * that begin stored.
 */
#include "navigation/NavMeshDebugger.h"

#include <utility>

#include "math/Math.h"

namespace {
// The debugger's own colour is translucent.
const float DebugColourAlpha = 0.5f;
const char* const MaterialPath = "Materials/Common/NavMesh.mat";
}

NavMeshDebugger::NavMeshDebugger()
{
    float red = Math::Random(0, 1);
    float green = Math::Random(0, 1);
    float blue = Math::Random(0, 1);
    colour = Vec4(red, green, blue, DebugColourAlpha);
}

NavMeshDebugger::~NavMeshDebugger()
{
    Clear();
}

void NavMeshDebugger::begin(duDebugDrawPrimitives type, float)
{
    // A block left open is given up.
    current = nullptr;
    primitive = type;
    current = Ref<Surface>::Adopt(Surface::Create());
    if (current == nullptr) return;
    current->SetMaterial(LoadMaterial());
    switch (type)
    {
    case DU_DRAW_POINTS: current->primitivetype = Surface::Points; break;
    case DU_DRAW_LINES: current->primitivetype = Surface::Lines; break;
    case DU_DRAW_TRIS:
    case DU_DRAW_QUADS: current->primitivetype = Surface::Triangles; break;
    default: break;
    }
}

void NavMeshDebugger::vertex(float x, float y, float z, unsigned int, float, float)
{
    AddVertex(x, y, z, false);
}

void NavMeshDebugger::vertex(const float* position, unsigned int, const float*)
{
    AddVertex(position[0], position[1], position[2], false);
}

void NavMeshDebugger::vertex(float x, float y, float z, unsigned int)
{
    AddVertex(x, y, z, true);
}

void NavMeshDebugger::vertex(const float* position, unsigned int)
{
    AddVertex(position[0], position[1], position[2], true);
}

void NavMeshDebugger::AddVertex(float x, float y, float z, bool grow)
{
    if (current == nullptr) return;
    if (grow)
    {
        AABB& box = current->aabb;
        // The count is read before this vertex is added, so zero marks the first one. It sets both
        // corners; widening the box's initial values instead could take in a point that was never
        // drawn.
        if (current->CountVertices() == 0)
        {
            box.min = Vec3(x, y, z);
            box.max = Vec3(x, y, z);
        }
        else
        {
            box.min = Vec3(Math::Min(box.min.x, x), Math::Min(box.min.y, y), Math::Min(box.min.z, z));
            box.max = Vec3(Math::Max(box.max.x, x), Math::Max(box.max.y, y), Math::Max(box.max.z, z));
        }
    }
    current->AddVertex(x, y, z);
}

void NavMeshDebugger::end()
{
    // Moving out of current closes the block: later vertices are ignored until the next begin, and
    // a surface that is not kept is released on return.
    Ref<Surface> surface = std::move(current);
    if (surface == nullptr) return;
    int count = surface->CountVertices();
    if (primitive == DU_DRAW_POINTS || count == 0) return;
    if (primitive == DU_DRAW_LINES)
        for (int v = 0; v < count; ++v) surface->AddIndice(v);
    else if (primitive == DU_DRAW_TRIS)
        for (int t = 0; t < count / 3; ++t) surface->AddTriangle(3 * t, 3 * t + 1, 3 * t + 2);
    else if (primitive == DU_DRAW_QUADS)
        for (int q = 0; q < count / 4; ++q)
        {
            // A quad is split along its first diagonal: for q = 1 the triangles are 4 5 6 and 6 7
            // 4, wound the same way. Leftover vertices that do not fill a quad get no indices.
            surface->AddTriangle(4 * q, 4 * q + 1, 4 * q + 2);
            surface->AddTriangle(4 * q + 2, 4 * q + 3, 4 * q);
        }
    surface->aabb.Update();
    surfaces.push_back(std::move(surface));
}

void NavMeshDebugger::Keep(Surface* surface)
{
    surfaces.push_back(Ref<Surface>::Adopt(surface));
}

Material* NavMeshDebugger::LoadMaterial()
{
    if (!materialloaded)
    {
        materialloaded = true;
        material = Ref<Material>::Adopt(Material::Load(MaterialPath, 0));
    }
    return material;
}

void NavMeshDebugger::Clear()
{
    surfaces.clear();
}
