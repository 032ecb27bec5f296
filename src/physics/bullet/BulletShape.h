#pragma once
#include <memory>
#include <vector>

#include "physics/Shape.h"
#include "physics/bullet/BulletPrimitive.h"

class BulletCollision;

// A collision shape on Bullet: one library collision per part, in the
// shape's own space. Bodies take an instance of a part (sharing its library
// shapes) or, at another scale, a collision rebuilt from the part's primitive.
class BulletShape : public Shape
{
public:
    BulletShape();
    ~BulletShape() override;

    // LATER(shapes): the shape file reader fills the shape here.
    bool Reload(int flags) override;
    // No parts, kind 0.
    void Reset() override;
    // A shape of the same kind and driver without parts: collisions are not duplicated.
    Asset* Copy() override;
    // The bounds of all parts.
    // LATER(shapes): the debug triangle and line surfaces are built here too.
    void FinishParts() override;
    // Part 0 only: a ray with a zero radius, otherwise an ellipsoid of those radii
    // swept along the segment. Without closest a sweep's hit leaves result alone.
    bool Pick(const Vec3& p0, const Vec3& p1, PickInfo& result, const Vec3& radius, bool closest) override;

    // Appends a part; a null collision is a part the library rejected, which
    // takes part in nothing. A primitive part keeps what it was made from, so
    // that it can be rebuilt at another scale.
    void AddPart(std::unique_ptr<BulletCollision> collision, const BulletPrimitive& primitive = BulletPrimitive());
    int CountParts() const { return static_cast<int>(parts.size()); }
    // The bounds of all parts into aabb; without parts only the derived values are recomputed.
    void UpdateAABB();
    // A new collision of one part for a body at this scale: an instance of the
    // part when every component is within 0.01 of 1, else the part rebuilt at
    // the scale (primitives; other parts stay unscaled). Null for a part the
    // library rejected or an index out of range.
    std::unique_ptr<BulletCollision> GetScaledCollision(const Vec3& scale, int part) const;

private:
    struct Part
    {
        std::unique_ptr<BulletCollision> collision;
        BulletPrimitive primitive;  // kind 0 for parts that are no primitive
    };
    std::vector<Part> parts;
};
