// Entity drawing for a camera and the entity's occlusion queries.
#include "core/ScopeGuards.h"
#include "graphics/Batch.h"
#include "graphics/Surface.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "scene/Entity.h"
#include "scene/SceneCamera.h"
#include "scene/World.h"

namespace {
// Debug physics colours of a body that is awake and of one at rest.
const Vec4 AwakeShapeColor(1, 0.5f, 0, 0);
const Vec4 RestingShapeColor(0.5f, 0.5f, 1, 1);
}

void Entity::Draw(SceneCamera* camera, bool recursive, bool sorted)
{
    if (camera == nullptr) return;
    {
        ScopedFlag scriptsdrawing(drawing);
        if (world != nullptr && drawframe != world->renderframe)
        {
            drawframe = world->renderframe;
            // Only a script has the functions: most drawn entities have none, and the name costs a string.
            if (hasdraw && component != nullptr) CallFunction("Draw", camera->GetEntity());
            if (HasHook(DrawHook)) CallHooks<Entity*>(DrawHook, this);
        }
        if (hasdraweach && component != nullptr) CallFunction("DrawEach");
        if (HasHook(DrawEachHook)) CallHooks<Entity*, Camera*>(DrawEachHook, this, camera->GetCamera());
    }
    // A brush that shows its brush point marks its position in the cameras that collect editor handles.
    if (brushpoint && GetClass() == BrushClass) camera->AddBrushPoint(Vec3(mat.t.x, mat.t.y, mat.t.z), selected);
    if (camera->GetDebugEntityBoxesMode()) camera->DrawBox(aabb, true);
    if (camera->GetDebugPhysicsMode() && body != nullptr) DrawPhysicsShape(camera);
    if (recursive) DrawKids(camera, sorted);
}

void Entity::DrawPhysicsShape(SceneCamera* camera)
{
    Shape* drawn = shape;
    Mat4 matrix;
    Vec4 color;
    if (physicsmode == RigidBodyPhysics)
    {
        color = body->Active() ? AwakeShapeColor : RestingShapeColor;
        matrix = GetPhysicsShapeMatrix();
    }
    else
    {
        // A character shows the shape of its posture, upright at its position.
        if (controller == nullptr) return;
        drawn = controller->shapes[controller->CurrentShape()];
        color = controller->asleep ? RestingShapeColor : AwakeShapeColor;
        matrix.t = Vec4(mat.t.x, mat.t.y, mat.t.z, 1);
    }
    Surface* surface = drawn != nullptr ? drawn->GetSurface() : nullptr;
    if (surface == nullptr || surface->batch == nullptr) return;
    surface->batch->DrawInstance(camera->GetRenderingCamera(), matrix, color, this);
}

void Entity::DrawKids(SceneCamera* camera, bool sorted)
{
    KidList::Walk walk(kids);
    while (Entity* child = walk.Step())
        if (!child->hidden && child->renderables != 0 && !camera->CullsEntity(child))
            child->Draw(camera, true, sorted);
}

void Entity::DrawKidsShadow(SceneCamera* camera, bool recursive)
{
    if (!recursive) return;
    KidList::Walk walk(kids);
    while (Entity* child = walk.Step())
        if (!child->hidden && child->renderables > 0 && !camera->CullsEntity(child))
            child->DrawKidsShadow(camera, true);
}

bool Entity::GetCulled(SceneCamera* camera)
{
    if (camera == nullptr)
    {
        if (world == nullptr) return false;
        return drawframe != world->renderframe;
    }
    // Asked outside a render: the camera's queries are left out of the answer.
    Entity* viewer = camera->GetEntity();
    bool occlusion = viewer->occlusioncullingmode;
    viewer->occlusioncullingmode = false;
    bool culled = camera->CullsEntity(this);
    viewer->occlusioncullingmode = occlusion;
    return culled;
}

OcclusionQuery* Entity::GetOcclusionQuery(OctreeView& view)
{
    return queries.Get(driver, this, view.GetCamera(), view.GetOcclusionQueries());
}

bool Entity::Occluded(OctreeView& view)
{
    if (!occlusioncullingmode) return false;
    OcclusionQuery* query = GetOcclusionQuery(view);
    if (query == nullptr) return false;
    int frame = world != nullptr ? world->renderframe : 0;
    // A result older than the previous frame is not trusted (a new query's -1 is never old).
    if (static_cast<unsigned int>(query->lastframe) < static_cast<unsigned int>(frame - 1)) query->Reset();
    if (!view.IsLight()) query->lastframe = frame;
    if (aabbdirty) UpdateAABB(RecursiveAABB);
    if (recursiveaabb.IntersectsPoint(view.GetViewPosition(), view.GetNearRange() * OcclusionQuery::NearRangeMargin))
    {
        query->Reset();
        return false;
    }
    int state = query->GetState();
    if (state != OcclusionQuery::NotIssued && state != OcclusionQuery::Available) return false;
    // An entity never asked about shows until a render has room for its query.
    if (state == OcclusionQuery::NotIssued && !view.TakesFirstOcclusionQuery()) return false;
    view.QueueOcclusionQuery(query);
    query->box = recursiveaabb;
    return state == OcclusionQuery::Available && query->GetResult() < 1;
}
