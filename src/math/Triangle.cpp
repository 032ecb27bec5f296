#include "math/Triangle.h"

#include <cmath>
#include <limits>

namespace {
// A segment this close to the triangle's plane (|det|) counts as parallel to it.
const double ParallelDeterminant = 1e-5;

void SetVertex(Vec3& vertex, const Vec3& value)
{
    // Components only: the target keeps its own object header.
    vertex.x = value.x;
    vertex.y = value.y;
    vertex.z = value.z;
}

void SetVertices(Triangle& triangle, const Vec3& v0, const Vec3& v1, const Vec3& v2)
{
    SetVertex(triangle.vertices[0], v0);
    SetVertex(triangle.vertices[1], v1);
    SetVertex(triangle.vertices[2], v2);
}

// Where the edge from-to crosses p. The edges handed in have their ends on
// opposite sides, so the crossing exists; the plane's own test refuses edges
// within 1e-4 of parallel, which a tiny epsilon allows, so interpolate then.
Vec3 CutPoint(const Plane& p, const Vec3& from, const Vec3& to)
{
    Vec3 point;
    if (p.IntersectsLine(from, to, point, true)) return point;
    float d0 = p.DistanceToPoint(from);
    float d1 = p.DistanceToPoint(to);
    return from + (to - from) * (d0 / (d0 - d1));
}

// The earliest t in [0, 1] at which p0 + t*d comes within radius of the point
// v, or +infinity.
double FirstContactWithPoint(const Vec3& p0, const Vec3& d, const Vec3& v, double radius)
{
    double mx = p0.x - v.x, my = p0.y - v.y, mz = p0.z - v.z;
    double a = static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y + static_cast<double>(d.z) * d.z;
    double b = mx * d.x + my * d.y + mz * d.z;
    double c = mx * mx + my * my + mz * mz - radius * radius;
    double discriminant = b * b - a * c;
    if (a == 0 || discriminant < 0) return std::numeric_limits<double>::infinity();
    double t = (-b - std::sqrt(discriminant)) / a;
    return t >= 0 && t <= 1 ? t : std::numeric_limits<double>::infinity();
}

// The earliest t in [0, 1] at which p0 + t*d comes within radius of the edge
// from a to b at a point between its ends, or +infinity.
double FirstContactWithEdge(const Vec3& p0, const Vec3& d, const Vec3& a, const Vec3& b, double radius)
{
    double ex = b.x - a.x, ey = b.y - a.y, ez = b.z - a.z;
    double mx = p0.x - a.x, my = p0.y - a.y, mz = p0.z - a.z;
    double ee = ex * ex + ey * ey + ez * ez;
    double me = mx * ex + my * ey + mz * ez;
    double de = d.x * ex + d.y * ey + d.z * ez;
    double dd = static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y + static_cast<double>(d.z) * d.z;
    double md = mx * d.x + my * d.y + mz * d.z;
    double mm = mx * mx + my * my + mz * mz;
    // Distance to the edge's line, squared and times ee, as a quadratic in t.
    double qa = ee * dd - de * de;
    double qb = ee * md - de * me;
    double qc = ee * (mm - radius * radius) - me * me;
    double discriminant = qb * qb - qa * qc;
    if (ee == 0 || qa <= 0 || discriminant < 0) return std::numeric_limits<double>::infinity();
    double t = (-qb - std::sqrt(discriminant)) / qa;
    if (t < 0 || t > 1) return std::numeric_limits<double>::infinity();
    double s = (me + t * de) / ee;
    return s >= 0 && s <= 1 ? t : std::numeric_limits<double>::infinity();
}
}

void Triangle::Update()
{
    SetVertex(aabb.min, vertices[0]);
    SetVertex(aabb.max, vertices[0]);
    for (int n = 1; n < 3; ++n)
    {
        for (int q = 0; q < 3; ++q)
        {
            if (vertices[n][q] < aabb.min[q]) aabb.min[q] = vertices[n][q];
            if (vertices[n][q] > aabb.max[q]) aabb.max[q] = vertices[n][q];
        }
    }
    aabb.Update();
    Plane through(*this);
    plane.a = through.a;
    plane.b = through.b;
    plane.c = through.c;
    plane.d = through.d;
}

int Triangle::Split(const Plane& p, Triangle& a, Triangle& b, Triangle& c, float epsilon)
{
    const Vec3& v0 = vertices[0];
    const Vec3& v1 = vertices[1];
    const Vec3& v2 = vertices[2];
    int side[3];
    int onplane = 0;
    int infront = 0;
    for (int n = 0; n < 3; ++n)
    {
        float distance = p.DistanceToPoint(vertices[n]);
        side[n] = epsilon > std::fabs(distance) ? 0 : distance < 0 ? -1 : 1;
        if (side[n] == 0) ++onplane;
        if (side[n] == 1) ++infront;
    }
    int behind = 3 - onplane - infront;

    // Not cut: every vertex on the plane or on one side of it.
    if (behind == 0) return Front;
    if (infront == 0) return Back;

    int result;
    bool cwritten = true;
    if (onplane == 1)
    {
        // Through a vertex: the cut runs from the on-plane vertex to P.
        int on = side[0] == 0 ? 0 : side[1] == 0 ? 1 : 2;
        int first = on == 0 ? 1 : 0;
        int second = on == 2 ? 1 : 2;
        Vec3 point = CutPoint(p, vertices[first], vertices[second]);
        SetVertices(a, vertices[first], vertices[on], point);
        SetVertices(b, vertices[second], vertices[on], point);
        cwritten = false;
        result = 0;
    }
    else if (side[0] == side[1])
    {
        // V2 alone on its side.
        Vec3 pp = CutPoint(p, v0, v2);
        Vec3 q = CutPoint(p, v1, v2);
        if (side[2] > 0)
        {
            SetVertices(a, v0, v1, pp);
            SetVertices(b, v1, pp, q);
            SetVertices(c, pp, v2, q);
            result = -1;
        }
        else
        {
            SetVertices(a, pp, v2, q);
            SetVertices(b, v0, v1, pp);
            SetVertices(c, v1, pp, q);
            result = 1;
        }
    }
    else if (side[0] == side[2])
    {
        // V1 alone on its side.
        Vec3 pp = CutPoint(p, v0, v1);
        Vec3 q = CutPoint(p, v2, v1);
        if (side[1] > 0)
        {
            SetVertices(a, v0, v2, pp);
            SetVertices(b, v2, pp, q);
            SetVertices(c, pp, v1, q);
            result = -1;
        }
        else
        {
            SetVertices(a, q, v1, pp);
            SetVertices(b, v2, v0, q);
            SetVertices(c, v0, pp, q);
            result = 1;
        }
    }
    else
    {
        // V0 alone on its side.
        Vec3 pp = CutPoint(p, v0, v2);
        Vec3 q = CutPoint(p, v0, v1);
        if (side[0] > 0)
        {
            SetVertices(a, pp, v2, q);
            SetVertices(b, v1, v2, q);
            SetVertices(c, v0, pp, q);
            result = -1;
        }
        else
        {
            SetVertices(a, v0, pp, q);
            SetVertices(b, v1, v2, q);
            SetVertices(c, pp, v2, q);
            result = 1;
        }
    }

    // Keep the winding of the triangle that was cut.
    Vec3 normal = GetNormal();
    if (a.GetNormal().Dot(normal) < 0) a.Flip();
    if (b.GetNormal().Dot(normal) < 0) b.Flip();
    if (cwritten && c.GetNormal().Dot(normal) < 0) c.Flip();
    return result;
}

bool Triangle::IntersectsLine(const Vec3& p0, const Vec3& p1, Vec3& hit, float radius)
{
    if (radius == 0) return IntersectsSegment(p0, p1, hit);
    return IntersectsSweptSphere(p0, p1, hit, radius);
}

Vec3 Triangle::GetNormal() const
{
    return Plane(*this).GetNormal();
}

void Triangle::Flip()
{
    Vec3 first = vertices[0];
    SetVertex(vertices[0], vertices[1]);
    SetVertex(vertices[1], first);
}

bool Triangle::IntersectsSegment(const Vec3& p0, const Vec3& p1, Vec3& hit)
{
    if (plane.DistanceToPoint(p0) < 0) return false;
    if (!plane.IntersectsLine(p0, p1, hit, false)) return false;

    Vec3 direction = p1 - p0;
    Vec3 e1 = vertices[1] - vertices[0];
    Vec3 e2 = vertices[2] - vertices[0];
    Vec3 s = direction.Cross(e2);
    float det = e1.Dot(s);
    if (-ParallelDeterminant < det && det < ParallelDeterminant) return false;
    Vec3 offset = p0 - vertices[0];
    float u = offset.Dot(s) / det;
    if (u < 0 || u > 1) return false;
    Vec3 r = offset.Cross(e1);
    float w = direction.Dot(r) / det;
    return w >= 0 && u + w <= 1;
}

bool Triangle::IntersectsSweptSphere(const Vec3& p0, const Vec3& p1, Vec3& hit, float radius)
{
    if (plane.DistanceToPoint(p0) < -radius) return false;

    // The sphere touches the plane when its centre crosses the plane moved by radius.
    Plane moved(plane.a, plane.b, plane.c, plane.d - radius);
    Vec3 touch;
    if (!moved.IntersectsLine(p0, p1, touch, false)) return false;

    // Face contact: the point the sphere touches lies inside the outline.
    Vec3 normal = plane.GetNormal();
    Vec3 onface = touch - normal * radius;
    bool inside = true;
    for (int n = 0; n < 3 && inside; ++n)
    {
        const Vec3& from = vertices[n];
        const Vec3& to = vertices[(n + 1) % 3];
        inside = (to - from).Cross(onface - from).Dot(normal) >= 0;
    }
    if (inside)
    {
        SetVertex(hit, touch);
        return true;
    }

    // Otherwise the first contact with an edge or a corner.
    Vec3 direction = p1 - p0;
    double first = std::numeric_limits<double>::infinity();
    for (int n = 0; n < 3; ++n)
    {
        first = std::fmin(first, FirstContactWithEdge(p0, direction, vertices[n], vertices[(n + 1) % 3], radius));
        first = std::fmin(first, FirstContactWithPoint(p0, direction, vertices[n], radius));
    }
    if (first > 1) return false;
    SetVertex(hit, p0 + direction * static_cast<float>(first));
    return true;
}
