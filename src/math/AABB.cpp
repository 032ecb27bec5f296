/*
 * Keeps a box as two corners and derives the centre, size and radius from them. The six-float
 * constructor, Read and Merge set the corners first and call Update last. The plane, line and
 * distance tests work from min and max alone, so derived values left stale do not change their
 * answers.
 */
#include "math/AABB.h"

#include "core/Stream.h"
#include "core/String.h"
#include "math/Math.h"
#include "math/MathText.h"
#include "math/Plane.h"

// Corners (3, 0, 0) and (1, 2, 5) become min (1, 0, 0) and max (3, 2, 5).
AABB::AABB(float x0, float y0, float z0, float x1, float y1, float z1)
    : min(Math::Min(x0, x1), Math::Min(y0, y1), Math::Min(z0, z1)),
      max(Math::Max(x0, x1), Math::Max(y0, y1), Math::Max(z0, z1))
{
    Update();
}

std::string AABB::Debug() const
{
    return "{min=" + min.Debug() + ",max=" + max.Debug() + ",center=" + center.Debug() + ",size=" + size.Debug() +
           ",radius=" + String::FromDouble(radius) + "}";
}

std::string AABB::ToString() const
{
    return MathText::Format("%f, %f, %f; %f, %f, %f", min.x, min.y, min.z, max.x, max.y, max.z);
}

void AABB::Write(Stream* stream)
{
    min.Write(stream);
    max.Write(stream);
}

void AABB::Read(Stream* stream)
{
    min.Read(stream);
    max.Read(stream);
    // The derived values are not in the stream; without this they would still describe the
    // previous box.
    Update();
}

void AABB::Update()
{
    size.x = max.x - min.x;
    size.y = max.y - min.y;
    size.z = max.z - min.z;
    // Halving and adding happen in double, so the centre is rounded to float once.
    center.x = static_cast<float>(min.x + size.x * 0.5);
    center.y = static_cast<float>(min.y + size.y * 0.5);
    center.z = static_cast<float>(min.z + size.z * 0.5);
    radius = size.Length() / 2;
}

// A default box is the point at the origin, not an empty box: merging into it keeps the origin
// inside.
void AABB::Merge(const AABB& other)
{
    min.x = Math::Min(min.x, other.min.x);
    min.y = Math::Min(min.y, other.min.y);
    min.z = Math::Min(min.z, other.min.z);
    max.x = Math::Max(max.x, other.max.x);
    max.y = Math::Max(max.y, other.max.y);
    max.z = Math::Max(max.z, other.max.z);
    Update();
}

bool AABB::Compare(const AABB& other) const
{
    return min.x == other.min.x || min.y == other.min.y || min.z == other.min.z || max.x == other.max.x ||
           max.y == other.max.y || max.z == other.max.z;
}

// Equal faces count as contained, so a box contains itself.
bool AABB::ContainsAABB(const AABB& other) const
{
    return !(min.x > other.min.x) && !(min.y > other.min.y) && !(min.z > other.min.z) && !(other.max.x > max.x) &&
           !(other.max.y > max.y) && !(other.max.z > max.z);
}

int AABB::IntersectsPlane(const Plane& plane) const
{
    const Vec3 corners[8] = {Vec3(min.x, min.y, min.z), Vec3(max.x, min.y, min.z), Vec3(min.x, max.y, min.z),
                             Vec3(min.x, min.y, max.z), Vec3(max.x, max.y, max.z), Vec3(min.x, max.y, max.z),
                             Vec3(max.x, min.y, max.z), Vec3(max.x, max.y, min.z)};
    bool front = false;
    bool back = false;
    for (const Vec3& corner : corners)
    {
        // A corner exactly on the plane sets neither flag: a box resting on the plane from the
        // front gives 1, and only a flat box lying in the plane reaches the last return.
        float distance = plane.DistanceToPoint(corner);
        if (distance > 0) front = true;
        if (distance < 0) back = true;
        if (front && back) return 0;
    }
    if (front) return 1;
    if (back) return -1;
    return 0;
}

bool AABB::IntersectsLine(const Vec3& p0, const Vec3& p1, float margin) const
{
    Vec3 lo = min - margin;
    Vec3 hi = max + margin;
    for (int q = 0; q < 3; ++q)
    {
        if (p0[q] > hi[q] && p1[q] > hi[q]) return false;
        if (p0[q] < lo[q] && p1[q] < lo[q]) return false;
    }

    // Slabs along p0 + s * (p0 - p1); a zero difference gives an infinite h.
    float nearest[3];
    float farthest[3];
    for (int q = 0; q < 3; ++q)
    {
        // A line parallel to this axis and outside the slab was rejected above, so an infinite h
        // leaves the slab unbounded.
        float h = 1 / (p0[q] - p1[q]);
        float toupper = (hi[q] - p0[q]) * h;
        float tolower = (lo[q] - p0[q]) * h;
        // A negative h swaps which face comes first. For a box from 0 to 1 with p0.x = -1 and p1.x
        // = 2, h is -1/3 and the interval runs from -2/3 to -1/3.
        nearest[q] = h >= 0 ? tolower : toupper;
        farthest[q] = h >= 0 ? toupper : tolower;
    }
    if (nearest[0] > farthest[1] || farthest[0] < nearest[1]) return false;
    return Math::Max(nearest[0], nearest[1]) <= farthest[2] && nearest[2] <= Math::Min(farthest[0], farthest[1]);
}

float AABB::DistanceToPoint(const Vec3& p, float pointradius) const
{
    if (IntersectsPoint(p, pointradius)) return 0;
    // Axes within the box stay 0. For a box from 0 to 1, p = (4, 5, 0.5) and radius 1, outside is
    // (3, 4, 0) and the result 5 - 1 = 4.
    Vec3 outside;
    for (int q = 0; q < 3; ++q)
    {
        if (p[q] < min[q])
            outside[q] = min[q] - p[q];
        else if (p[q] > max[q])
            outside[q] = p[q] - max[q];
    }
    return Math::Max(0, outside.Length() - pointradius);
}
