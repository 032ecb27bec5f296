/*
 * Treats a set of placed library shapes as one solid: it sums their mass, measures how much lies
 * under a plane, tests points against them and wraps them into a single library shape. Mass and
 * submersion weigh each piece by its volume, so pieces without volume add nothing to either. The
 * pieces own the library shapes and the built compound only points at them, so both have to stay
 * alive while a body uses the result of Build.
 */
#include "physics/bullet/BulletCollision.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

namespace {
// Samples per axis of a piece's bounding box when its submerged share is measured.
const int SubmersionSamples = 6;

// Bullet files the empty shape among the shapes that never move; it is no mesh.
bool StaticOnlyShape(const btCollisionShape& shape)
{
    return shape.isNonMoving() && shape.getShapeType() != EMPTY_SHAPE_PROXYTYPE;
}

bool IsIdentity(const btTransform& transform)
{
    // Compared exactly, without tolerance: a transform off by rounding merely costs a compound in
    // Build.
    return transform.getOrigin().isZero() && transform.getBasis() == btMatrix3x3::getIdentity();
}
}

void BulletCollision::Append(const BulletCollision& other)
{
    // A shape built earlier does not gain the new pieces until Build runs again. Other must be a
    // different collision, as a vector cannot insert its own range.
    pieces.insert(pieces.end(), other.pieces.begin(), other.pieces.end());
}

bool BulletCollision::StaticOnly() const
{
    for (const BulletPiece& piece : pieces)
        if (StaticOnlyShape(*piece.shape)) return true;
    return false;
}

// Volumes 1 and 3 with centroids at x = 0 and x = 4 weigh 0.25 and 0.75, so the centre is at x =
// 3. Their distances of 3 and 1 then add 0.25 * 9 + 0.75 * 1 = 3 to the moments about y and z, and
// nothing about x.
BulletCollision::MassFrame BulletCollision::ComputeMass() const
{
    MassFrame frame;
    btScalar volume = 0;
    for (const BulletPiece& piece : pieces) volume += piece.mass.volume;
    // Written so that a volume that is not a number also leaves here with the zero frame, before
    // the divisions.
    if (!(volume > 0)) return frame;

    // Each piece weighs its share of the volume: one density for the whole collision.
    for (const BulletPiece& piece : pieces)
        frame.center += piece.offset(piece.mass.centroid) * (piece.mass.volume / volume);

    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const BulletPiece& piece : pieces)
    {
        btScalar share = piece.mass.volume / volume;
        const btMatrix3x3& rotation = piece.offset.getBasis();
        // Turns the piece's principal moments from its own axes into the owner's.
        btMatrix3x3 own = rotation.scaled(piece.mass.inertia) * rotation.transpose();
        // The parallel axis theorem carries the piece's moments to the common centre.
        btVector3 d = piece.offset(piece.mass.centroid) - frame.center;
        btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),
                          -d.y() * d.x(), d.dot(d) - d.y() * d.y(), -d.y() * d.z(),
                          -d.z() * d.x(), -d.z() * d.y(), d.dot(d) - d.z() * d.z());
        for (int row = 0; row < 3; ++row) tensor[row] += (own[row] + shift[row]) * share;
    }
    // The library takes principal moments along the body's axes: the products of inertia are left out.
    frame.inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
    return frame;
}

BulletCollision::Submersion BulletCollision::Submerged(const btTransform& space, const btVector3& normal,
                                                      btScalar d) const
{
    Submersion result;
    btVector3 weighted(0, 0, 0);
    for (const BulletPiece& piece : pieces)
    {
        if (!(piece.mass.volume > 0)) continue;
        btVector3 low;
        btVector3 high;
        // The box is taken in the shape's own frame and placed afterwards, so it turns with the
        // piece instead of growing around it.
        piece.shape->getAabb(btTransform::getIdentity(), low, high);
        btTransform place = space * piece.offset;
        int wet = 0;
        btVector3 sum(0, 0, 0);
        for (int x = 0; x < SubmersionSamples; ++x)
            for (int y = 0; y < SubmersionSamples; ++y)
                for (int z = 0; z < SubmersionSamples; ++z)
                {
                    // Samples sit at the middle of their cells. For an upright box 6 high with the
                    // plane 2 above its bottom, the layers at 0.5 and 1.5 are wet: 72 of 216
                    // samples, a third of the volume.
                    btVector3 cell((x + 0.5f) / SubmersionSamples, (y + 0.5f) / SubmersionSamples,
                                   (z + 0.5f) / SubmersionSamples);
                    btVector3 point = place(low + (high - low) * cell);
                    if (normal.dot(point) + d >= 0) continue;
                    ++wet;
                    sum += point;
                }
        if (wet == 0) continue;
        btScalar share = static_cast<btScalar>(wet) / (SubmersionSamples * SubmersionSamples * SubmersionSamples);
        result.volume += piece.mass.volume * share;
        // The mean of the wet samples, weighted by the piece's wet volume; the division by the
        // total follows after the loop.
        weighted += sum / static_cast<btScalar>(wet) * (piece.mass.volume * share);
    }
    if (result.volume > 0) result.center = weighted / result.volume;
    return result;
}

bool BulletCollision::Contains(const btVector3& point, btVector3& outward) const
{
    for (const BulletPiece& piece : pieces)
    {
        if (!piece.shape->isConvex()) continue;
        btGjkEpaSolver2::sResults results;
        // The point is tested as a sphere of radius 0. The first piece that holds it decides, so
        // where pieces overlap the way out may lead into another one; outward is left alone when
        // none does.
        btScalar distance = btGjkEpaSolver2::SignedDistance(
            point, 0, static_cast<const btConvexShape*>(piece.shape.get()), piece.offset, results);
        if (!(distance < 0)) continue;
        outward = results.normal.safeNormalize();
        return true;
    }
    return false;
}

btCollisionShape* BulletCollision::Build(const btVector3& origin)
{
    // Frees the previous compound or empty shape, so no body may still be using it.
    built.reset();
    btTransform shift = btTransform(btMatrix3x3::getIdentity(), -origin);
    if (pieces.empty())
    {
        built = std::make_unique<btEmptyShape>();
        return built.get();
    }
    // With origin (0, 1, 0), a lone unrotated piece at offset (0, 1, 0) lands on the identity and
    // is returned directly. It stays owned by pieces, and built stays null.
    if (pieces.size() == 1 && IsIdentity(shift * pieces.front().offset)) return pieces.front().shape.get();
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(pieces.size()));
    for (const BulletPiece& piece : pieces) compound->addChildShape(shift * piece.offset, piece.shape.get());
    built = std::move(compound);
    return built.get();
}
