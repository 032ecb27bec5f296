#include "physics/bullet/BulletShape.h"

#include <algorithm>
#include <cmath>

#include "entities/Model.h"

#include "files/DriverRegistry.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Surface.h"
#include "math/PickInfo.h"
#include "math/Transform.h"
#include "physics/bullet/BulletCollision.h"
#include "physics/bullet/BulletConvert.h"
#include "physics/bullet/BulletDebugPolygon.h"
#include "physics/bullet/BulletHeightfield.h"
#include "physics/bullet/BulletHull.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "physics/bullet/BulletQuery.h"
#include "physics/bullet/BulletTriangleMesh.h"
#include "scene/Entity.h"

namespace {
// A body whose scale is this close to 1 on every axis shares the part's collision.
const float UnscaledTolerance = 0.01f;

bool Unscaled(const Vec3& scale)
{
    return std::fabs(scale.x - 1.0f) < UnscaledTolerance && std::fabs(scale.y - 1.0f) < UnscaledTolerance &&
           std::fabs(scale.z - 1.0f) < UnscaledTolerance;
}

// p0 to p1 at fraction f.
Vec3 Along(const Vec3& p0, const Vec3& p1, float f)
{
    return p0 * (1 - f) + p1 * f;
}

bool Finite(const Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The library walks a heightfield's grid cell by cell along the whole of a
// ray, outside the grid too: a ray from far away, or one a million times the
// grid's size, would be walked for hours, and one that ends at infinity for
// ever. Only what lies over the field can hit it. A segment whose ends stay
// within NearReach extents of the field of its bounds (lo, hi: the pick's
// space) is left exactly as it is, so that ordinary picks, a mouse pick over a
// camera's range among them, answer to the last bit as the library gives them;
// a longer one is cut to the bounds grown by margin, and an
// end that is no finite point makes no hit. False when nothing of the segment
// comes near the field.
bool CutToField(const Vec3& lo, const Vec3& hi, float margin, Vec3& p0, Vec3& p1)
{
    if (!Finite(p0) || !Finite(p1)) return false;
    const double low[3] = {lo.x, lo.y, lo.z};
    const double high[3] = {hi.x, hi.y, hi.z};
    const double a[3] = {p0.x, p0.y, p0.z};
    const double b[3] = {p1.x, p1.y, p1.z};
    // A walk of at most some hundred extents of cells: well under a millisecond.
    const double NearReach = 64;
    double reach = NearReach * std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    bool near = true;
    for (int axis = 0; axis < 3; ++axis)
        for (double p : {a[axis], b[axis]})
            near = near && p >= low[axis] - reach && p <= high[axis] + reach;
    if (near) return true;

    // The part of the segment inside the grown bounds, as fractions of it, axis by axis.
    double first = 0;
    double last = 1;
    for (int axis = 0; axis < 3; ++axis)
    {
        double from = low[axis] - margin;
        double to = high[axis] + margin;
        double step = b[axis] - a[axis];
        if (step == 0)
        {
            if (a[axis] < from || a[axis] > to) return false;
            continue;
        }
        double enter = (from - a[axis]) / step;
        double leave = (to - a[axis]) / step;
        if (enter > leave) std::swap(enter, leave);
        first = std::max(first, enter);
        last = std::min(last, leave);
        if (first > last) return false;
    }
    auto at = [&](double f) {
        return Vec3(static_cast<float>(a[0] + (b[0] - a[0]) * f), static_cast<float>(a[1] + (b[1] - a[1]) * f),
                    static_cast<float>(a[2] + (b[2] - a[2]) * f));
    };
    p0 = at(first);
    p1 = at(last);
    return true;
}

BulletTriangleMesh::Arrays MeshArrays(const std::vector<Vec3>& vertices, const std::vector<int>& indices)
{
    BulletTriangleMesh::Arrays arrays;
    arrays.vertices.reserve(vertices.size() * 3);
    for (const Vec3& v : vertices) arrays.vertices.insert(arrays.vertices.end(), {v.x, v.y, v.z});
    arrays.indices = indices;
    return arrays;
}
}

BulletShape::BulletShape() = default;

BulletShape::~BulletShape() = default;

void BulletShape::Reset()
{
    parts.clear();
    polygoncount = 0;
    debugsurfaces[DebugTriangles] = nullptr;
    debugsurfaces[DebugLines] = nullptr;
    debugsurfacesmade = false;
    Shape::Reset();
}

Asset* BulletShape::Copy()
{
    BulletShape* copy = new BulletShape;
    copy->kind = kind;
    copy->driver = driver;
    return copy;
}

void BulletShape::FinishParts()
{
    debugsurfaces[DebugTriangles] = nullptr;
    debugsurfaces[DebugLines] = nullptr;
    debugsurfacesmade = false;
    UpdateAABB();
}

void BulletShape::AddPart(std::unique_ptr<BulletPart> source)
{
    std::unique_ptr<BulletCollision> collision = source->MakeCollision();
    // A part the library has nothing for takes part in nothing.
    if (collision == nullptr) collision = std::make_unique<BulletCollision>();
    parts.push_back(Part{std::move(source), std::move(collision)});
}

const BulletPart* BulletShape::GetPart(int index) const
{
    return index >= 0 && index < CountParts() ? parts[index].source.get() : nullptr;
}

void BulletShape::AddConvexHullPart(const std::vector<Vec3>& points)
{
    kind = ConvexHullShape;
    AddPart(std::make_unique<BulletHull>(points));
}

void BulletShape::AddPolyMeshPart(const std::vector<Vec3>& vertices, const std::vector<int>& indices)
{
    kind = PolyMeshShape;
    BulletTriangleMesh::Arrays arrays = MeshArrays(vertices, indices);
    polygoncount += arrays.CountTriangles();
    AddPart(std::make_unique<BulletTriangleMesh>(std::move(arrays)));
}

void BulletShape::UpdateAABB()
{
    bool first = true;
    for (const Part& part : parts)
    {
        AABB box;
        if (!part.source->GetBounds(box)) continue;
        if (first)
            aabb = AABB(box.min, box.max);
        else
            aabb.Merge(box);
        first = false;
    }
    aabb.Update();
}

std::unique_ptr<BulletCollision> BulletShape::GetScaledCollision(const Vec3& scale, int index) const
{
    if (index < 0 || index >= CountParts()) return nullptr;
    const Part& part = parts[index];
    if (Unscaled(scale) || !part.source->Scales()) return part.collision->Instance();
    return part.source->MakeCollision(scale);
}

Vec3 BulletShape::PickCentre() const
{
    const BulletHeightfield* field =
        kind == HeightfieldShape && !parts.empty() ? dynamic_cast<const BulletHeightfield*>(parts[0].source.get())
                                                   : nullptr;
    if (field == nullptr) return Vec3();
    float half = field->GetResolution() * field->GetHorizontalScale() * 0.5f;
    return Vec3(half, 0, half);
}

bool BulletShape::Pick(const Vec3& start, const Vec3& end, PickInfo& result, const Vec3& radius, bool closest)
{
    if (parts.empty() || parts[0].collision->Empty()) return false;
    const BulletCollision& target = *parts[0].collision;
    Vec3 centre = PickCentre();
    Vec3 p0 = start;
    Vec3 p1 = end;
    AABB field;
    const BulletHeightfield* heightfield =
        kind == HeightfieldShape ? dynamic_cast<const BulletHeightfield*>(parts[0].source.get()) : nullptr;
    if (heightfield != nullptr && heightfield->GetBounds(field))
    {
        // A cell's width of room round the field (and the sphere's, for a sweep), so that its edges still hit.
        float margin = heightfield->GetHorizontalScale() + std::max({radius.x, radius.y, radius.z, 0.0f});
        if (!CutToField(field.min - centre, field.max - centre, margin, p0, p1)) return false;
    }
    btVector3 from = ToBt(p0 + centre);
    btVector3 to = ToBt(p1 + centre);
    BulletHit hit;

    if (radius == Vec3(0, 0, 0))
    {
        if (CastRay(target, from, to, hit))
        {
            result.position = Along(p0, p1, hit.fraction);
            result.normal = ToVec3(hit.normal);
            result.triangle = hit.triangle;
            return true;
        }
        // The library's rays see no surface from inside: a ray that starts in a convex part hits where it starts.
        btVector3 outward;
        if (!target.Contains(from, outward)) return false;
        result.position = p0;
        result.normal = ToVec3(outward);
        result.triangle = 0;
        return true;
    }

    BulletPhysicsDriver* owner = dynamic_cast<BulletPhysicsDriver*>(driver);
    if (owner == nullptr) return false;
    if (!Sweep(*owner->CastSphere(radius), btTransform::getIdentity(), target, from, to, closest, hit)) return false;
    if (!closest) return true;
    result.position = Along(p0, p1, hit.fraction);
    result.normal = ToVec3(hit.normal);
    return true;
}

bool BulletShape::PickShape(Shape* other, const Vec3& p0, const Vec3& p1, PickInfo& result, bool closest)
{
    BulletShape* mover = dynamic_cast<BulletShape*>(other);
    if (kind == NoShape || mover == nullptr || mover->kind == NoShape || mover->kind == PolyMeshShape) return false;
    if (parts.empty() || mover->parts.empty()) return false;
    const BulletCollision& target = *parts[0].collision;
    btVector3 from = ToBt(p0);
    btVector3 to = ToBt(p1);
    BulletHit hit;
    bool found = false;
    for (const BulletPiece& piece : mover->parts[0].collision->pieces)
    {
        if (!piece.shape->isConvex()) continue;
        const btConvexShape& convex = static_cast<const btConvexShape&>(*piece.shape);
        found = Sweep(convex, piece.offset, target, from, to, closest, hit) || found;
        if (found && !closest) return true;
    }
    if (!found || !closest) return found;
    result.position = Along(p0, p1, hit.fraction);
    result.normal = ToVec3(hit.normal);
    return true;
}

Surface* BulletShape::Extract(const AABB& box)
{
    if (kind != PolyMeshShape || parts.empty()) return nullptr;
    const BulletTriangleMesh* mesh = dynamic_cast<const BulletTriangleMesh*>(parts[0].source.get());
    if (mesh == nullptr) return nullptr;
    std::vector<int> selected = mesh->TrianglesIn(box);
    if (selected.empty()) return nullptr;
    Surface* surface = Surface::Create();
    if (surface == nullptr) return nullptr;
    const BulletTriangleMesh::Arrays& arrays = mesh->GetArrays();
    for (int v = 0; v < arrays.CountVertices(); ++v) surface->AddVertex(arrays.GetVertex(v));
    for (int t : selected)
        surface->AddTriangle(arrays.indices[3 * t], arrays.indices[3 * t + 1], arrays.indices[3 * t + 2]);
    return surface;
}

unsigned short* BulletShape::GetElevations()
{
    if (parts.empty()) return nullptr;
    BulletHeightfield* field = dynamic_cast<BulletHeightfield*>(parts[0].source.get());
    return field != nullptr ? field->GetSamples() : nullptr;
}

Surface* BulletShape::GetDebugSurface(int index)
{
    if (index != DebugTriangles && index != DebugLines) return nullptr;
    if (!debugsurfacesmade) BuildDebugSurfaces();
    return debugsurfaces[index];
}

void BulletShape::BuildDebugSurfaces()
{
    // Physics never starts a graphics driver: without one there is nothing to draw with.
    if (DriverRegistry<GraphicsDriver>::Current() == nullptr) return;
    debugsurfacesmade = true;
    Ref<Surface> triangles = Ref<Surface>::Adopt(Surface::Create());
    Ref<Surface> lines = Ref<Surface>::Adopt(Surface::Create());
    if (triangles == nullptr || lines == nullptr) return;
    lines->primitivetype = Surface::Lines;
    for (const Part& part : parts)
        part.source->ForEachPolygon(
            [&](const Vec3* corners, int count) { AddDebugPolygon(triangles, lines, corners, count); });
    debugsurfaces[DebugTriangles] = triangles;
    debugsurfaces[DebugLines] = lines;
}

void BulletShape::AddSurfaceTriangles(Surface* surface, const Mat4& from, const Mat4& to)
{
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    GatherTriangles(surface, from, to, vertices, indices);
    ExtendMesh(vertices, indices);
}

void BulletShape::AddEntityTriangles(Entity* entity, Entity* root)
{
    if (entity == nullptr) return;
    if (root == nullptr) root = entity;
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    GatherEntityTriangles(entity, root->GetMatrix(true), vertices, indices);
    ExtendMesh(vertices, indices);
}

void BulletShape::GatherTriangles(Surface* surface, const Mat4& from, const Mat4& to, std::vector<Vec3>& vertices,
                                  std::vector<int>& indices)
{
    if (surface == nullptr || surface->primitivetype != Surface::Triangles) return;
    for (int t = 0; t < surface->CountTriangles(); ++t)
        for (int corner = 0; corner < 3; ++corner)
        {
            Vec3 p = surface->GetVertexPosition(surface->GetTriangleVertex(t, corner));
            indices.push_back(static_cast<int>(vertices.size()));
            vertices.push_back(Transform::Point(p, from, to));
        }
}

void BulletShape::GatherEntityTriangles(Entity* entity, const Mat4& to, std::vector<Vec3>& vertices,
                                        std::vector<int>& indices)
{
    if (auto* model = dynamic_cast<Model*>(entity))
        for (Ref<Surface>& surface : model->surfaces) GatherTriangles(surface, model->mat, to, vertices, indices);
    Entity::KidList::Walk walk(entity->kids);
    while (Entity* child = walk.Step()) GatherEntityTriangles(child, to, vertices, indices);
}

void BulletShape::ExtendMesh(const std::vector<Vec3>& vertices, const std::vector<int>& indices)
{
    if (indices.empty()) return;
    const BulletTriangleMesh* mesh =
        parts.empty() ? nullptr : dynamic_cast<const BulletTriangleMesh*>(parts[0].source.get());
    if (!parts.empty() && mesh == nullptr) return;
    BulletTriangleMesh::Arrays arrays = mesh != nullptr ? mesh->GetArrays() : BulletTriangleMesh::Arrays();
    int first = arrays.CountVertices();
    BulletTriangleMesh::Arrays added = MeshArrays(vertices, indices);
    arrays.vertices.insert(arrays.vertices.end(), added.vertices.begin(), added.vertices.end());
    for (int index : added.indices) arrays.indices.push_back(first + index);
    polygoncount += added.CountTriangles();
    // The old mesh lives on in the bodies that hold it; part 0 takes a new one.
    auto extended = std::make_unique<BulletTriangleMesh>(std::move(arrays));
    std::unique_ptr<BulletCollision> collision = extended->MakeCollision();
    if (parts.empty())
    {
        kind = PolyMeshShape;
        parts.push_back(Part{std::move(extended), std::move(collision)});
    }
    else
        parts[0] = Part{std::move(extended), std::move(collision)};
}
