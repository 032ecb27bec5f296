/*
 * Keeps a hull polygon's corners, plane and texture mapping in step with the surfaces that draw
 * it. Corners go in through AddIndice, UpdatePlane derives the plane from them, FixWinding may
 * turn the face round, and BuildSurface then fills the surface and ends in UpdateTexCoords. That
 * order matters, since each of these steps reads what the earlier ones left behind. Vertex data
 * set by corner is also written to the hull's combined surfaces, at the offsets stored in the
 * face.
 */
#include "geometry/Face.h"

#include <algorithm>

#include "core/Debug.h"
#include "geometry/ConvexHull.h"
#include "graphics/Material.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "math/Math.h"
#include "math/Transform.h"
#include "math/Triangle.h"

namespace {
// A hull vertex farther than this in front of a face makes it turn round.
const float WindingEpsilon = 0.001f;

// Guards the two-element arrays lightmaps and mappingplanes.
bool IsSlot(int slot)
{
    return slot == 0 || slot == 1;
}

// The base u and v axes of world-aligned mapping by the dominant axis of the
// normal (0 x, 1 y, 2 z) and its sign.
void BaseAxes(int axis, bool positive, Vec3& a, Vec3& b)
{
    // Flipping a with the sign of the normal keeps textures from appearing mirrored on opposite
    // faces; b stays the same for both signs.
    switch (axis)
    {
    case 0:
        a = positive ? Vec3(0, 0, -1) : Vec3(0, 0, 1);
        b = Vec3(0, 1, 0);
        break;
    case 1:
        a = positive ? Vec3(-1, 0, 0) : Vec3(1, 0, 0);
        b = Vec3(0, 0, 1);
        break;
    default:
        a = positive ? Vec3(1, 0, 0) : Vec3(-1, 0, 0);
        b = Vec3(0, 1, 0);
        break;
    }
}
}

Face::Face() = default;

Face::~Face() = default;

Texture* Face::GetLightmap(int slot)
{
    return IsSlot(slot) ? lightmaps[slot].Get() : nullptr;
}

void Face::SetLightmap(Texture* texture, int slot)
{
    if (!IsSlot(slot)) return;
    lightmaps[slot].Reset(texture);
    if (surface != nullptr) surface->SetTexture(texture, slot);
}

Vec2 Face::GetVertexTexCoords(int k, int set)
{
    if (surface == nullptr) return Vec2();
    return surface->GetVertexTexCoords(k, set);
}

void Face::SetVertexTexCoords(int k, float u, float v, int set)
{
    if (surface == nullptr) return;
    surface->SetVertexTexCoords(k, u, v, set);
    // The face's vertices form one run in the solid surface, so with an offset of 8 corner 2 is
    // vertex 10. A negative offset means the face has no run there.
    if (hull != nullptr && hull->solidsurface != nullptr && solidsurfaceoffset >= 0)
        hull->solidsurface->SetVertexTexCoords(k + solidsurfaceoffset, u, v, set);
    if (Surface* materialsurface = GetMaterialSurface())
        materialsurface->SetVertexTexCoords(k + materialsurfaceoffset, u, v, set);
}

void Face::SetMaterial(Material* newmaterial)
{
    if (newmaterial == material) return;
    material.Reset(newmaterial);
    if (surface != nullptr) surface->SetMaterial(material);
    // Material surfaces group faces by material, so a changed material makes the grouping stale.
    // They stay gone until BuildMaterialSurfaces runs again.
    if (hull != nullptr) hull->ClearSurfaces();
}

Surface* Face::GetMaterialSurface()
{
    // Index and offset are both -1 while the face belongs to no material surface. The check
    // against the list's size below covers an index left from a longer list.
    if (hull == nullptr || materialsurfaceindex < 0 || materialsurfaceoffset < 0) return nullptr;
    if (materialsurfaceindex >= static_cast<int>(hull->materialsurfaces.size())) return nullptr;
    return hull->materialsurfaces[materialsurfaceindex];
}

void Face::SetSelected(bool value)
{
    // Setting the same value twice must not count twice, or selectedcount would drift from the
    // real number of selected faces.
    if (value == selected) return;
    selected = value;
    if (hull != nullptr) hull->selectedcount += value ? 1 : -1;
}

void Face::SetVertexNormal(int k, float x, float y, float z)
{
    if (surface == nullptr) return;
    surface->SetVertexNormal(k, x, y, z);
    if (hull != nullptr && hull->solidsurface != nullptr && solidsurfaceoffset >= 0)
        hull->solidsurface->SetVertexNormal(k + solidsurfaceoffset, x, y, z);
    if (Surface* materialsurface = GetMaterialSurface())
        materialsurface->SetVertexNormal(k + materialsurfaceoffset, x, y, z);
}

Face* Face::Copy()
{
    Face* copy = new Face;
    // The copy still names the original's hull, so a caller placing it in another hull must set
    // this pointer. Its material surface index and offset stay -1, so GetMaterialSurface answers
    // null for it.
    copy->hull = hull;
    copy->plane = Plane(plane.a, plane.b, plane.c, plane.d);
    copy->indices = indices;
    copy->lookup = lookup;
    for (int n = 0; n < 2; ++n)
    {
        const Plane& p = mappingplanes[n];
        copy->mappingplanes[n] = Plane(p.a, p.b, p.c, p.d);
    }
    copy->shift = Vec2(shift.x, shift.y);
    copy->scale = Vec2(scale.x, scale.y);
    copy->rotation = Vec2(rotation.x, rotation.y);
    copy->smoothgroup = smoothgroup;
    copy->solidsurfaceoffset = solidsurfaceoffset;
    copy->visible = visible;
    copy->material = material;
    if (surface != nullptr) copy->surface = Ref<Surface>::Adopt(surface->Copy());
    return copy;
}

void Face::FixWinding()
{
    if (hull == nullptr) return;
    for (int i = 0; i < hull->CountVertices(); ++i)
    {
        // Corners are meant to lie on the plane, so they say nothing about which side is inside.
        if (FindIndice(i) != -1) continue;
        // In a convex solid one vertex in front settles the matter. A face at y = 1 whose plane
        // points down sees a vertex at y = 0 at distance 1, above the epsilon, and is turned
        // round.
        if (plane.DistanceToPoint(hull->vertices[i]) > WindingEpsilon)
        {
            Invert();
            return;
        }
    }
}

void Face::UpdateTexCoords(const Mat4& matrix)
{
    const Mat4& identity = Transform::Identity();
    // The axis is chosen from the normal in global space, so turning the owner can change which
    // base axes apply.
    Vec3 n = Transform::Plane(plane, matrix, identity).GetNormal();
    float x = Math::Abs(n.x);
    float y = Math::Abs(n.y);
    float z = Math::Abs(n.z);
    // Ties fall to the later axis: (0.7, 0.7, 0) gives 1 (y), and a normal with three equal parts
    // gives 2 (z).
    int axis = (x > y && x > z) ? 0 : (y > z ? 1 : 2);
    Vec3 a;
    Vec3 b;
    BaseAxes(axis, Math::Sgn(n[axis]) > 0, a, b);

    // Each texture axis has its own angle, so unequal angles skew the texture. With both at zero,
    // u is a and w is b.
    Vec3 u = a * Math::Cos(rotation.x) + b * Math::Sin(rotation.x);
    Vec3 w = a * -Math::Sin(rotation.y) + b * Math::Cos(rotation.y);
    // For a normal of (0, 1, 0), scale 2 and shift 0.25, a is (-1, 0, 0) and the u plane becomes
    // (0.5, 0, 0, 0.25). A vertex at global x = 3 then gets texu 1.5 - 0.25 = 1.25.
    mappingplanes[0] = Plane(-u.x / scale.x, -u.y / scale.x, -u.z / scale.x, shift.x);
    mappingplanes[1] = Plane(-w.x / scale.y, -w.y / scale.y, -w.z / scale.y, shift.y);
    if (surface == nullptr) return;

    const Plane& p0 = mappingplanes[0];
    const Plane& p1 = mappingplanes[1];
    // The mapping planes are global but the surface's vertices are in the owner's space, so the
    // directions are taken back there.
    Vec3 tangent = Transform::Vector(p0.GetNormal(), identity, matrix);
    Vec3 binormal = Transform::Vector(p1.GetNormal(), identity, matrix);
    int count = surface->CountVertices();
    for (int k = 0; k < count; ++k)
    {
        Vec3 g = matrix * surface->GetVertexPosition(k);
        // The shift is subtracted for u and added for v.
        float texu = p0.a * g.x + p0.b * g.y + p0.c * g.z - p0.d;
        float texv = p1.a * g.x + p1.b * g.y + p1.c * g.z + p1.d;
        surface->SetVertexTexCoords(k, texu, texv, 0);
        surface->SetVertexTangent(k, tangent.x, tangent.y, tangent.z);
        surface->SetVertexBinormal(k, binormal.x, binormal.y, binormal.z);
        if (Surface* materialsurface = GetMaterialSurface())
        {
            int m = k + materialsurfaceoffset;
            materialsurface->SetVertexTexCoords(m, texu, texv, 0);
            materialsurface->SetVertexTangent(m, tangent.x, tangent.y, tangent.z);
            materialsurface->SetVertexBinormal(m, binormal.x, binormal.y, binormal.z);
        }
    }
}

void Face::Invert()
{
    int n = CountIndices();
    // Must run before the reversal, because it reads the old order. Corners {4, 7, 9} become {9,
    // 7, 4}: lookup[4] goes from 0 to 2, lookup[7] stays 1 and lookup[9] becomes 0. The surface
    // keeps its old order until BuildSurface.
    for (int k = 0; k < n; ++k) lookup[indices[k]] = n - 1 - k;
    plane.Invert();
    std::reverse(indices.begin(), indices.end());
}

void Face::BuildSurface(const Mat4& matrix)
{
    Debug::Assert(hull != nullptr && hull->driver != nullptr);
    if (surface == nullptr) surface = Ref<Surface>::Adopt(hull->driver->CreateSurface());
    // An existing surface is emptied and refilled rather than replaced, so pointers to it stay
    // good.
    surface->Clear();
    surface->SetTexture(lightmaps[0], 0);
    surface->SetTexture(lightmaps[1], 1);
    Vec3 normal = plane.GetNormal();
    // Vertex k of the surface is corner k, which the per-corner getters and setters rely on.
    for (int k = 0; k < CountIndices(); ++k)
    {
        const Vec3& p = hull->vertices[indices[k]];
        surface->AddVertex(p.x, p.y, p.z, normal.x, normal.y, normal.z);
        // The list may be shorter than the corners; those past its end get no lightmap coordinates
        // here.
        if (k < static_cast<int>(lightmapcoords.size()))
            surface->SetVertexTexCoords(k, lightmapcoords[k].x, lightmapcoords[k].y, 1);
        // Four corners give the triangles 0, 1, 2 and 0, 2, 3; a fan fills the polygon because it
        // is convex.
        if (k >= 2) surface->AddTriangle(0, k - 1, k);
    }
    surface->SetMaterial(material);
    // Comes last because it walks the vertices just added and reads the plane.
    UpdateTexCoords(matrix);
}

void Face::UpdatePlane()
{
    plane = CornerPlane();
    if (surface == nullptr) return;
    for (int k = 0; k < surface->CountVertices(); ++k) surface->SetVertexNormal(k, plane.a, plane.b, plane.c);
}

Plane Face::CornerPlane() const
{
    if (indices.size() < 3 || hull == nullptr) return Plane();
    Triangle corners(hull->vertices[indices[0]], hull->vertices[indices[1]], hull->vertices[indices[2]]);
    Plane through(corners);
    return Plane(through.a, through.b, through.c, through.d);
}

int Face::FindIndice(int i)
{
    if (i < 0 || i >= static_cast<int>(lookup.size())) return -1;
    return lookup[i];
}

int Face::AddIndice(int i)
{
    if (i < 0 || i >= static_cast<int>(lookup.size())) return -1;
    // The count before the push is the new corner's position: a fourth corner stores 3 and the
    // method returns 4. A vertex added twice is found only at its later corner.
    lookup[i] = CountIndices();
    indices.push_back(i);
    return CountIndices();
}

int Face::GetIndice(int k)
{
    if (k < 0 || k >= CountIndices()) return -1;
    return indices[k];
}

// This and the next two setters only store values; the texture coordinates change at the next
// UpdateTexCoords.
void Face::SetTextureShift(float x, float y)
{
    shift = Vec2(x, y);
}

void Face::SetTextureRotation(float x, float y)
{
    rotation = Vec2(x, y);
}

void Face::SetTextureScale(float x, float y)
{
    scale = Vec2(x, y);
}

void Face::SetTextureMappingPlane(const Plane& value, int index)
{
    if (IsSlot(index)) mappingplanes[index] = Plane(value.a, value.b, value.c, value.d);
}

Plane Face::GetTextureMappingPlane(int index)
{
    if (!IsSlot(index)) return Plane();
    const Plane& p = mappingplanes[index];
    return Plane(p.a, p.b, p.c, p.d);
}
