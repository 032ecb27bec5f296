#pragma once
#include <memory>
#include <vector>

#include "physics/bullet/BulletPart.h"

// A square grid of unsigned 16-bit height samples, row after row along Z,
// that the engine owns and may change at any time: the library reads every
// sample where and when it needs it, so an edit reaches collision at once.
// Sample (x, z) stands at (x, height, z) times the horizontal scale, its
// height being sample / 65535 times the vertical scale; the grid's corner
// sample 0 sits at the shape's origin. The bounds always reach from 0 to the
// vertical scale, whatever the samples say, so edits never outgrow them.
class BulletHeightfield : public BulletPart
{
public:
    // A copy of heights (resolution x resolution samples) or, without them, a flat grid of zeros.
    BulletHeightfield(int resolution, const unsigned short* heights, float horizontalscale, float verticalscale);

    int Kind() const override;
    // The library's heightfield over the samples; the scale plays no part.
    std::unique_ptr<BulletCollision> MakeCollision(const Vec3& scale = Vec3(1, 1, 1)) const override;
    // A heightfield scales through the sizes it is made with, not through a body's scale.
    bool Scales() const override { return false; }
    // Two triangles a cell, split along the diagonal the library uses, from the samples as they are now.
    void ForEachPolygon(const PolygonFunction& polygon) const override;
    bool GetBounds(AABB& bounds) const override;

    // The samples, which the caller may change in place; null for a grid below two samples per side.
    unsigned short* GetSamples() { return samples->empty() ? nullptr : samples->data(); }
    int GetResolution() const { return resolution; }
    float GetHorizontalScale() const { return horizontalscale; }

private:
    int resolution;
    float horizontalscale;
    float verticalscale;
    std::shared_ptr<std::vector<unsigned short>> samples;  // shared with the library shapes reading them
};
