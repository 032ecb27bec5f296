// Brush: drawing face by face and picking against the solid.
#include "entities/Brush.h"
#include "entities/Camera.h"
#include "graphics/Batch.h"
#include "graphics/Surface.h"
#include "graphics/LightModes.h"
#include "graphics/Material.h"
#include "math/PickInfo.h"
#include "math/Transform.h"
#include "physics/Collision.h"
#include "physics/PhysicsDriver.h"

namespace {
// A blend mode outside the named ones: faces with it are never drawn.
const int UndrawnBlendMode = 5;
// The camera's colour modes that draw with the entity's first and third colour.
const int FirstColorModes = 1;
const int ThirdColorMode = 2;
// An index into the entity's colours, whereas ThirdColorMode is a camera mode; they share a value
// but not a meaning.
const int ThirdColor = 2;
// The collision type that asks for shadow casters.
const int ShadowCasterPick = -1;

// Draw uses the face's surface and batch without testing them again, so both null checks must stay
// here.
bool Drawn(Face* face)
{
    if (face->Hidden() || face->surface == nullptr || face->surface->batch == nullptr) return false;
    Material* material = face->surface->material;
    return material == nullptr || material->GetBlendMode() != UndrawnBlendMode;
}
}

Vec4 Brush::DrawColor(Camera* camera)
{
    int mode = camera->colormode;
    if (mode < 0 || mode > ThirdColorMode) return Vec4(0, 0, 0, 0);
    // Modes 0 and 1 take colour 0, and mode 2 takes colour 2. Intensity scales the first three
    // components but not the fourth: (1, 0.5, 0, 0.8) at intensity 2 gives (2, 1, 0, 0.8).
    int index = mode <= FirstColorModes ? 0 : ThirdColor;
    const Vec4& c = color[index];
    float i = intensity[index];
    return Vec4(c.x * i, c.y * i, c.z * i, c.w);
}

void Brush::Draw(SceneCamera* view, bool recursive, bool sorted)
{
    Debug::Assert(!Leaving());
    Camera* camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera == nullptr) return;
    const Mat4& global = Transform::Identity();
    // Bringing the eye into the brush's space once spares transforming every face plane.
    Vec3 eye = Transform::Point(camera->GetViewPosition(), global, mat);
    Vec4 drawcolor = DrawColor(camera);

    if (camera->GetPolygonMode() == Camera::Lines)
    {
        if (hull->wiresurface == nullptr) hull->BuildSurfaces(Mat4());
        if (hull->wiresurface->batch != nullptr) hull->wiresurface->batch->AddInstance(camera, mat, drawcolor, this);
    }
    else
    {
        bool orthographic = camera->GetProjectionMode() == Camera::Orthographic;
        // The view axis is global and the planes are in the brush's space: compared as given.
        Vec3 axis(camera->mat.k.x, camera->mat.k.y, camera->mat.k.z);
        for (Ref<Face>& face : hull->faces)
        {
            if (!Drawn(face)) continue;
            // A perspective view draws a face when the eye is on its outer side: for a face at x 1
            // pointing along +x, an eye at x 3 is 2 in front. Parallel view rays have no such eye
            // point, so the normal must oppose the view axis instead.
            bool facing = orthographic ? axis.Dot(face->plane.GetNormal()) < 0 : face->plane.DistanceToPoint(eye) > 0;
            if (facing) face->surface->batch->AddInstance(camera, mat, drawcolor, this);
        }
    }
    // A sorted draw bypasses Entity::Draw and goes to the children alone, and just when recursive.
    if (!sorted)
        Entity::Draw(view, recursive, false);
    else if (recursive)
        DrawKids(view, true);
}

bool Brush::Pick(const Vec3& p0, const Vec3& p1, PickInfo& pickinfo, float radius, bool closest, bool recursive,
                 int collisiontype)
{
    bool takespart = true;
    if (collisiontype == ShadowCasterPick)
        takespart = shadowmode == LightModes::Static;
    else if (collisiontype > 0)
    {
        PhysicsDriver* physics = physicsdriver != nullptr ? physicsdriver.Get() : PhysicsDriver::GetCurrent();
        // With no physics driver at all, the brush takes no part in a pick that names a collision
        // type.
        takespart = physics != nullptr &&
                    physics->GetCollisionResponse(this->collisiontype, collisiontype) == Collision::Collide;
    }
    // A brush that takes no part, or is missed below, still hands the pick to Entity with the full
    // segment.
    if (!takespart) return Entity::Pick(p0, p1, pickinfo, radius, closest, recursive, collisiontype);

    const Mat4& global = Transform::Identity();
    Vec3 a = Transform::Point(p0, global, mat);
    Vec3 b = Transform::Point(p1, global, mat);
    if (!hull->Pick(a, b, pickinfo, radius, closest, collisiontype == ShadowCasterPick))
        return Entity::Pick(p0, p1, pickinfo, radius, closest, recursive, collisiontype);
    pickinfo.entity = this;
    // The hull reports its hit in the brush's space, so position and normal go back to global
    // space before the caller sees them.
    pickinfo.position = Transform::Point(pickinfo.position, mat, global);
    pickinfo.normal = Transform::Normal(pickinfo.normal, mat, global);
    if (closest)
    {
        // Nearer children may replace the hit.
        Vec3 end = pickinfo.position;
        // The segment now ends at this hit: from 0 to 10 with a hit at 4, the rest is tested from
        // 0 to 4. The result is ignored because the brush itself was already hit.
        Entity::Pick(p0, end, pickinfo, radius, closest, recursive, collisiontype);
    }
    return true;
}
