#pragma once
#include <string>

#include "core/Object.h"
#include "math/Vec3.h"

class Plane;

// An axis-aligned box with its derived centre, size and bounding-sphere
// radius. Every operation here that changes min or max calls Update; code that
// writes min or max directly calls Update itself.
class AABB final : public Object
{
public:
    // Everything zero.
    AABB() = default;
    // The corners as given, not sorted (a max below min gives a negative size).
    AABB(const Vec3& min, const Vec3& max) : min(min.x, min.y, min.z), max(max.x, max.y, max.z) { Update(); }
    // Two corners in any order: each axis is sorted.
    AABB(float x0, float y0, float z0, float x1, float y1, float z1);

    std::string GetClassName() const override { return "AABB"; }
    // "{min=_{..},max=_{..},center=_{..},size=_{..},radius=r}".
    std::string Debug() override { return static_cast<const AABB&>(*this).Debug(); }
    std::string Debug() const;
    // "%f, %f, %f; %f, %f, %f" of min and max.
    std::string ToString() override { return static_cast<const AABB&>(*this).ToString(); }
    std::string ToString() const;
    // min then max, six floats; Read updates the derived values.
    void Write(Stream* stream) override;
    void Read(Stream* stream) override;

    // size, center and radius from min and max.
    virtual void Update();
    // The box grown by pointradius contains p (faces count as inside).
    virtual bool IntersectsPoint(const Vec3& p, float pointradius = 0) const
    {
        return p.x >= min.x - pointradius && p.x <= max.x + pointradius && p.y >= min.y - pointradius &&
               p.y <= max.y + pointradius && p.z >= min.z - pointradius && p.z <= max.z + pointradius;
    }
    // Touching boxes intersect; margin grows this box.
    virtual bool IntersectsAABB(const AABB& other, float margin = 0) const
    {
        return !(other.min.x > max.x + margin || other.min.y > max.y + margin || other.min.z > max.z + margin ||
                 other.max.x < min.x - margin || other.max.y < min.y - margin || other.max.z < min.z - margin);
    }
    // Grows this box to hold other.
    virtual void Merge(const AABB& other);
    // True when ANY of the six corner values equals the same value of other.
    virtual bool Compare(const AABB& other) const;
    virtual bool ContainsAABB(const AABB& other) const;
    // 1 wholly in front, -1 wholly behind, 0 when the box meets the plane.
    virtual int IntersectsPlane(const Plane& plane) const;
    // Whether the line through p0 and p1 meets the box grown by margin; the
    // segment's ends only reject lines that stay beyond one face.
    virtual bool IntersectsLine(const Vec3& p0, const Vec3& p1, float margin = 0) const;
    // Distance from the box grown by pointradius; 0 inside it.
    virtual float DistanceToPoint(const Vec3& p, float pointradius = 0) const;

    Vec3 min;
    Vec3 max;
    Vec3 center;
    Vec3 size;
    float radius = 0;  // half the length of size
};
