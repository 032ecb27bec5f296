// Model: polygon picks, collapsing a hierarchy into one model, and its collision mesh.
#include "entities/Model.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/LightModes.h"
#include "graphics/Material.h"
#include "math/PickInfo.h"
#include "math/Transform.h"
#include "physics/Collision.h"
#include "physics/PhysicsDriver.h"
#include "physics/Shape.h"

namespace {
// The collision type that asks for shadow casters.
const int ShadowCasterPick = -1;
}

// Tests the segment from p0 to p1 against this model's surfaces in local space, then hands over to
// Entity::Pick, also when the model takes no part or is missed. With closest unset, the first
// surface hit ends the search.
bool Model::Pick(const Vec3& p0, const Vec3& p1, PickInfo& pickinfo, float radius, bool closest, bool recursive,
                 int collisiontype)
{
    // A collision type of 0 adds no condition beyond the pick mode.
    bool takespart = pickmode == PolygonPick;
    if (takespart && collisiontype == ShadowCasterPick)
        takespart = shadowmode == LightModes::Static;
    else if (takespart && collisiontype > 0)
    {
        // The model's own physics driver goes first, then the current one; with neither, the
        // model's polygons are not tested.
        PhysicsDriver* physics = physicsdriver != nullptr ? physicsdriver.Get() : PhysicsDriver::GetCurrent();
        takespart = physics != nullptr &&
                    physics->GetCollisionResponse(this->collisiontype, collisiontype) == Collision::Collide;
    }
    if (!takespart) return Entity::Pick(p0, p1, pickinfo, radius, closest, recursive, collisiontype);

    // Moves both ends into the model's space, so the vertices need no transforming.
    const Mat4& world = Transform::Identity();
    Vec3 a = Transform::Point(p0, world, mat);
    Vec3 b = Transform::Point(p1, world, mat);
    Vec3 localradius(0, 0, 0);
    if (radius != 0)
    {
        // A global radius of 1 on an axis scaled by 2 is 0.5 in local units.
        Vec3 s = mat.GetScale();
        localradius = Vec3(radius / s.x, radius / s.y, radius / s.z);
    }
    bool hit = false;
    for (Ref<Surface>& surface : surfaces)
    {
        if (collisiontype == ShadowCasterPick && surface->material != nullptr && !surface->material->GetShadowMode())
            continue;
        if (!surface->Pick(a, b, pickinfo, localradius, closest)) continue;
        pickinfo.entity = this;
        pickinfo.surface = surface;
        hit = true;
        if (!closest) break;
        // Later surfaces can only report nearer hits.
        b = pickinfo.position;
    }
    if (!hit) return Entity::Pick(p0, p1, pickinfo, radius, closest, recursive, collisiontype);
    // The hit is reported in global space, the first one as well as the closest.
    pickinfo.position = Transform::Point(pickinfo.position, mat, world);
    pickinfo.normal = Transform::Normal(pickinfo.normal, mat, world);
    if (!closest) return true;
    // The segment now ends at the hit found here, in global space, as Entity::Pick is given global
    // points.
    Vec3 end = pickinfo.position;
    Entity::Pick(p0, end, pickinfo, radius, closest, recursive, 0);
    return true;
}

// Adds this model's surfaces to another model; a null target, or this model itself, skips that
// step so that no surface is added to itself.
void Model::Collapse(Entity* target)
{
    Model* into = dynamic_cast<Model*>(target);
    if (into != nullptr && into != this)
    {
        // Takes points from this model's space through global space into the target's. Without
        // rotation or scale, a model at x = 5 and a target at x = 2 shift vertices by 3.
        Mat4 m = into->mat.Inverse() * mat;
        for (Ref<Surface>& surface : surfaces)
        {
            Surface* destination = into->FindSurface(surface->material, nullptr);
            if (destination == nullptr)
            {
                destination = into->AddSurface();
                // If no surface can be made, this one is left out and the rest still go on.
                if (destination == nullptr) continue;
                destination->SetMaterial(surface->material);
            }
            surface->Add(destination, m);
        }
        // The target's box takes in what it received.
        into->UpdateAABB(LocalAABB | GlobalAABB);
    }
    if (target == nullptr) target = this;
    Entity::Collapse(target);
    UpdateAABB(LocalAABB | GlobalAABB);
}

// Merges all surfaces into a temporary one and builds a single shape from it. Without a driver or
// a new surface, the current shape stays.
void Model::BuildPolyMeshShape()
{
    if (driver == nullptr) return;
    Ref<Surface> merged = Ref<Surface>::Adopt(driver->CreateSurface());
    if (merged == nullptr) return;
    for (Ref<Surface>& surface : surfaces) surface->Add(merged, Mat4());
    Ref<Shape> shape = Ref<Shape>::Adopt(Shape::PolyMesh(merged));
    SetShape(shape);
}
