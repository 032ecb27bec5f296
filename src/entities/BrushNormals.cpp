// Brush: vertex normals smoothed across faces and across touching brushes.
#include "entities/Brush.h"

#include <algorithm>
#include <cmath>

#include "math/Math.h"
#include "scene/World.h"

namespace {
// Gathered brushes have boxes within this of the smoothing brush's.
const float QueryMargin = 0.1f;
// A neighbour's vertex this near a face vertex is the same corner.
const float SharedVertexDistance = 0.01f;

// A vertex of a gathered brush in the smoothing brush's space: which brush
// (its place in the gathered list) and which of its hull vertices.
struct NeighbourVertex
{
    float x;
    float y;
    float z;
    int brush;
    int vertex;
};

// A vertex of a gathered brush that a face corner shares.
struct SharedVertex
{
    int brush;
    int vertex;
    bool operator<(const SharedVertex& other) const
    {
        return brush != other.brush ? brush < other.brush : vertex < other.vertex;
    }
};

bool Finite(const Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Face g adds its normal to sum when it shares a group with groups and lies
// within the threshold of normal.
void AddFaceNormal(const Face* g, int groups, const Vec3& normal, double threshold, Vec3& sum)
{
    if ((g->smoothgroup & groups) == 0) return;
    Vec3 n = g->plane.GetNormal();
    double dot = static_cast<double>(n.x) * normal.x + static_cast<double>(n.y) * normal.y +
                 static_cast<double>(n.z) * normal.z;
    if (dot >= threshold) sum += n;
}

// The faces of hull but skip that have hull vertex h add their normals (AddFaceNormal).
void AddNeighbourNormals(ConvexHull* hull, const Face* skip, int groups, int h, const Vec3& normal,
                         double threshold, Vec3& sum)
{
    for (const Ref<Face>& g : hull->faces)
        if (g.Get() != skip && g->FindIndice(h) >= 0) AddFaceNormal(g, groups, normal, threshold, sum);
}

// The corners of the faces that smooth, in the brush's space: the box that
// holds those that are numbers (none: an empty box, min above max).
void SmoothedCornerBounds(ConvexHull* hull, Vec3& low, Vec3& high)
{
    bool first = true;
    for (const Ref<Face>& f : hull->faces)
    {
        if (f->surface == nullptr || f->smoothgroup == 0) continue;
        for (int j = 0; j < f->surface->CountVertices(); ++j)
        {
            Vec3 p = f->surface->GetVertexPosition(j);
            if (!Finite(p)) continue;
            low = first ? p : Math::Min(low, p);
            high = first ? p : Math::Max(high, p);
            first = false;
        }
    }
    if (first)
    {
        low = Vec3(1);
        high = Vec3(-1);
    }
}

// Whether v may lie within the shared distance of a corner in the box: the
// difference to the near side of the box on each axis is within it. Those
// differences are no longer than the differences to any corner inside, and
// no length is shorter than its components.
bool NearBounds(const Vec3& v, const Vec3& low, const Vec3& high)
{
    for (int axis = 0; axis < 3; ++axis)
        if (v[axis] - low[axis] < -SharedVertexDistance || v[axis] - high[axis] > SharedVertexDistance) return false;
    return true;
}

// The gathered brushes' vertices (but this brush's own) in the space of
// inverse that may be shared by a corner in the box low-high, sorted along x.
// A vertex with a coordinate that is no number or infinite is never within
// any distance of a corner: it is left out.
void CollectNeighbourVertices(const Brush* self, const std::vector<Brush*>& gathered, const Mat4& inverse,
                              const Vec3& low, const Vec3& high, std::vector<NeighbourVertex>& sorted)
{
    sorted.clear();
    for (size_t n = 0; n < gathered.size(); ++n)
    {
        Brush* other = gathered[n];
        if (other == self) continue;
        const std::vector<Vec3>& vertices = other->hull->vertices;
        for (size_t k = 0; k < vertices.size(); ++k)
        {
            // As Transform::Point, the inverse taken once.
            Vec3 p = inverse * (other->mat * vertices[k]);
            if (Finite(p) && NearBounds(p, low, high))
                sorted.push_back({p.x, p.y, p.z, static_cast<int>(n), static_cast<int>(k)});
        }
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const NeighbourVertex& a, const NeighbourVertex& b) { return a.x < b.x; });
}

// The neighbour vertices within the shared distance of p, in gathered order
// and then vertex order. The difference in x grows with x, so the vertices
// near enough along x make one run of the sorted list; the length test is
// the one the corners were always compared with, and no shorter than that
// difference.
void FindSharedVertices(const std::vector<NeighbourVertex>& sorted, const Vec3& p, std::vector<SharedVertex>& shared)
{
    shared.clear();
    if (!Finite(p)) return;
    auto first = std::partition_point(sorted.begin(), sorted.end(), [&p](const NeighbourVertex& v) {
        return v.x - p.x < -SharedVertexDistance;
    });
    for (auto v = first; v != sorted.end() && v->x - p.x <= SharedVertexDistance; ++v)
        if ((Vec3(v->x, v->y, v->z) - p).Length() <= SharedVertexDistance) shared.push_back({v->brush, v->vertex});
    std::sort(shared.begin(), shared.end());
}

// The faces of the gathered brushes that share a face corner, found once
// per hull vertex (faces meet at their corners) and position: a run of the
// list of sharing faces.
struct Corner
{
    Vec3 position;
    size_t first = 0;
    size_t count = 0;
    bool found = false;
};

// The faces of the gathered brushes that have the shared vertices, in the
// order their normals are added: by brush, then vertex, then face.
void AppendSharingFaces(const std::vector<Brush*>& gathered, const std::vector<SharedVertex>& shared,
                        std::vector<Face*>& faces)
{
    for (const SharedVertex& s : shared)
        for (const Ref<Face>& g : gathered[s.brush]->hull->faces)
            if (g->FindIndice(s.vertex) >= 0) faces.push_back(g.Get());
}
}

std::vector<Brush*> Brush::gathered;
AABB Brush::querybox;

void Brush::GatherBrushes(Entity* entity, void*)
{
    if (!entity->aabb.IntersectsAABB(querybox)) return;
    if (entity->GetClass() == BrushClass) gathered.push_back(static_cast<Brush*>(entity));
    for (Entity* child = entity->kids.Front(); child != nullptr; child = KidList::Next(child))
        GatherBrushes(child, nullptr);
}

void Brush::BuildNormals()
{
    // The smoothing angle as a limit on the dot product, linear in the angle: -0.5 for 45 degrees.
    double threshold = static_cast<double>(smoothingangle) / 180.0 * 2.0 - 1.0;
    bool queried = false;
    // Kept from call to call (emptied after each), as the gathered list is, so
    // that a build allocates nothing once they have grown.
    static std::vector<NeighbourVertex> neighbourvertices;
    static std::vector<SharedVertex> shared;
    static std::vector<Corner> corners;
    static std::vector<Face*> sharingfaces;
    for (Ref<Face>& f : hull->faces)
    {
        Vec3 nf = f->plane.GetNormal();
        if (f->surface == nullptr) continue;
        int count = f->surface->CountVertices();
        if (f->smoothgroup == 0)
        {
            for (int j = 0; j < count; ++j) f->SetVertexNormal(j, nf.x, nf.y, nf.z);
            continue;
        }
        if (!queried)
        {
            queried = true;
            querybox.min = aabb.min - Vec3(QueryMargin);
            querybox.max = aabb.max + Vec3(QueryMargin);
            querybox.Update();
            gathered.clear();
            if (world != nullptr) world->ForEachEntityInAABBDo(querybox, GatherBrushes, nullptr);
            Vec3 low;
            Vec3 high;
            SmoothedCornerBounds(hull, low, high);
            CollectNeighbourVertices(this, gathered, mat.Inverse(), low, high, neighbourvertices);
            corners.resize(hull->vertices.size());
        }
        for (int j = 0; j < count; ++j)
        {
            int h = f->GetIndice(j);
            Vec3 p = f->surface->GetVertexPosition(j);
            Vec3 sum = nf;
            AddNeighbourNormals(hull, f.Get(), f->smoothgroup, h, nf, threshold, sum);
            Corner scratch;
            Corner& corner = h >= 0 && h < static_cast<int>(corners.size()) ? corners[h] : scratch;
            if (!corner.found || !(corner.position == p))
            {
                FindSharedVertices(neighbourvertices, p, shared);
                corner.position = p;
                corner.first = sharingfaces.size();
                AppendSharingFaces(gathered, shared, sharingfaces);
                corner.count = sharingfaces.size() - corner.first;
                corner.found = true;
            }
            for (size_t g = corner.first; g < corner.first + corner.count; ++g)
                AddFaceNormal(sharingfaces[g], f->smoothgroup, nf, threshold, sum);
            Vec3 normal = sum.Normalize();
            f->SetVertexNormal(j, normal.x, normal.y, normal.z);
        }
    }
    gathered.clear();
    corners.clear();
    sharingfaces.clear();
}
