// Brush: vertex normals smoothed across faces and across touching brushes.
#include "entities/Brush.h"
#include "math/Transform.h"
#include "scene/World.h"

namespace {
// Gathered brushes have boxes within this of the smoothing brush's.
const float QueryMargin = 0.1f;
// A neighbour's vertex this near a face vertex is the same corner.
const float SharedVertexDistance = 0.01f;

// The faces of hull that share a group with groups and have hull vertex h
// add their normals to sum when within the threshold of normal.
void AddNeighbourNormals(ConvexHull* hull, const Face* skip, int groups, int h, const Vec3& normal,
                         double threshold, Vec3& sum)
{
    for (const Ref<Face>& g : hull->faces)
    {
        if (g.Get() == skip || (g->smoothgroup & groups) == 0 || g->FindIndice(h) < 0) continue;
        Vec3 n = g->plane.GetNormal();
        double dot = static_cast<double>(n.x) * normal.x + static_cast<double>(n.y) * normal.y +
                     static_cast<double>(n.z) * normal.z;
        if (dot >= threshold) sum += n;
    }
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
    // Each gathered brush's vertices in this brush's space, taken once.
    std::vector<std::vector<Vec3>> neighbourvertices;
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
            for (Brush* other : gathered)
            {
                std::vector<Vec3> points;
                if (other != this)
                    for (const Vec3& v : other->hull->vertices) points.push_back(Transform::Point(v, other->mat, mat));
                neighbourvertices.push_back(std::move(points));
            }
        }
        for (int j = 0; j < count; ++j)
        {
            int h = f->GetIndice(j);
            Vec3 p = f->surface->GetVertexPosition(j);
            Vec3 sum = nf;
            AddNeighbourNormals(hull, f.Get(), f->smoothgroup, h, nf, threshold, sum);
            for (size_t n = 0; n < gathered.size(); ++n)
            {
                Brush* other = gathered[n];
                if (other == this) continue;
                const std::vector<Vec3>& points = neighbourvertices[n];
                for (size_t k = 0; k < points.size(); ++k)
                    if ((points[k] - p).Length() <= SharedVertexDistance)
                        AddNeighbourNormals(other->hull, nullptr, f->smoothgroup, static_cast<int>(k), nf, threshold,
                                            sum);
            }
            Vec3 normal = sum.Normalize();
            f->SetVertexNormal(j, normal.x, normal.y, normal.z);
        }
    }
    gathered.clear();
}
