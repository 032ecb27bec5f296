/*
 * Makes joints and keeps the links between a joint and its entities in step. The four creators
 * differ only in kind and pin; Create checks the entities, fills in the driver's joint, enters it
 * in each entity's joint list and builds the constraint last. Those lists hold plain pointers, so
 * the destructor takes the joint out of them, and Unlink drops the link to an entity that goes
 * first.
 */
#include "scene/Joint.h"

#include <algorithm>

#include "physics/Body.h"
#include "physics/PhysicsDriver.h"

namespace {
void Forget(std::vector<Joint*>& joints, Joint* joint)
{
    // remove only moves the kept pointers forward, erase cuts off the tail; a joint not in the
    // list changes nothing.
    joints.erase(std::remove(joints.begin(), joints.end(), joint), joints.end());
}
}

Joint* Joint::Hinge(float x, float y, float z, float pinx, float piny, float pinz, Entity* child, Entity* parent)
{
    // Only the pin's direction counts: (0, 0, 2) is stored as (0, 0, 1).
    return Create(HingeJoint, Vec3(x, y, z), Vec3(pinx, piny, pinz).Normalize(), child, parent);
}

Joint* Joint::Slider(float x, float y, float z, float pinx, float piny, float pinz, Entity* child, Entity* parent)
{
    return Create(SliderJoint, Vec3(x, y, z), Vec3(pinx, piny, pinz).Normalize(), child, parent);
}

Joint* Joint::Ball(float x, float y, float z, Entity* child, Entity* parent)
{
    return Create(BallJoint, Vec3(x, y, z), Vec3(0, 0, 1), child, parent);
}

Joint* Joint::Fixed(float x, float y, float z, Entity* child, Entity* parent)
{
    return Create(FixedJoint, Vec3(x, y, z), Vec3(0, 0, 1), child, parent);
}

Joint* Joint::Create(int kind, const Vec3& position, const Vec3& pin, Entity* child, Entity* parent)
{
    // Nothing to tie, an entity tied to itself, or one that is going.
    if (child == nullptr || child == parent || child->Leaving()) return nullptr;
    if (parent != nullptr && parent->Leaving()) return nullptr;
    // Each world steps its own simulation: no constraint can hold bodies of two.
    if (parent != nullptr && parent->world != nullptr && child->world != nullptr && parent->world != child->world)
        return nullptr;
    PhysicsDriver* driver = PhysicsDriver::GetCurrent();
    if (driver == nullptr) return nullptr;
    Joint* joint = driver->CreateJoint();
    // The last refusal: up to here neither entity has been changed, so a null return leaves
    // nothing to undo.
    if (joint == nullptr) return nullptr;
    joint->position = position;
    joint->pin = pin;
    joint->child = child;
    joint->parent = parent;
    joint->childmatrix = child->GetMatrix(true);
    if (parent != nullptr) joint->parentmatrix = parent->GetMatrix(true);
    joint->kind = kind;
    for (Entity* tied : {child, parent})
        if (tied != nullptr)
        {
            // The library body the joint needs is made where the entity is.
            tied->CatchUpBody();
            tied->joints.push_back(joint);
        }
    if (child->body != nullptr) child->body->Refresh();
    if (parent != nullptr && parent->body != nullptr) parent->body->Refresh();
    for (Entity* tied : {child, parent})
        if (tied != nullptr) tied->NoteBodyNeeds();
    // Last, as it works from the fields set above and needs the bodies brought up to date.
    joint->Build();
    return joint;
}

Joint::Joint()
{
    SetClass(JointClass);
}

Joint::~Joint()
{
    // A link that Unlink cleared is null here, so the list of an entity already gone is not
    // touched.
    if (child != nullptr) Forget(child->joints, this);
    if (parent != nullptr) Forget(parent->joints, this);
    child = nullptr;
    parent = nullptr;
}

Entity* Joint::Copy(bool)
{
    return nullptr;
}

Entity* Joint::Instance(bool)
{
    return nullptr;
}

void Joint::Unlink(Entity* gone)
{
    // Null matches only a link that is already null, so that call changes neither field.
    if (child == gone) child = nullptr;
    if (parent == gone) parent = nullptr;
}
