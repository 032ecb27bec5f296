/*
 * Builds planes from triangles and intersects them with segments or other planes. The calculations
 * substitute points into the plane equation, so a, b, c and d must share one scale.
 */
#include "math/Plane.h"

#include <cmath>

#include "math/MathText.h"
#include "math/Triangle.h"

namespace {
// A segment whose direction has less than this along the normal counts as parallel.
const double ParallelEpsilon = 1e-4;
}

Plane::Plane(const Triangle& triangle)
{
    const Vec3& p = triangle.vertices[0];
    const Vec3& q = triangle.vertices[1];
    const Vec3& r = triangle.vertices[2];
    Vec3 normal = (r - q).Cross(p - q).Normalize();
    a = normal.x;
    b = normal.y;
    c = normal.z;
    // Chosen so that q satisfies the equation; p and r then do too, as the normal is perpendicular
    // to both edges.
    d = -q.Dot(normal);
}

Plane& Plane::Invert()
{
    a = -a;
    b = -b;
    c = -c;
    d = -d;
    return *this;
}

Plane& Plane::Normalize()
{
    float length = std::sqrt(a * a + b * b + c * c);
    a /= length;
    b /= length;
    c /= length;
    return *this;
}

bool Plane::IntersectsLine(const Vec3& p0, const Vec3& p1, Vec3& hit, bool bothsides) const
{
    if (!bothsides && (DistanceToPoint(p0) < 0 || DistanceToPoint(p1) > 0)) return false;
    Vec3 u = p1 - p0;
    float e = a * u.x + b * u.y + c * u.z;
    if (std::fabs(static_cast<double>(e)) < ParallelEpsilon) return false;
    // The fraction of the way from p0: with plane values 3 at p0 and -1 at p1, e is -4 and s is
    // 0.75.
    float s = -(a * p0.x + b * p0.y + c * p0.z + d) / e;
    if (s < 0 || s > 1) return false;
    // Components only: the caller's vector keeps its own object header.
    Vec3 point = p0 + u * s;
    hit.x = point.x;
    hit.y = point.y;
    hit.z = point.z;
    return true;
}

Vec3 Plane::IntersectsPlanes(const Plane& p2, const Plane& p3) const
{
    Vec3 n1 = GetNormal();
    Vec3 n2 = p2.GetNormal();
    Vec3 n3 = p3.GetNormal();
    // Cramer's rule: the divisor below is zero when the three normals lie in one plane.
    Vec3 sum = n2.Cross(n3) * d + n3.Cross(n1) * p2.d + n1.Cross(n2) * p3.d;
    return -sum / n1.Dot(n2.Cross(n3));
}

std::string Plane::ToString() const
{
    return MathText::Format("%f, %f, %f, %f\n", a, b, c, d);
}
