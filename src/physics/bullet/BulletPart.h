#pragma once
#include <functional>
#include <memory>

#include "math/AABB.h"
#include "math/Vec3.h"

class BulletCollision;

// What one part of a shape was made from (a primitive's placement and size,
// a hull's points, a mesh's arrays, a heightfield's samples), kept beside the
// part's library collision so that the part can be rebuilt at a body's scale,
// drawn and bounded. Everything is in the shape's own space.
class BulletPart
{
public:
    // Called with each face of a part: count corners, wound outwards.
    using PolygonFunction = std::function<void(const Vec3* corners, int count)>;

    virtual ~BulletPart() = default;

    // The shape kind the part was made as (Shape::BoxShape ... Shape::HeightfieldShape).
    virtual int Kind() const = 0;
    // A new library collision of the part with every coordinate multiplied by
    // scale, component by component; an empty collision when the library
    // rejects the scaled part.
    virtual std::unique_ptr<BulletCollision> MakeCollision(const Vec3& scale = Vec3(1, 1, 1)) const = 0;
    // Whether MakeCollision honours a scale; parts that don't are shared as they are.
    virtual bool Scales() const { return true; }
    // Each face of the part, for the shape's debug surfaces.
    virtual void ForEachPolygon(const PolygonFunction& polygon) const = 0;
    // The exact bounds of the part; false when it has no extent (a part the library rejected).
    virtual bool GetBounds(AABB& bounds) const = 0;
};
