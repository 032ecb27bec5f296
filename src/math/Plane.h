#pragma once
#include <string>

#include "core/Object.h"
#include "math/Vec3.h"

class Triangle;

// The plane a*x + b*y + c*z + d = 0; (a, b, c) is the normal and points to
// the front. Nothing keeps the normal at unit length. It has no stream record
// and keeps Object's Debug and ToString.
class Plane final : public Object
{
public:
    Plane() = default;
    Plane(float a, float b, float c, float d) : a(a), b(b), c(c), d(d) {}
    // Through point with normal (used as given).
    Plane(const Vec3& point, const Vec3& normal) : a(normal.x), b(normal.y), c(normal.z), d(-point.Dot(normal)) {}
    // Through the triangle's vertices, with the unit normal of their winding.
    explicit Plane(const Triangle& triangle);

    std::string GetClassName() const override { return "Plane"; }

    // Signed, positive in front; a true distance only for a unit normal.
    float DistanceToPoint(const Vec3& p) const { return a * p.x + b * p.y + c * p.z + d; }
    float DistanceToPoint(float x, float y, float z) const { return a * x + b * y + c * z + d; }
    Vec3 GetNormal() const { return Vec3(a, b, c); }
    // The same plane facing the other way.
    Plane Inverse() const { return Plane(-a, -b, -c, -d); }
    // Inverse in place.
    Plane& Invert();
    // Divides a, b, c by their length in place; d is left as it is, so the
    // plane moves unless the normal was unit already. No test for 0.
    Plane& Normalize();
    // Where the segment p0-p1 crosses the plane, into hit (written only on true).
    // Unless bothsides, the segment must run from the front (or on it) to the
    // back (or on it). A segment within 1e-4 of parallel never crosses.
    bool IntersectsLine(const Vec3& p0, const Vec3& p1, Vec3& hit, bool bothsides = false) const;
    // The point common to this plane and the two others; non-finite when there is none.
    Vec3 IntersectsPlanes(const Plane& p2, const Plane& p3) const;
    // "%f, %f, %f, %f\n"; not virtual: through Object it is the address text.
    std::string ToString() const;

    float a = 0;
    float b = 0;
    float c = 0;
    float d = 0;
};
