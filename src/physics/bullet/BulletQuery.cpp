/*
 * Casts segments and sweeps against a collision by handing its pieces to the library one at a
 * time. One recorder lives through the whole loop, so a fraction found on one piece limits the
 * search on the next, and a nearest-hit query leaves the best contact of them all in the caller's
 * hit. The recorder must be given a piece's offset before that piece is tested, since it turns
 * piece-local normals into the owner's space with it.
 */
#include "physics/bullet/BulletQuery.h"

#include "physics/bullet/BulletCollision.h"
#include "physics/bullet/BulletConvert.h"

namespace {
// How deep the library lets a sweep start inside what it sweeps against.
const btScalar SweepPenetration = 0;

// Keeps the nearest hit.
class RayRecorder : public btCollisionWorld::RayResultCallback
{
public:
    explicit RayRecorder(BulletHit& hit) : hit(hit) {}

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalinworld) override
    {
        m_closestHitFraction = result.m_hitFraction;
        // The library's hasHit tests this pointer, so CastRay would report a miss without it.
        m_collisionObject = result.m_collisionObject;
        hit.fraction = result.m_hitFraction;
        btVector3 normal = normalinworld ? result.m_hitNormalLocal : place->getBasis() * result.m_hitNormalLocal;
        hit.normal = normal.safeNormalize();
        hit.triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
        return result.m_hitFraction;
    }

    const btTransform* place = nullptr;  // of the piece being tested

private:
    BulletHit& hit;
};

// Keeps the nearest contact, or stops the search at the first one: a fraction
// of 0 returned to the library makes it accept nothing more.
class SweepRecorder : public btCollisionWorld::ConvexResultCallback
{
public:
    SweepRecorder(bool closest, BulletHit& hit) : closest(closest), hit(hit) {}

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalinworld) override
    {
        m_closestHitFraction = result.m_hitFraction;
        found = true;
        hit.fraction = result.m_hitFraction;
        btVector3 normal = normalinworld ? result.m_hitNormalLocal : place->getBasis() * result.m_hitNormalLocal;
        hit.normal = normal.safeNormalize();
        hit.triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
        return closest ? result.m_hitFraction : 0;
    }

    const btTransform* place = nullptr;  // of the target piece being tested
    bool found = false;                  // a contact nearer than the one the sweep started with

private:
    bool closest;
    BulletHit& hit;
};
}

bool CastRay(const BulletCollision& target, const btVector3& from, const btVector3& to, BulletHit& hit)
{
    RayRecorder recorder(hit);
    btCollisionObject object;
    for (const BulletPiece& piece : target.pieces)
    {
        object.setCollisionShape(piece.shape.get());
        object.setWorldTransform(piece.offset);
        recorder.place = &piece.offset;
        btCollisionWorld::rayTestSingle(Translation(from), Translation(to), &object, piece.shape.get(), piece.offset,
                                        recorder);
    }
    return recorder.hasHit();
}

bool Sweep(const btConvexShape& mover, const btTransform& offset, const BulletCollision& target,
           const btVector3& from, const btVector3& to, bool closest, BulletHit& hit)
{
    SweepRecorder recorder(closest, hit);
    // Carries the limit over from earlier sweeps into the same hit: after a contact at 0.4, one at
    // 0.7 is ignored. CastRay instead starts from 1, whatever hit holds.
    recorder.m_closestHitFraction = hit.fraction;
    // The offset applies first and the travel after it; the other way round, the offset's rotation
    // would turn the path as well.
    btTransform start = Translation(from) * offset;
    btTransform end = Translation(to) * offset;
    btCollisionObject object;
    for (const BulletPiece& piece : target.pieces)
    {
        object.setCollisionShape(piece.shape.get());
        object.setWorldTransform(piece.offset);
        recorder.place = &piece.offset;
        btCollisionWorld::objectQuerySingle(&mover, start, end, &object, piece.shape.get(), piece.offset, recorder,
                                            SweepPenetration);
        // Returning 0 ends the search in the current piece only. The recorder's
        // m_closestHitFraction still holds the real fraction, so without this break a later piece
        // could replace the contact.
        if (recorder.found && !closest) break;
    }
    return recorder.found;
}
