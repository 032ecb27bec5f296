/*
 * Answers the character controller's questions (what lies below, what touches it, what is near) by
 * running tests in the simulation's library world. The library hands its findings to small
 * callback objects on the stack, which translate them into the controller's own structures and
 * count them. Contacts and Overlaps go the same way: WithControllerObject places the current shape
 * at the feet and rejects distant pairs, then a pair test fills a PairContacts. The results are
 * only as fresh as the world's transforms, and without a simulation each question gets an empty
 * answer.
 */
#include "physics/bullet/BulletCharacterQueries.h"

#include <btBulletDynamicsCommon.h>

#include "physics/bullet/BulletBody.h"
#include "physics/bullet/BulletCharacterController.h"
#include "physics/bullet/BulletCollision.h"
#include "physics/bullet/BulletConvert.h"
#include "physics/bullet/BulletSimulation.h"

namespace {
// The library reports pair contacts up to this far apart.
const btScalar ContactReach = 0.02f;

// The cast is unchecked, so the user pointer of an object in this world has to be a BulletBody or
// null.
BulletBody* BodyOf(const btCollisionObject* object)
{
    return static_cast<BulletBody*>(object->getUserPointer());
}

// Every body the sweep meets (its first contact), up to the hit buffer's size.
class GroundSweep : public btCollisionWorld::ConvexResultCallback
{
public:
    GroundSweep(BulletCharacterController& controller, const btVector3& from, const btVector3& to,
                CharacterQueries::GroundHit* hits)
        : controller(controller), from(from), to(to), hits(hits)
    {
    }

    // Asked before the costly shape test of each candidate. Once the buffer is full the remaining
    // bodies are refused here, so which hits are kept depends on the library's order and not on
    // height.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        if (count >= CharacterQueries::MaxGroundHits) return false;
        const btCollisionObject* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return controller.GroundConsiders(BodyOf(object));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalinworld) override
    {
        // One object let in by needsCollision can report several times, a compound once per child
        // for example, so the room is checked again before writing.
        if (count >= CharacterQueries::MaxGroundHits) return m_closestHitFraction;
        // The library gives the normal in world axes or in the object's own. Only the basis is
        // applied in the second case, because a direction must not be moved by the origin.
        btVector3 normal = normalinworld ? result.m_hitNormalLocal
                                         : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                               result.m_hitNormalLocal;
        CharacterQueries::GroundHit& hit = hits[count++];
        // In a convex sweep the library fills this member with a world position, despite its name,
        // so it needs no transform.
        hit.point = ToVec3(result.m_hitPointLocal);
        hit.normal = ToVec3(normal.normalized());
        hit.body = BodyOf(result.m_hitCollisionObject);
        hit.parameter = 0;
        // Every hit counts, not only the nearest.
        return m_closestHitFraction;
    }

    int count = 0;

private:
    BulletCharacterController& controller;
    btVector3 from;
    btVector3 to;
    CharacterQueries::GroundHit* hits;
};

// The contacts of the pair, the controller being object A.
class PairContacts : public btCollisionWorld::ContactResultCallback
{
public:
    explicit PairContacts(CharacterQueries::Contact* contacts) : contacts(contacts) {}

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        btScalar distance = point.getDistance();
        // Noted before the early return, so that Overlaps, which passes no buffer, still gets its
        // answer. A point 0.01 apart is a contact of depth -0.01 but no overlap; one at distance
        // -0.03 has depth 0.03 and is one.
        if (distance < 0) overlapping = true;
        if (contacts == nullptr || count >= CharacterQueries::MaxContacts) return 0;
        // The normal on B points from B towards A; with the controller as B it is turned.
        bool controllerisa = wrap0->getCollisionObject() == controllerobject;
        btVector3 normal = controllerisa ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        // The point is taken on the other body's surface, whichever side of the pair that body is
        // on.
        btVector3 where = controllerisa ? point.getPositionWorldOnB() : point.getPositionWorldOnA();
        CharacterQueries::Contact& contact = contacts[count++];
        contact.point = ToVec3(where);
        contact.normal = ToVec3(normal);
        contact.depth = static_cast<float>(-distance);
        return 0;
    }

    // Must be set before the test runs: it decides which way normals are turned and whose surface
    // gives the points.
    const btCollisionObject* controllerobject = nullptr;
    int count = 0;
    bool overlapping = false;

private:
    CharacterQueries::Contact* contacts;
};

// Appends to the caller's list without clearing it, and passes over objects that have no body.
class BoxBodies : public btBroadphaseAabbCallback
{
public:
    explicit BoxBodies(std::vector<Body*>& bodies) : bodies(bodies) {}

    bool process(const btBroadphaseProxy* proxy) override
    {
        const btCollisionObject* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (BulletBody* body = BodyOf(object)) bodies.push_back(body);
        return true;
    }

private:
    std::vector<Body*>& bodies;
};

// Runs test with the controller's current shape as a library object at the
// feet, when its box comes near the other's: the library's pair test builds
// its algorithm even for shapes far apart.
template <class Test>
void WithControllerObject(BulletCharacterController& controller, const Vec3& feet, int shape,
                          const btCollisionObject* other, Test test)
{
    // A lone piece is tested as it is, placed by its offset, without the compound around it.
    const BulletCollision* collision = controller.GetCollision(shape);
    btCollisionShape* library = controller.GetLibraryShape(shape);
    btTransform place = Translation(ToBt(feet));
    if (collision != nullptr && collision->pieces.size() == 1)
    {
        // The piece's shape is in its own frame, so its offset has to be added to the feet. The
        // library shape above already has the feet at its origin.
        library = collision->pieces[0].shape.get();
        place = place * collision->pieces[0].offset;
    }
    // When this or the box check below returns, test never runs and the callers keep their
    // starting values: no contacts, no overlap.
    if (library == nullptr) return;
    btVector3 low;
    btVector3 high;
    library->getAabb(place, low, high);
    btVector3 otherlow;
    btVector3 otherhigh;
    other->getCollisionShape()->getAabb(other->getWorldTransform(), otherlow, otherhigh);
    btVector3 reach(ContactReach, ContactReach, ContactReach);
    // Growing one of the two boxes is enough. With a controller's box ending at 1.80 and the other
    // starting at 1.81, the grown edge of 1.82 keeps the pair, whose contacts may still lie within
    // reach.
    if (!TestAabbAgainstAabb2(low - reach, high + reach, otherlow, otherhigh)) return;
    // A temporary that is never added to the world, so other queries don't meet it. It dies on
    // return, so test must not keep its address.
    btCollisionObject object;
    object.setCollisionShape(library);
    object.setWorldTransform(place);
    test(object);
}
}

int BulletCharacterQueries::SweepGround(BulletCharacterController& controller, const Vec3& start, const Vec3& end,
                                        GroundHit* hits)
{
    const BulletCollision* collision = controller.GetCollision(controller.SlimShape());
    if (simulation == nullptr || collision == nullptr || collision->pieces.empty()) return 0;
    const BulletPiece& piece = collision->pieces[0];
    // The library can sweep convex shapes only, and just the first piece is used; any other kind
    // of shape finds no ground.
    btConvexShape* convex = dynamic_cast<btConvexShape*>(piece.shape.get());
    if (convex == nullptr) return 0;
    btVector3 from = ToBt(start);
    btVector3 to = ToBt(end);
    GroundSweep sweep(controller, from, to, hits);
    // Start and end are positions of the feet; the same offset on both keeps the piece upright
    // with them and makes the sweep a pure translation.
    simulation->GetLibraryWorld()->convexSweepTest(convex, Translation(from) * piece.offset,
                                                   Translation(to) * piece.offset, sweep);
    return sweep.count;
}

int BulletCharacterQueries::Contacts(BulletCharacterController& controller, const Vec3& feet, Body* body,
                                     Contact* contacts)
{
    // A null body, or one of another class, ends here as null and gives no contacts.
    BulletBody* other = dynamic_cast<BulletBody*>(body);
    if (simulation == nullptr || other == nullptr || other->GetRigidBody() == nullptr) return 0;
    int count = 0;
    WithControllerObject(controller, feet, controller.CurrentShape(), other->GetRigidBody(), [&](btCollisionObject& object) {
        PairContacts found(contacts);
        found.controllerobject = &object;
        simulation->GetLibraryWorld()->contactPairTest(&object, other->GetRigidBody(), found);
        count = found.count;
    });
    return count;
}

bool BulletCharacterQueries::Overlaps(BulletCharacterController& controller, const Vec3& feet, Body* body)
{
    BulletBody* other = dynamic_cast<BulletBody*>(body);
    if (simulation == nullptr || other == nullptr || other->GetRigidBody() == nullptr) return false;
    bool overlapping = false;
    WithControllerObject(controller, feet, controller.CurrentShape(), other->GetRigidBody(), [&](btCollisionObject& object) {
        // Without a buffer nothing is stored and only the sign of the distances matters: shapes
        // that merely touch do not overlap.
        PairContacts found(nullptr);
        found.controllerobject = &object;
        simulation->GetLibraryWorld()->contactPairTest(&object, other->GetRigidBody(), found);
        overlapping = found.overlapping;
    });
    return overlapping;
}

void BulletCharacterQueries::BodiesInBox(BulletCharacterController&, const AABB& box, std::vector<Body*>& bodies)
{
    if (simulation == nullptr) return;
    BoxBodies found(bodies);
    // Compares boxes, not shapes, so a body found may still be clear of the character. No filter
    // is applied: the controller's own body can be among the results.
    simulation->GetLibraryWorld()->getBroadphase()->aabbTest(ToBt(box.min), ToBt(box.max), found);
}
