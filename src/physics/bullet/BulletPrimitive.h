#pragma once
#include <memory>

#include "physics/bullet/BulletPart.h"

// A box, cylinder, cone or sphere as a shape's factory received it: the
// kind (Shape::BoxShape ...), a position and a rotation (pitch, yaw, roll in
// degrees) in the shape's space, and a size (width, height, depth). The
// cylinder's and the cone's axis is the shape's Y axis, the cone's apex at
// +Y; the cylinder, the cone and the sphere take their radius from the width.
class BulletPrimitive : public BulletPart
{
public:
    BulletPrimitive() = default;
    BulletPrimitive(int kind, const Vec3& position, const Vec3& rotation, const Vec3& size);

    int Kind() const override { return kind; }
    // The library shape with every size and the position multiplied by scale,
    // component by component; the sphere's radius and the round shapes' width
    // scale by scale.x, their height by scale.y. Null for a kind that is no primitive.
    std::unique_ptr<BulletCollision> MakeCollision(const Vec3& scale = Vec3(1, 1, 1)) const override;
    // The box's six faces; the round shapes cut into 16 segments around their
    // axis (the sphere also into 8 bands from pole to pole).
    void ForEachPolygon(const PolygonFunction& polygon) const override;
    // The exact bounds (the library pads its own boxes).
    bool GetBounds(AABB& bounds) const override;

    int kind = 0;
    Vec3 position;
    Vec3 rotation;
    Vec3 size;
};
