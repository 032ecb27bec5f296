// What a camera sees: its frustum, culling, the conversions between global
// points and pixels, picking through a pixel, and gathering the visible
// entities with their occlusion queries.
#include "entities/Camera.h"

#include <algorithm>

#include "entities/DirectionalLight.h"
#include "entities/Light.h"
#include "geometry/ConvexHull.h"
#include "graphics/Buffer.h"
#include "math/Math.h"
#include "math/PickInfo.h"
#include "math/Transform.h"
#include "scene/World.h"

namespace {
// The camera's local corner order: the box hull's, its z- side on the near plane.
const float CornerSigns[8][3] = {{-1, -1, 0}, {1, -1, 0}, {1, -1, 1}, {-1, -1, 1},
                                 {-1, 1, 0},  {1, 1, 0},  {1, 1, 1},  {-1, 1, 1}};

// The size of the current render target (1 x 1 without one).
void TargetSize(float& width, float& height)
{
    Buffer* target = Buffer::GetCurrent();
    width = target != nullptr ? static_cast<float>(target->GetWidth()) : 1;
    height = target != nullptr ? static_cast<float>(target->GetHeight()) : 1;
    if (width <= 0) width = 1;
    if (height <= 0) height = 1;
}

// data: the shadow pass mask of a light's pass, null for a view of the world.
void Gather(Camera* camera, Entity* entity, void* data)
{
    const int* shadowpassmask = static_cast<const int*>(data);
    if (camera->IsPlainCamera())
    {
        camera->BoundDrawnDepth(entity);
        entity->Draw(camera, true, false);
    }
    else if (shadowpassmask != nullptr && (entity->shadowmode & *shadowpassmask) != 0)
        entity->Draw(camera, true, false);
}

// Whether the entity or one of its kids may draw what no box holds: a script's "Draw" or "DrawEach", or a hook.
bool DrawsOutsideBoxes(Entity* entity)
{
    if (entity->component != nullptr && (entity->hasdraw || entity->hasdraweach)) return true;
    if (entity->HasHook(Object::DrawHook) || entity->HasHook(Object::DrawEachHook)) return true;
    Entity::KidList::Walk walk(entity->kids);
    while (Entity* child = walk.Step())
        if (DrawsOutsideBoxes(child)) return true;
    return false;
}
}

bool Camera::FrustumCorners(Vec3 corners[8])
{
    float n = range.x;
    float f = range.y;
    float halfwidth[2];  // near, far
    float halfheight[2];
    if (projectionmode == NoProjection || projectionmode == Perspective)
    {
        for (int k = 0; k < 2; ++k)
        {
            float depth = k == 0 ? n : f;
            halfwidth[k] = depth * aspect * projectionscale;
            halfheight[k] = depth * projectionscale;
        }
    }
    else if (projectionmode == Orthographic)
    {
        float width = 1;
        float height = 1;
        TargetSize(width, height);
        float w = width / zoom;
        float h = height / zoom;
        // A directional light's view is square.
        if (GetClass() == DirectionalLightClass) w = h;
        halfwidth[0] = halfwidth[1] = w / 2;
        halfheight[0] = halfheight[1] = h / 2;
    }
    else
        return false;
    for (int i = 0; i < 8; ++i)
    {
        int far = static_cast<int>(CornerSigns[i][2]);
        corners[i] = Vec3(CornerSigns[i][0] * halfwidth[far], CornerSigns[i][1] * halfheight[far], far ? f : n);
    }
    return true;
}

void Camera::UpdateFrustum()
{
    Vec3 corners[8];
    if (FrustumCorners(corners))
    {
        for (int i = 0; i < 8; ++i)
        {
            Vec3 global = Transform::Point(corners[i], mat, Transform::Identity());
            frustum->SetVertex(i, global.x, global.y, global.z, false);
        }
    }
    frustum->Build();
    if (light) return;
    BoxFromFrustum();
    aabbdirty = true;
    UpdateAABB(RecursiveAABB);
    UpdateOctree(false);
}

bool Camera::IntersectsAABB(const AABB& box)
{
    return frustum->IntersectsAABB(box);
}

bool Camera::CullsEntity(Entity* entity)
{
    if (entity == nullptr) return true;
    ++entitiestested;
    // A directional light measures distances from the camera whose view its shadows cover.
    Camera* reference = this;
    if (GetClass() == DirectionalLightClass)
        if (Camera* viewer = static_cast<DirectionalLight*>(this)->viewingcamera) reference = viewer;
    if (entity->aabbdirty) entity->UpdateAABB(RecursiveAABB);
    // The hull's box test first tests the sphere about the box as well.
    const AABB& box = entity->recursiveaabb;
    if (!frustum->IntersectsAABB(box)) return true;
    if (reference->projectionmode == Perspective)
    {
        float distance = (box.center - reference->GetViewPosition()).Length();
        int viewrange = entity->viewrange;
        if (viewrange == MaxViewRange)
        {
            if (distance > reference->range.y + box.radius) return true;
        }
        else if (viewrange >= NearViewRange && viewrange <= FarViewRange && world != nullptr)
        {
            if (distance > world->viewrange[viewrange]) return true;
        }
    }
    if (!AsksOcclusionQueries()) return false;
    return entity->Occluded(*this);
}

void Camera::CollectVisibleEntities()
{
    firstocclusionqueries = 0;
    if (world != nullptr)
    {
        // A light's shadow pass draws only the casters whose shadow mode shares a bit with the pass's.
        Light* light = IsLight() ? static_cast<Light*>(this) : nullptr;
        world->ForEachVisibleEntityDo(*this, Gather, light != nullptr ? &light->shadowpassmask : nullptr);
    }
    // A projected shadow lands on its receivers wherever they are: the view's nearest depth is not known.
    if (!projectedshadowowners.empty()) nearestdrawndepth = UnboundedDepth;
    RenderProjectedShadows();
}

void Camera::BoundDrawnDepth(Entity* entity)
{
    if (nearestdrawndepth == UnboundedDepth) return;
    if (DrawsOutsideBoxes(entity))
    {
        nearestdrawndepth = UnboundedDepth;
        return;
    }
    if (entity->aabbdirty) entity->UpdateAABB(RecursiveAABB);
    const AABB& box = entity->recursiveaabb;
    // The corners in the camera's own space, as the lighting pass measures depth.
    for (int i = 0; i < 8; ++i)
    {
        Vec3 corner(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z);
        float depth = (drawndepthview * corner).z;
        if (depth < nearestdrawndepth) nearestdrawndepth = depth;
    }
}

void Camera::BeginDrawnDepth()
{
    nearestdrawndepth = std::numeric_limits<float>::max();
    drawndepthview = mat.Inverse();
}

void Camera::QueueOcclusionQuery(OcclusionQuery* query)
{
    query->pending = &pendingqueries;
    pendingqueries.push_back(query);
}

bool Camera::TakesFirstOcclusionQuery()
{
    if (firstocclusionqueries >= FirstOcclusionQueriesPerRender) return false;
    ++firstocclusionqueries;
    return true;
}

int Camera::MinEntitiesWorthAQuery(int polygons, int instances)
{
    if (polygons <= 0 || instances <= 0) return 1;
    long long entities = static_cast<long long>(OcclusionQueryPolygons) * instances / polygons;
    return static_cast<int>(std::clamp<long long>(entities, 1, OcclusionQueryPolygons));
}

void Camera::RenderOcclusionQueries()
{
    for (OcclusionQuery* query : pendingqueries)
    {
        query->Begin();
        DrawBox(query->box, false);
        query->End();
    }
    occlusionqueriesissued = static_cast<int>(pendingqueries.size());
    pendingqueries.clear();
}

void Camera::AddBrushPoint(const Vec3& position, bool selected)
{
    if (!editorhandlemode || projectionmode != Orthographic) return;
    Vec3 pixel = Project(position);
    editorhandlecrosses[selected ? 1 : 0].push_back(Vec2(pixel.x, pixel.y));
}

Vec3 Camera::Project(const Vec3& point)
{
    Vec3 p = Transform::Point(point, Transform::Identity(), mat);
    float w = 1;
    float h = 1;
    TargetSize(w, h);
    float targetaspect = w / h;
    float x = p.x;
    float y = p.y;
    if (projectionmode == Perspective)
    {
        x = w / 2 + ((p.x / p.z) * w * 0.5f / targetaspect) / projectionscale;
        y = h / 2 - (p.y / p.z) * h * 0.5f / projectionscale;
    }
    else if (projectionmode == Orthographic)
    {
        x = p.x * zoom + w / 2;
        y = -p.y * zoom + h / 2;
    }
    return Vec3(x, y, p.z);
}

Vec3 Camera::UnProject(const Vec3& screen)
{
    float w = 1;
    float h = 1;
    TargetSize(w, h);
    float x = ((screen.x - w / 2) / w) * 2 * (w / h);
    float y = ((screen.y - h / 2) / h) * 2;
    Vec3 local(screen.x, screen.y, screen.z);
    if (projectionmode == Perspective)
    {
        local.x = x * screen.z * projectionscale;
        local.y = -y * screen.z * projectionscale;
    }
    else if (projectionmode == Orthographic)
    {
        local.x = x * h * 0.5f / zoom;
        local.y = -y * h * 0.5f / zoom;
    }
    return Transform::Point(local, mat, Transform::Identity());
}

bool Camera::Pick(int x, int y, PickInfo& pick, float radius, bool closest, int collisiontype)
{
    if (world == nullptr) return false;
    Vec3 start = UnProject(Vec3(static_cast<float>(x), static_cast<float>(y), range.x));
    Vec3 end = UnProject(Vec3(static_cast<float>(x), static_cast<float>(y), range.y));
    return world->Pick(start, end, pick, radius, closest, collisiontype);
}
