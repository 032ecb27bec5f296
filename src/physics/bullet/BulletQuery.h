#pragma once
#include <btBulletCollisionCommon.h>

class BulletCollision;

// Segment and sweep queries against a collision in its owner's space, piece
// by piece: a piece is tested where it lies, so no compound is built for a
// query.
struct BulletHit
{
    btScalar fraction = 1;                 // along the segment, 0 at its start
    btVector3 normal{0, 0, 0};             // unit, in the owner's space
    int triangle = 0;                      // the triangle hit in a mesh or heightfield; 0 otherwise
};

// The segment from-to against the collision's pieces: the nearest hit. The
// library's rays see no surface from inside a solid.
bool CastRay(const BulletCollision& target, const btVector3& from, const btVector3& to, BulletHit& hit);

// A convex shape, placed by offset in a frame that moves from from to to
// without turning, against the pieces of target: the nearest contact when
// closest, else the first one. Only contacts nearer than hit's fraction count,
// so that several sweeps can share one hit; true when this one found one.
bool Sweep(const btConvexShape& mover, const btTransform& offset, const BulletCollision& target,
           const btVector3& from, const btVector3& to, bool closest, BulletHit& hit);
