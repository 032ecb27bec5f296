#pragma once
#include "core/Object.h"
#include "math/AABB.h"
#include "math/Plane.h"
#include "math/Vec3.h"

// Three vertices with the plane through them and their bounds. The winding
// gives the normal (V1 - V0) x (V2 - V0). It keeps Object's class name.
class Triangle final : public Object
{
public:
    // Split results: wholly in front of (or in) the plane, or wholly behind it.
    static const int Front = 2;
    static const int Back = -2;

    Triangle() = default;
    // Neither constructor computes the plane or the box: call Update.
    Triangle(const Vec3& v0, const Vec3& v1, const Vec3& v2)
        : vertices{Vec3(v0.x, v0.y, v0.z), Vec3(v1.x, v1.y, v1.z), Vec3(v2.x, v2.y, v2.z)}
    {
    }

    // Recomputes aabb and plane from the vertices.
    virtual void Update();
    // Cuts the triangle by p (vertices within epsilon of it count as on it).
    // Front or Back: not cut, a, b and c untouched. 1: two vertices in front,
    // a is the piece behind, b and c the pieces in front. -1: two behind, a and
    // b behind, c in front. 0: cut through a vertex into a and b, c untouched.
    // The pieces keep this triangle's winding; their planes and boxes are not updated.
    virtual int Split(const Plane& p, Triangle& a, Triangle& b, Triangle& c, float epsilon);
    // With radius 0: whether the segment p0-p1 passes through the triangle from
    // its front (hit: where it crosses the stored plane). Otherwise whether a
    // sphere of that radius moving from p0 to p1 touches it from the front
    // (hit: the sphere's centre at the first contact). Needs Update.
    virtual bool IntersectsLine(const Vec3& p0, const Vec3& p1, Vec3& hit, float radius = 0);
    // 1 is V1, 2 is V2, any other index V0.
    virtual Vec3& operator[](int index) { return index == 1 ? vertices[1] : index == 2 ? vertices[2] : vertices[0]; }
    // The unit normal of the current vertices (the stored plane is not used).
    virtual Vec3 GetNormal() const;
    // Swaps V0 and V1, reversing the winding; plane and box are not touched.
    virtual void Flip();

    const Vec3& operator[](int index) const { return const_cast<Triangle&>(*this)[index]; }

    Vec3 vertices[3];
    Plane plane;  // (0, 0, 0, 0) until Update
    AABB aabb;    // zero until Update
    int tag = 0;  // free for the caller

private:
    bool IntersectsSegment(const Vec3& p0, const Vec3& p1, Vec3& hit);
    bool IntersectsSweptSphere(const Vec3& p0, const Vec3& p1, Vec3& hit, float radius);
};
