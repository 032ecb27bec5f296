#pragma once
#include <memory>

#include "math/AABB.h"
#include "math/Vec3.h"

class BulletCollision;

// A box, cylinder, cone or sphere as a shape's factory received it: the
// kind (Shape::BoxShape ...), a position and a rotation (pitch, yaw, roll in
// degrees) in the shape's space, and a size (width, height, depth). The
// cylinder's and the cone's axis is the shape's Y axis, the cone's apex at
// +Y; the cylinder, the cone and the sphere take their radius from the width.
struct BulletPrimitive
{
    // A library collision of the primitive with every size and the position
    // multiplied by scale, component by component; the sphere's radius and the
    // round shapes' width scale by scale.x, their height by scale.y.
    std::unique_ptr<BulletCollision> MakeCollision(const Vec3& scale = Vec3(1, 1, 1)) const;
    // The exact bounds in the shape's space (the library pads its own boxes).
    AABB Bounds() const;

    int kind = 0;
    Vec3 position;
    Vec3 rotation;
    Vec3 size;
};
