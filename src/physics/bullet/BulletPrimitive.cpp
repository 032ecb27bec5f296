/*
 * Turns a primitive's kind, position, rotation and size into three views that must agree: a
 * library collision with its mass properties, the bounds, and the faces drawn for debugging. All
 * three take their axes from Rotation and read the sizes the same way, so a change to how a size
 * or an axis is read has to be made in each. Only the collision takes a scale; bounds and faces
 * describe the primitive unscaled.
 */
#include "physics/bullet/BulletPrimitive.h"

#include <algorithm>
#include <cmath>

#include "math/Mat4.h"
#include "physics/Shape.h"
#include "physics/bullet/BulletCollision.h"
#include "physics/bullet/BulletConvert.h"

namespace {
const double Pi = 3.14159265358979323846;
// A solid cone's centre of mass lies a quarter of its height above the base.
const float ConeCentroidFraction = 0.25f;
// The debug faces of the round shapes: segments around the axis, and the sphere's bands from pole to pole.
const int RoundSegments = 16;
const int SphereBands = 8;

// Half of a size, halved in double precision as the engine always has.
float Half(float value)
{
    return static_cast<float>(value / 2.0);
}

// The primitive's rotation: its axes are the rows i, j and k.
Mat4 Rotation(const Vec3& angles)
{
    Mat4 rotation;
    rotation.SetRotation(angles);
    return rotation;
}

// The moments are per unit of mass, about the centre. A box of 2 x 4 x 6 gives volume 48 and,
// around x, (16 + 36) / 12 = 4.33.
BulletMass BoxMass(const btVector3& full)
{
    BulletMass mass;
    btScalar x2 = full.x() * full.x();
    btScalar y2 = full.y() * full.y();
    btScalar z2 = full.z() * full.z();
    mass.volume = full.x() * full.y() * full.z();
    mass.inertia = btVector3(y2 + z2, x2 + z2, x2 + y2) / 12;
    return mass;
}

BulletMass CylinderMass(btScalar radius, btScalar height)
{
    BulletMass mass;
    mass.volume = static_cast<btScalar>(Pi * radius * radius * height);
    // The moment around x and z. Radius 1 and height 2 give 7 / 12 = 0.58 here and 0.5 around the
    // axis.
    btScalar across = (3 * radius * radius + height * height) / 12;
    mass.inertia = btVector3(across, radius * radius / 2, across);
    return mass;
}

BulletMass ConeMass(btScalar radius, btScalar height)
{
    BulletMass mass;
    mass.volume = static_cast<btScalar>(Pi * radius * radius * height / 3);
    // The library centres a cone on half its height; the mass sits lower.
    mass.centroid = btVector3(0, -height * ConeCentroidFraction, 0);
    // Taken about the centroid, not the middle of the height: radius 1 and height 4 give 0.15 +
    // 0.6 = 0.75, with the centroid at y -1, one unit above the base at -2.
    btScalar across = radius * radius * 3 / 20 + height * height * 3 / 80;
    mass.inertia = btVector3(across, radius * radius * 3 / 10, across);
    return mass;
}

BulletMass SphereMass(btScalar radius)
{
    BulletMass mass;
    mass.volume = static_cast<btScalar>(4 * Pi * radius * radius * radius / 3);
    btScalar moment = radius * radius * 2 / 5;
    mass.inertia = btVector3(moment, moment, moment);
    return mass;
}

// How far a disc of a radius, lying across the unit axis, reaches along world axis n.
float DiscReach(float radius, float axiscomponent)
{
    // The component is the cosine of the angle between the two axes, so the root is its sine: 0.6
    // gives 0.8 of the radius. The max keeps a component rounded just past 1 from producing a NaN.
    return radius * std::sqrt(std::max(0.0f, 1 - axiscomponent * axiscomponent));
}
}

BulletPrimitive::BulletPrimitive(int kind, const Vec3& position, const Vec3& rotation, const Vec3& size)
    : kind(kind), position(position), rotation(rotation), size(size)
{
}

std::unique_ptr<BulletCollision> BulletPrimitive::MakeCollision(const Vec3& scale) const
{
    Mat4 offset = Rotation(rotation);
    // The position is scaled along the shape's axes, but the sizes below along the primitive's
    // own; the rotation stays as it is.
    offset.t = Vec4(position.x * scale.x, position.y * scale.y, position.z * scale.z, 1);

    BulletPiece piece;
    piece.offset = ToBt(offset);
    // The absolute value lets a mirroring scale through: width 2 at scale -3 becomes radius 3.
    btScalar radius = std::fabs(Half(size.x) * scale.x);
    btScalar height = std::fabs(size.y * scale.y);
    switch (kind)
    {
    case Shape::BoxShape:
    {
        btVector3 full(std::fabs(size.x * scale.x), height, std::fabs(size.z * scale.z));
        // The library's box takes half extents, BoxMass the full ones. Below, the cylinder also
        // takes half its height, but the cone all of it.
        piece.shape = std::make_shared<btBoxShape>(full / 2);
        piece.mass = BoxMass(full);
        break;
    }
    case Shape::CylinderShape:
        piece.shape = std::make_shared<btCylinderShape>(btVector3(radius, height / 2, radius));
        piece.mass = CylinderMass(radius, height);
        break;
    case Shape::ConeShape:
        piece.shape = std::make_shared<btConeShape>(radius, height);
        piece.mass = ConeMass(radius, height);
        break;
    case Shape::SphereShape:
        piece.shape = std::make_shared<btSphereShape>(radius);
        piece.mass = SphereMass(radius);
        break;
    default:
        return nullptr;
    }
    return std::make_unique<BulletCollision>(std::move(piece));
}

bool BulletPrimitive::GetBounds(AABB& bounds) const
{
    Mat4 axes = Rotation(rotation);
    const Vec4* rows[3] = {&axes.i, &axes.j, &axes.k};
    float radius = std::fabs(Half(size.x));
    float height = std::fabs(size.y);
    Vec3 low = position;
    Vec3 high = position;
    for (int n = 0; n < 3; ++n)
    {
        float along = 0;
        switch (kind)
        {
        case Shape::BoxShape:
            // A turned box reaches along axis n by its half sizes, each weighted by how far its
            // own axis points that way: half sizes 1 and 1 turned 45 degrees in their plane give
            // 0.71 + 0.71 = 1.41.
            along = std::fabs((*rows[0])[n]) * std::fabs(Half(size.x)) + std::fabs((*rows[1])[n]) * Half(height) +
                    std::fabs((*rows[2])[n]) * std::fabs(Half(size.z));
            break;
        case Shape::CylinderShape:
            // Half the height along the tilted axis plus the reach of the end disc: radius 3,
            // height 8 and an axis component of 0.6 give 2.4 + 2.4 = 4.8.
            along = std::fabs(axes.j[n]) * Half(height) + DiscReach(radius, axes.j[n]);
            break;
        case Shape::ConeShape:
        {
            // The apex at the top of the axis, the base disc at its foot.
            float apex = position[n] + axes.j[n] * Half(height);
            float base = position[n] - axes.j[n] * Half(height);
            float disc = DiscReach(radius, axes.j[n]);
            // A cone is not symmetric about its position, so both ends are set here and continue
            // skips the shared assignment after the switch. The min and max also cover an axis
            // that points down.
            low[n] = std::min(apex, base - disc);
            high[n] = std::max(apex, base + disc);
            continue;
        }
        case Shape::SphereShape:
            along = radius;
            break;
        default:
            break;
        }
        low[n] = position[n] - along;
        high[n] = position[n] + along;
    }
    bounds = AABB(low, high);
    return true;
}

void BulletPrimitive::ForEachPolygon(const PolygonFunction& polygon) const
{
    Mat4 axes = Rotation(rotation);
    // A point of the primitive's own frame in the shape's space.
    auto place = [&](float x, float y, float z) {
        return Vec3(position.x + axes.i.x * x + axes.j.x * y + axes.k.x * z,
                    position.y + axes.i.y * x + axes.j.y * y + axes.k.y * z,
                    position.z + axes.i.z * x + axes.j.z * y + axes.k.z * z);
    };
    float radius = std::fabs(Half(size.x));
    float top = Half(std::fabs(size.y));
    // The point of a ring at segment s (counted from +X towards +Z).
    auto ring = [&](int s, float r, float y) {
        double angle = 2 * Pi * s / RoundSegments;
        return place(static_cast<float>(r * std::cos(angle)), y, static_cast<float>(r * std::sin(angle)));
    };
    switch (kind)
    {
    case Shape::BoxShape:
    {
        Vec3 half(Half(std::fabs(size.x)), top, Half(std::fabs(size.z)));
        // Each face's corners as signs of the half size, counter-clockwise seen from outside.
        static const int faces[6][4][3] = {
            {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},      {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
            {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},      {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
            {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},      {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
        };
        for (const auto& face : faces)
        {
            Vec3 corners[4];
            for (int c = 0; c < 4; ++c) corners[c] = place(face[c][0] * half.x, face[c][1] * half.y, face[c][2] * half.z);
            polygon(corners, 4);
        }
        break;
    }
    case Shape::CylinderShape:
    case Shape::ConeShape:
    {
        bool cone = kind == Shape::ConeShape;
        Vec3 base[RoundSegments];
        for (int s = 0; s < RoundSegments; ++s) base[s] = ring(s, radius, -top);
        polygon(base, RoundSegments);
        Vec3 apex = place(0, top, 0);
        Vec3 cap[RoundSegments];
        // Run backwards so that the cap, seen from above, winds as the base does seen from below.
        // Segment 16 is segment 0 again after a full turn.
        for (int s = 0; s < RoundSegments; ++s) cap[s] = ring(RoundSegments - s, radius, top);
        if (!cone) polygon(cap, RoundSegments);
        for (int s = 0; s < RoundSegments; ++s)
        {
            int next = (s + 1) % RoundSegments;
            if (cone)
            {
                Vec3 side[3] = {base[s], apex, base[next]};
                polygon(side, 3);
            }
            else
            {
                Vec3 side[4] = {base[s], ring(s, radius, top), ring(next, radius, top), base[next]};
                polygon(side, 4);
            }
        }
        break;
    }
    case Shape::SphereShape:
    {
        // The point at band boundary b (0 the top pole) and segment s.
        auto at = [&](int b, int s) {
            // Boundary 4 of 8 is the equator: the angle is half of Pi, so the ring has the full
            // radius at y 0.
            double polar = Pi * b / SphereBands;
            return ring(s, static_cast<float>(radius * std::sin(polar)), static_cast<float>(radius * std::cos(polar)));
        };
        for (int b = 0; b < SphereBands; ++b)
            for (int s = 0; s < RoundSegments; ++s)
            {
                // Here s + 1 needs no wrap, since ring puts segment 16 on segment 0, up to
                // rounding.
                Vec3 corners[4] = {at(b + 1, s), at(b, s), at(b, s + 1), at(b + 1, s + 1)};
                // In the top band corners 1 and 2 meet at the pole, so 2 is dropped; in the last
                // band 0 and 3 meet, so 0 is dropped. Both triangles keep the quad's winding.
                if (b == 0)
                {
                    Vec3 triangle[3] = {corners[0], corners[1], corners[3]};
                    polygon(triangle, 3);
                }
                else if (b == SphereBands - 1)
                    polygon(corners + 1, 3);
                else
                    polygon(corners, 4);
            }
        break;
    }
    default:
        break;
    }
}
