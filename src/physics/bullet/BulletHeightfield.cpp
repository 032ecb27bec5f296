/*
 * Holds one shared vector of height samples and turns it into a library collision shape, triangles
 * or a bounding box. MakeCollision hands that same vector to the library shape, while
 * ForEachPolygon reads it directly, so both follow later edits. The constructor leaves the vector
 * empty for a grid too small to have a cell, and the three outputs test for that before doing
 * anything else.
 */
#include "physics/bullet/BulletHeightfield.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "physics/Shape.h"
#include "physics/bullet/BulletCollision.h"

namespace {
// Heights run along Y.
const int UpAxis = 1;
// The library needs two samples per side to make a cell.
const int FewestSamples = 2;
// A double, so that dividing a sample by it is not integer division: sample 13107 at a vertical
// scale of 50 gives 0.2 * 50 = 10.
const double LargestSample = 65535.0;

// The library's heightfield reading unsigned samples (it knows only signed ones).
class UnsignedHeightfield : public btHeightfieldTerrainShape
{
public:
    // The base is built before the member, so samples here is still the parameter and is moved
    // from only after its data pointer was taken. The cast just satisfies the base's signature;
    // heights are read through the override below.
    UnsignedHeightfield(int resolution, std::shared_ptr<std::vector<unsigned short>> samples, float verticalscale)
        : btHeightfieldTerrainShape(resolution, resolution, reinterpret_cast<const short*>(samples->data()),
                                    static_cast<btScalar>(verticalscale / LargestSample), 0, verticalscale, UpAxis,
                                    false),
          samples(std::move(samples))
    {
    }

protected:
    btScalar getRawHeightFieldValue(int x, int y) const override
    {
        // Read as signed, a sample of 40000 would come out as -25536 and make a pit of a hill.
        return (*samples)[static_cast<size_t>(y) * m_heightStickWidth + x] * m_heightScale;
    }

private:
    std::shared_ptr<std::vector<unsigned short>> samples;  // kept alive while the library reads them
};
}

BulletHeightfield::BulletHeightfield(int resolution, const unsigned short* heights, float horizontalscale,
                                     float verticalscale)
    : resolution(resolution),
      horizontalscale(horizontalscale),
      verticalscale(verticalscale),
      samples(std::make_shared<std::vector<unsigned short>>())
{
    // The vector exists but stays empty, which is what the other methods test for.
    if (resolution < FewestSamples) return;
    // Widened before multiplying, since a large resolution squared does not fit an int.
    size_t count = static_cast<size_t>(resolution) * resolution;
    if (heights != nullptr)
        samples->assign(heights, heights + count);
    else
        samples->assign(count, 0);
}

int BulletHeightfield::Kind() const
{
    return Shape::HeightfieldShape;
}

std::unique_ptr<BulletCollision> BulletHeightfield::MakeCollision(const Vec3&) const
{
    if (samples->empty()) return std::make_unique<BulletCollision>();
    auto field = std::make_shared<UnsignedHeightfield>(resolution, samples, verticalscale);
    // Y stays at 1 because the height scale already includes the vertical scale.
    field->setLocalScaling(btVector3(horizontalscale, 1, horizontalscale));
    // The library centres the field on its bounds; the piece moves it back so that the corner is at the origin.
    BulletPiece piece;
    // Half the side: 5 samples spaced 2 apart span 8, so the offset is 4.
    float across = (resolution - 1) * horizontalscale / 2;
    piece.offset.setOrigin(btVector3(across, verticalscale / 2, across));
    piece.shape = field;
    return std::make_unique<BulletCollision>(std::move(piece));
}

void BulletHeightfield::ForEachPolygon(const PolygonFunction& polygon) const
{
    if (samples->empty()) return;
    auto corner = [&](int x, int z) {
        double sample = (*samples)[static_cast<size_t>(z) * resolution + x];
        return Vec3(x * horizontalscale, static_cast<float>(sample / LargestSample * verticalscale),
                    z * horizontalscale);
    };
    // There is one cell fewer than samples along each side: 5 samples give 4 x 4 cells and 32
    // triangles.
    for (int z = 0; z + 1 < resolution; ++z)
        for (int x = 0; x + 1 < resolution; ++x)
        {
            // Both wound to face up.
            const Vec3 first[3] = {corner(x, z), corner(x, z + 1), corner(x + 1, z)};
            const Vec3 second[3] = {corner(x + 1, z), corner(x, z + 1), corner(x + 1, z + 1)};
            polygon(first, 3);
            polygon(second, 3);
        }
}

bool BulletHeightfield::GetBounds(AABB& bounds) const
{
    if (samples->empty()) return false;
    float across = (resolution - 1) * horizontalscale;
    bounds = AABB(0, 0, 0, across, verticalscale, across);
    return true;
}
