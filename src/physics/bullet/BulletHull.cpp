#include "physics/bullet/BulletHull.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <BulletCollision/CollisionShapes/btConvexTriangleMeshShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include "math/Math.h"
#include "physics/Shape.h"
#include "physics/bullet/BulletCollision.h"
#include "physics/bullet/BulletConvert.h"

namespace {
// Hull points closer than this become one.
const float WeldDistance = 0.01f;
// Fewer points enclose no volume; a flat set of points gives two faces, its front and back.
const int FewestHullPoints = 4;
const int FewestHullFaces = 4;
// The library keeps a collision margin around a hull. The hull it is given is
// shrunk by the margin, so that the margin brings the surface back where it was;
// the shrink stays below this share of the hull's inner radius, so thin hulls keep a core.
const btScalar HullMargin = 0.04f;
const btScalar ShrinkClamp = 0.25f;

struct HullGeometry
{
    std::vector<Vec3> vertices;
    std::vector<std::vector<int>> faces;  // counter-clockwise seen from outside
};

bool Finite(const Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// x, y, z of each point the library can use (coordinates that are numbers).
std::vector<float> Coordinates(const std::vector<Vec3>& points)
{
    std::vector<float> coordinates;
    coordinates.reserve(points.size() * 3);
    for (const Vec3& p : points)
        if (Finite(p)) coordinates.insert(coordinates.end(), {p.x, p.y, p.z});
    return coordinates;
}

// The hull of the coordinates moved inwards by shrink; returns how far it was really moved.
btScalar Compute(btConvexHullComputer& computer, const std::vector<float>& coordinates, btScalar shrink = 0)
{
    int count = static_cast<int>(coordinates.size() / 3);
    return computer.compute(coordinates.data(), 3 * sizeof(float), count, shrink, shrink > 0 ? ShrinkClamp : 0);
}

// A cell of the weld grid, as whole numbers of weld distances stored in
// doubles (any coordinate gives one, however large).
using Cell = std::array<double, 3>;

// Whether cells a and b are the same or neighbours: each coordinate of b is
// one of a's, one less or one more (as exact numbers: a cell that is no
// number neighbours none).
bool Neighbours(const Cell& a, const Cell& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (b[axis] != a[axis] - 1 && b[axis] != a[axis] && b[axis] != a[axis] + 1) return false;
    return true;
}

// The hull's vertices, each one within the weld distance of an earlier kept
// one left out. Each vertex is compared with the kept ones of its own and the
// neighbouring cells only: those lie in one run of the vertices sorted along
// the first axis of their cells.
std::vector<float> Welded(const btAlignedObjectArray<btVector3>& vertices, bool& merged)
{
    int count = vertices.size();
    std::vector<Cell> cells(static_cast<size_t>(count));
    std::vector<int> alongx;
    for (int v = 0; v < count; ++v)
    {
        const btVector3& p = vertices[v];
        cells[v] = {std::floor(p.x() / WeldDistance), std::floor(p.y() / WeldDistance),
                    std::floor(p.z() / WeldDistance)};
        if (!std::isnan(cells[v][0])) alongx.push_back(v);
    }
    std::sort(alongx.begin(), alongx.end(), [&cells](int a, int b) { return cells[a][0] < cells[b][0]; });

    std::vector<float> kept;
    std::vector<bool> keeps(static_cast<size_t>(count), false);
    merged = false;
    for (int v = 0; v < count; ++v)
    {
        const btVector3& p = vertices[v];
        const Cell& cell = cells[v];
        bool near = false;
        auto first = std::lower_bound(alongx.begin(), alongx.end(), cell[0] - 1,
                                      [&cells](int other, double x) { return cells[other][0] < x; });
        for (auto other = first; other != alongx.end() && cells[*other][0] <= cell[0] + 1 && !near; ++other)
            near = keeps[*other] && Neighbours(cell, cells[*other]) && p.distance(vertices[*other]) < WeldDistance;
        if (near)
        {
            merged = true;
            continue;
        }
        keeps[v] = true;
        kept.insert(kept.end(), {p.x(), p.y(), p.z()});
    }
    return kept;
}

// The hull of the points with its faces; false when they give no solid hull.
bool ComputeHull(const std::vector<Vec3>& points, HullGeometry& hull, btConvexHullComputer& computer)
{
    std::vector<float> coordinates = Coordinates(points);
    if (static_cast<int>(coordinates.size() / 3) < FewestHullPoints) return false;
    Compute(computer, coordinates);
    bool merged = false;
    std::vector<float> welded = Welded(computer.vertices, merged);
    if (merged) Compute(computer, welded);
    if (computer.vertices.size() < FewestHullPoints || computer.faces.size() < FewestHullFaces) return false;
    for (int v = 0; v < computer.vertices.size(); ++v) hull.vertices.push_back(ToVec3(computer.vertices[v]));
    for (int f = 0; f < computer.faces.size(); ++f)
    {
        std::vector<int> face;
        const btConvexHullComputer::Edge* first = &computer.edges[computer.faces[f]];
        const btConvexHullComputer::Edge* edge = first;
        do
        {
            face.push_back(edge->getSourceVertex());
            edge = edge->getNextEdgeOfFace();
        } while (edge != first);
        hull.faces.push_back(face);
    }
    return true;
}

// Volume, centre and moments of the solid hull per unit of mass; a volume of 0 when it has none.
BulletMass HullMass(const HullGeometry& hull)
{
    btTriangleMesh triangles;
    for (const std::vector<int>& face : hull.faces)
        for (size_t c = 2; c < face.size(); ++c)
            triangles.addTriangle(ToBt(hull.vertices[face[0]]), ToBt(hull.vertices[face[c - 1]]),
                                  ToBt(hull.vertices[face[c]]));
    btConvexTriangleMeshShape solid(&triangles, false);
    btTransform principal;
    btVector3 moments;
    btScalar volume = 0;
    solid.calculatePrincipalAxisTransform(principal, moments, volume);
    BulletMass mass;
    if (!(volume > 0) || !std::isfinite(volume)) return mass;
    // The moments about the principal axes, seen along the hull's own axes (products of inertia left out).
    const btMatrix3x3& axes = principal.getBasis();
    btMatrix3x3 tensor = axes.scaled(moments) * axes.transpose();
    mass.volume = volume;
    mass.centroid = principal.getOrigin();
    mass.inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
    return mass;
}
}

BulletHull::BulletHull(std::vector<Vec3> given) : points(std::move(given))
{
    HullGeometry hull;
    btConvexHullComputer computer;
    if (!ComputeHull(points, hull, computer)) return;
    BulletMass solid = HullMass(hull);
    if (!(solid.volume > 0)) return;
    vertices = std::move(hull.vertices);
    faces = std::move(hull.faces);
    mass = solid;
}

int BulletHull::Kind() const
{
    return Shape::ConvexHullShape;
}

bool BulletHull::MakePiece(const std::vector<Vec3>& points, BulletPiece& piece)
{
    HullGeometry hull;
    btConvexHullComputer computer;
    if (!ComputeHull(points, hull, computer)) return false;
    BulletMass mass = HullMass(hull);
    if (!(mass.volume > 0)) return false;
    SolidPiece(hull.vertices, mass, computer, piece);
    return true;
}

void BulletHull::SolidPiece(const std::vector<Vec3>& vertices, const BulletMass& mass, btConvexHullComputer& computer,
                            BulletPiece& piece)
{
    std::vector<float> corners = Coordinates(vertices);
    btScalar shrunk = Compute(computer, corners, HullMargin);
    if (!(shrunk > 0) || computer.vertices.size() < FewestHullPoints)
    {
        shrunk = 0;
        Compute(computer, corners);
    }
    auto shape = std::make_shared<btConvexHullShape>();
    for (int v = 0; v < computer.vertices.size(); ++v) shape->addPoint(computer.vertices[v], false);
    shape->recalcLocalAabb();
    shape->setMargin(shrunk);
    piece.shape = shape;
    piece.offset = btTransform::getIdentity();
    piece.mass = mass;
}

std::unique_ptr<BulletCollision> BulletHull::MakeCollision(const Vec3& scale) const
{
    BulletPiece piece;
    if (scale.x == 1 && scale.y == 1 && scale.z == 1)
    {
        // The points as given: the hull and mass the constructor computed from them are the ones MakePiece would.
        if (Empty()) return std::make_unique<BulletCollision>();
        btConvexHullComputer computer;
        SolidPiece(vertices, mass, computer, piece);
        return std::make_unique<BulletCollision>(std::move(piece));
    }
    std::vector<Vec3> scaled;
    scaled.reserve(points.size());
    for (const Vec3& p : points) scaled.emplace_back(p.x * scale.x, p.y * scale.y, p.z * scale.z);
    if (!MakePiece(scaled, piece)) return std::make_unique<BulletCollision>();
    return std::make_unique<BulletCollision>(std::move(piece));
}

void BulletHull::ForEachPolygon(const PolygonFunction& polygon) const
{
    std::vector<Vec3> corners;
    for (const std::vector<int>& face : faces)
    {
        corners.clear();
        for (int v : face) corners.push_back(vertices[v]);
        polygon(corners.data(), static_cast<int>(corners.size()));
    }
}

bool BulletHull::GetBounds(AABB& bounds) const
{
    if (vertices.empty()) return false;
    Vec3 low = vertices.front();
    Vec3 high = vertices.front();
    for (const Vec3& v : vertices)
    {
        low = Math::Min(low, v);
        high = Math::Max(high, v);
    }
    bounds = AABB(low, high);
    return true;
}
