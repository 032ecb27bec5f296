#pragma once
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

// How one library shape fills its volume, per unit of mass, in the shape's own frame.
struct BulletMass
{
    btScalar volume = 0;                      // weighs the pieces of a compound against each other
    btVector3 centroid{0, 0, 0};              // centre of mass
    btVector3 inertia{0, 0, 0};               // principal moments about the centroid, along the frame's axes
};

// One library shape placed in its owner's space. The library shape is shared
// by every instance of a part, so an instance outlives the shape it was made
// from, as the library's own instances do.
struct BulletPiece
{
    std::shared_ptr<btCollisionShape> shape;
    btTransform offset = btTransform::getIdentity();  // from the piece's frame into the owner's space
    BulletMass mass;
};

// A collision as a shape part or a body owns it: pieces in the owner's space
// (none: it collides with nothing), and the one library shape built from them
// for a given origin. Copies share the library shapes.
class BulletCollision
{
public:
    // Centre of mass and the diagonal of the inertia tensor about it, per unit of
    // mass, in the owner's axes. Zero inertia when nothing has volume.
    struct MassFrame
    {
        btVector3 center{0, 0, 0};
        btVector3 inertia{0, 0, 0};
    };

    BulletCollision() = default;
    explicit BulletCollision(BulletPiece piece) { pieces.push_back(std::move(piece)); }
    BulletCollision(const BulletCollision& other) : pieces(other.pieces) {}
    BulletCollision& operator=(const BulletCollision&) = delete;

    // A new collision sharing the pieces' library shapes.
    std::unique_ptr<BulletCollision> Instance() const { return std::make_unique<BulletCollision>(*this); }
    // Takes the pieces of other as well.
    void Append(const BulletCollision& other);
    bool Empty() const { return pieces.empty(); }
    // Holds a triangle mesh or a heightfield: the library moves no such body.
    bool StaticOnly() const;
    MassFrame ComputeMass() const;

    // The volume below the plane normal . p + d = 0 and its centre, global, for
    // the pieces placed by space (owner's space to global). Each piece counts
    // as its volume spread evenly over its bounding box.
    struct Submersion
    {
        btScalar volume = 0;
        btVector3 center{0, 0, 0};
    };
    Submersion Submerged(const btTransform& space, const btVector3& normal, btScalar d) const;
    // Whether the point (owner's space) lies inside a convex piece; outward is
    // then the unit direction of the nearest way out.
    bool Contains(const btVector3& point, btVector3& outward) const;

    // The library shape of the pieces with its frame at origin (owner's space):
    // a lone piece whose frame is there already is used as it is, anything else
    // becomes a compound, no pieces an empty shape. Valid until the next Build.
    btCollisionShape* Build(const btVector3& origin);

    std::vector<BulletPiece> pieces;

private:
    std::unique_ptr<btCollisionShape> built;  // the compound or empty shape Build made, if any
};
