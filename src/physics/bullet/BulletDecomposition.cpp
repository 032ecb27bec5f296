#include "physics/bullet/BulletDecomposition.h"

#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include <HACD/hacdHACD.h>

#include "physics/Shape.h"
#include "physics/bullet/BulletCollision.h"

namespace {
const size_t MostHulls = 32;
const size_t MostHullVertices = 100;
// HACD measures on a scale of its own, the mesh fitted into 0 to 1000: a piece
// may be concave by 0.01 of the mesh's size.
const double MostConcavity = 10;
// How much HACD favours compact pieces over small concavity, and pieces of like volume.
const double CompactnessWeight = 0.1;
const double VolumeWeight = 0;
// Joins every separate piece of a mesh into HACD's graph (its scale's diagonal is below this).
const double JoinEverything = 2000;

using Points = std::vector<HACD::Vec3<HACD::Real>>;
using Triangles = std::vector<HACD::Vec3<long>>;

// The mesh with equal positions made one vertex; false when a coordinate is not a number.
bool JoinVertices(const BulletTriangleMesh::Arrays& mesh, Points& points, Triangles& triangles)
{
    std::map<std::tuple<float, float, float>, long> numbers;
    std::vector<long> joined(mesh.CountVertices());
    for (int v = 0; v < mesh.CountVertices(); ++v)
    {
        Vec3 p = mesh.GetVertex(v);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        auto entry = numbers.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<long>(points.size()));
        if (entry.second) points.emplace_back(p.x, p.y, p.z);
        joined[v] = entry.first->second;
    }
    for (int t = 0; t < mesh.CountTriangles(); ++t)
        triangles.emplace_back(joined[mesh.indices[3 * t]], joined[mesh.indices[3 * t + 1]],
                               joined[mesh.indices[3 * t + 2]]);
    return true;
}

// HACD merges neighbouring clusters while there are more than fewest of them
// and the merge stays within concavity; joinall makes separate pieces of the mesh neighbours.
std::vector<std::vector<Vec3>> Decompose(Points points, Triangles triangles, size_t fewest, double concavity,
                                         bool joinall)
{
    HACD::HACD hacd;
    hacd.SetPoints(points.data());
    hacd.SetNPoints(points.size());
    hacd.SetTriangles(triangles.data());
    hacd.SetNTriangles(triangles.size());
    hacd.SetCompacityWeight(CompactnessWeight);
    hacd.SetVolumeWeight(VolumeWeight);
    hacd.SetNClusters(fewest);
    hacd.SetNVerticesPerCH(MostHullVertices);
    hacd.SetConcavity(concavity);
    if (joinall) hacd.SetConnectDist(JoinEverything);
    // Points on the faces and inside the clusters let HACD see the concavity of coarse meshes.
    hacd.SetAddExtraDistPoints(true);
    hacd.SetAddNeighboursDistPoints(true);
    hacd.SetAddFacesPoints(true);
    std::vector<std::vector<Vec3>> hulls;
    if (!hacd.Compute()) return hulls;
    for (size_t c = 0; c < hacd.GetNClusters(); ++c)
    {
        Points corners(hacd.GetNPointsCH(c));
        Triangles faces(hacd.GetNTrianglesCH(c));
        hacd.GetCH(c, corners.data(), faces.data());
        std::vector<Vec3> hull;
        for (const HACD::Vec3<HACD::Real>& p : corners)
            hull.emplace_back(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
        hulls.push_back(std::move(hull));
    }
    return hulls;
}
}

BulletDecomposition::BulletDecomposition(const BulletTriangleMesh::Arrays& mesh)
{
    Points points;
    Triangles triangles;
    if (mesh.CountTriangles() == 0 || !JoinVertices(mesh, points, triangles)) return;
    std::vector<std::vector<Vec3>> pieces = Decompose(points, triangles, 1, MostConcavity, false);
    // Too concave for few pieces: the closest neighbours are merged whatever
    // their concavity, separate pieces of the mesh included, until few enough are left.
    if (pieces.size() > MostHulls)
        pieces = Decompose(points, triangles, MostHulls, std::numeric_limits<double>::max(), true);
    for (std::vector<Vec3>& piece : pieces)
    {
        BulletHull hull(std::move(piece));
        if (!hull.Empty()) hulls.push_back(std::move(hull));
    }
}

int BulletDecomposition::Kind() const
{
    return Shape::ConvexDecompositionShape;
}

std::unique_ptr<BulletCollision> BulletDecomposition::MakeCollision(const Vec3& scale) const
{
    auto collision = std::make_unique<BulletCollision>();
    for (const BulletHull& hull : hulls) collision->Append(*hull.MakeCollision(scale));
    return collision;
}

void BulletDecomposition::ForEachPolygon(const PolygonFunction& polygon) const
{
    for (const BulletHull& hull : hulls) hull.ForEachPolygon(polygon);
}

bool BulletDecomposition::GetBounds(AABB& bounds) const
{
    bool found = false;
    for (const BulletHull& hull : hulls)
    {
        AABB box;
        if (!hull.GetBounds(box)) continue;
        if (found)
            bounds.Merge(box);
        else
            bounds = AABB(box.min, box.max);
        found = true;
    }
    return found;
}
