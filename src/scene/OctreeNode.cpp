#include "scene/OctreeNode.h"

#include "core/Debug.h"
#include "math/PickInfo.h"
#include "scene/World.h"

namespace {
// A node seen in its last answer draws its query box again only every this many
// frames, at a phase of its own among its siblings: hidden and unanswered nodes
// are asked every frame, so nothing stays culled once it shows, while a visible
// subtree that becomes hidden is culled a few frames later. The boxes of
// thousands of visible nodes cost more each frame than what they draw.
const int VisibleQueryInterval = 4;
// A node seen in this many answers in a row (a few seconds at most) is not
// asked again while the camera stays near where it last asked: whether a box
// is hidden from a point depends on the point alone, and a node that is drawn
// though it became hidden costs only its drawing. A node near the camera is
// asked again after a small move, a far one after a longer one.
const int SettledAnswers = 8;
// The share of the camera's distance to the node it may move before a settled node is asked again.
const float SettledMoveShare = 0.125f;

// Nothing of the view ranges the box walk reports lies in the subtree.
bool EmptyForBoxes(const OctreeNode* node)
{
    return (node->counts[0] | node->counts[1] | node->counts[2] | node->counts[3]) == 0;
}

// Nothing at all lies in the subtree.
bool Empty(const OctreeNode* node)
{
    return EmptyForBoxes(node) && node->counts[4] == 0;
}

bool IsPointOrSpotLight(const Entity* entity)
{
    int id = entity->GetClass();
    return id == Object::PointLightClass || id == Object::SpotLightClass;
}
}

OctreeNode* OctreeNode::Create(const AABB& box, int levels)
{
    OctreeNode* node = new OctreeNode;
    node->bounds = box;
    node->levels = levels;
    return node;
}

AABB OctreeNode::CalcChildAABB(const AABB& box, int i, int j, int k)
{
    Vec3 half = (box.max - box.min) * 0.5f;
    AABB child;
    child.min = Vec3(box.min.x + (i == 1 ? half.x : 0), box.min.y + (j == 1 ? half.y : 0),
                     box.min.z + (k == 1 ? half.z : 0));
    child.max = child.min + half;
    child.Update();
    return child;
}

bool OctreeNode::CompareDistance(const OctreeNode* a, const OctreeNode* b)
{
    if (a == nullptr) return true;
    if (b == nullptr) return false;
    return a->sortkey < b->sortkey;
}

OctreeNode::~OctreeNode()
{
    Clear();
    // The queries go with the node (each leaves its camera's and context's lists).
    queries.Clear();
    driver = nullptr;
}

void OctreeNode::IncrementLightCount(int delta)
{
    for (const auto& child : children)
    {
        if (child == nullptr) continue;
        child->ancestorlights += delta;
        child->IncrementLightCount(delta);
    }
}

void OctreeNode::ForEachLightInAABBDo(const AABB& box, EntityCallback callback, void* extra)
{
    for (const auto& child : children)
        if (child != nullptr && child->counts[4] != 0 && child->bounds.IntersectsAABB(box))
            child->ForEachLightInAABBDo(box, callback, extra);
    LightList::Walk walk(lights);
    while (Entity* light = walk.Step())
        if (light->recursiveaabb.IntersectsAABB(box)) callback(light, extra);
}

void OctreeNode::Insert(Entity* entity)
{
    if (entity->GetRefCount() == 0) return;
    Debug::Assert(entity->parent == nullptr && entity->octreenode == nullptr);
    int deltas[ViewRangeCount] = {0, 0, 0, 0, 0};
    deltas[entity->viewrange] = 1;
    if (IsPointOrSpotLight(entity))
    {
        deltas[4] = 1;
        lights.PushFront(entity);
        IncrementLightCount(1);
    }
    IncrementCounts(deltas[0], deltas[1], deltas[2], deltas[3], deltas[4]);
    entities[entity->viewrange].PushFront(entity);
    entity->octreenode = this;
}

void OctreeNode::Remove(Entity* entity)
{
    Debug::Assert(entity->octreenode == this);
    int deltas[ViewRangeCount] = {0, 0, 0, 0, 0};
    deltas[entity->viewrange] = -1;
    if (IsPointOrSpotLight(entity))
    {
        deltas[4] = -1;
        lights.Erase(entity);
        IncrementLightCount(-1);
    }
    IncrementCounts(deltas[0], deltas[1], deltas[2], deltas[3], deltas[4]);
    EntityList& list = entities[entity->viewrange];
    int size = list.Size();
    list.Erase(entity);
    Debug::Assert(list.Size() < size);
    entity->octreenode = nullptr;
}

void OctreeNode::IncrementCounts(int c0, int c1, int c2, int c3, int c4)
{
    int boxdelta = c0 + c1 + c2 + c3;
    for (OctreeNode* node = this; node != nullptr; node = node->parent)
    {
        node->counts[0] += c0;
        node->counts[1] += c1;
        node->counts[2] += c2;
        node->counts[3] += c3;
        node->counts[4] += c4;
        if (node->parent != nullptr)
            node->parent->childboxcounts[node->index.x * 4 + node->index.y * 2 + node->index.z] += boxdelta;
    }
}

void OctreeNode::ForEachEntityInAABBDo(const AABB& box, EntityCallback callback, void* extra)
{
    WalkEntitiesInAABB(box, callback, extra, false);
}

void OctreeNode::WalkEntitiesInAABB(const AABB& box, EntityCallback callback, void* extra, bool inside)
{
    // Below the root a node holds only entities whose boxes it contains: inside
    // the query box, their boxes need no test (unless they changed since).
    inside = inside || (parent != nullptr && box.ContainsAABB(bounds));
    // Lookups make the siblings they probe: most nodes of a sparse tree are empty and skipped whole.
    for (int i = 0; i < 8; ++i)
    {
        if (childboxcounts[i] == 0) continue;
        OctreeNode* child = children[i].get();
        if (child != nullptr && (inside || child->bounds.IntersectsAABB(box)))
            child->WalkEntitiesInAABB(box, callback, extra, inside);
    }
    // View range 4 is for the camera walk only.
    for (int range = 0; range < 4; ++range)
    {
        if (entities[range].Empty()) continue;
        EntityList::Walk walk(entities[range]);
        while (Entity* entity = walk.Step())
        {
            if (entity->aabbdirty)
            {
                entity->UpdateAABB(Entity::RecursiveAABB);
                if (entity->recursiveaabb.IntersectsAABB(box)) callback(entity, extra);
            }
            else if (inside || entity->recursiveaabb.IntersectsAABB(box))
                callback(entity, extra);
        }
    }
}

OctreeNode* OctreeNode::GetChild(int i, int j, int k)
{
    std::unique_ptr<OctreeNode>& child = children[i * 4 + j * 2 + k];
    if (child != nullptr) return child.get();
    child = std::make_unique<OctreeNode>();
    child->index = iVec3(i, j, k);
    child->levels = levels - 1;
    child->parent = this;
    child->bounds = CalcChildAABB(bounds, i, j, k);
    child->driver = driver;
    child->ancestorlights = lights.Size() + ancestorlights;
    return child.get();
}

void OctreeNode::Clear()
{
    for (const auto& child : children)
        if (child != nullptr) child->Clear();
}

void OctreeNode::ForEachNodeInAABBDo(const AABB& box, void (*callback)(OctreeNode*, const AABB&, void*), void* extra)
{
    callback(this, box, extra);
    for (const auto& child : children)
        if (child != nullptr && child->bounds.IntersectsAABB(box)) child->ForEachNodeInAABBDo(box, callback, extra);
}

int OctreeNode::Band(OctreeView& view)
{
    bounds.Update();
    if (view.GetProjectionMode() != 1) return 3;
    float distance = bounds.DistanceToPoint(view.GetViewPosition());
    World* world = view.GetWorld();
    int band = 4;
    if (view.GetFarRange() > distance) band = 3;
    if (world != nullptr)
    {
        if (world->viewrange[2] > distance) band = 2;
        if (world->viewrange[1] > distance) band = 1;
        if (world->viewrange[0] > distance) band = 0;
    }
    return band;
}

namespace {
// Starts loading the memory lines of an entity that its visibility test and
// its drawing read. A walk over thousands of entities waits on memory, not on
// work: the next entity's lines come while this one is tested and drawn.
void PrefetchForGathering(const Entity* entity)
{
    __builtin_prefetch(entity);
    for (const Vec4* row : {&entity->mat.i, &entity->mat.j, &entity->mat.k, &entity->mat.t})
        __builtin_prefetch(&row->x);
    __builtin_prefetch(&entity->renderables);
    __builtin_prefetch(&entity->octreelink);
    const AABB& box = entity->recursiveaabb;
    for (const Vec3* corner : {&box.min, &box.max, &box.center, &box.size}) __builtin_prefetch(&corner->x);
    for (const Vec4& color : entity->color) __builtin_prefetch(&color.x);
    __builtin_prefetch(&entity->intensity);
    // The first members of the entity's own class (a model's surface list) follow the Entity part.
    __builtin_prefetch(reinterpret_cast<const char*>(entity) + sizeof(Entity));
}
}

void OctreeNode::ForEachVisibleEntityDo(OctreeView& view, VisibleEntityCallback callback, void* extra)
{
    int band = Band(view);
    // Nothing here can show at this distance: drop the subtree unvisited.
    if (ShowsNothing(band)) return;
    for (const auto& child : children)
    {
        if (child == nullptr || !view.IntersectsAABB(child->bounds)) continue;
        // Before its query: a box drawn for a subtree that can hide nothing costs a pass over its pixels.
        if (child->ShowsNothing(child->Band(view))) continue;
        if (Occluded(child.get(), view)) continue;
        child->ForEachVisibleEntityDo(view, callback, extra);
    }
    Camera* camera = view.GetCamera();
    for (int range = 0; range < ViewRangeCount; ++range)
    {
        if (range != 4 && range < band) continue;
        EntityList::Walk walk(entities[range]);
        while (Entity* entity = walk.Step())
        {
            if (Entity* upcoming = walk.Upcoming()) PrefetchForGathering(upcoming);
            // An entity released while collection is suspended is still alive here, and still drawn.
            Debug::Assert(entity->octreenode == this);
            if (entity->renderables > 0 && !entity->Hidden() && !view.CullsEntity(entity))
                callback(camera, entity, extra);
            // The next entity's lines asked for above have come by now.
            if (Entity* upcoming = walk.Upcoming()) upcoming->PrefetchDrawState();
        }
    }
}

bool OctreeNode::ShowsNothing(int band) const
{
    if (counts[4] != 0) return false;
    for (int range = band; range <= 3; ++range)
        if (counts[range] != 0) return false;
    return true;
}

bool OctreeNode::Occluded(OctreeNode* child, OctreeView& view)
{
    if (!view.AsksOcclusionQueries() || !view.IsPlainCamera()) return false;
    if (child->HeldEntities() < view.GetOcclusionQueryMinEntities()) return false;
    OcclusionQuery* query = child->GetOcclusionQuery(view);
    if (query == nullptr) return false;
    if (World* world = view.GetWorld())
    {
        // An answer older than the previous frame (the subtree was out of view or empty since) is not trusted.
        int frame = world->renderframe;
        if (static_cast<unsigned int>(query->lastframe) < static_cast<unsigned int>(frame - 1)) query->Reset();
        query->lastframe = frame;
    }
    // A camera inside the node (grown by a little more than its near range) sees into it whatever the last answer.
    if (child->bounds.IntersectsPoint(view.GetViewPosition(), view.GetNearRange() * OcclusionQuery::NearRangeMargin))
    {
        query->Reset();
        return false;
    }
    int state = query->GetState();
    // An answer still on its way counts as visible, as an entity's does.
    if (state != OcclusionQuery::NotIssued && state != OcclusionQuery::Available) return false;
    // A subtree never asked about shows until a render has room for its query.
    if (state == OcclusionQuery::NotIssued && !view.TakesFirstOcclusionQuery()) return false;
    bool due = state == OcclusionQuery::NotIssued;
    bool visible = state != OcclusionQuery::Available || query->GetResult() >= 1;
    if (state == OcclusionQuery::NotIssued) query->visibleanswers = 0;
    if (state == OcclusionQuery::Available)
    {
        World* world = view.GetWorld();
        // Siblings side by side on a level ground (x and z) and the levels of a subtree take different phases.
        int phase = child->index.x + child->index.z * 2 + child->index.y * 3 + child->levels +
                    (world != nullptr ? world->renderframe : 0);
        due = !visible || (phase % VisibleQueryInterval == 0 && !Settled(child, query, view));
    }
    if (due)
    {
        // The answer now replaced counts towards the run of visible ones.
        if (state == OcclusionQuery::Available) query->visibleanswers = visible ? query->visibleanswers + 1 : 0;
        query->askedfrom = view.GetViewPosition();
        view.QueueOcclusionQuery(query);
        query->box = child->bounds;
    }
    return !visible;
}

bool OctreeNode::Settled(OctreeNode* child, OcclusionQuery* query, OctreeView& view)
{
    if (query->visibleanswers < SettledAnswers) return false;
    Vec3 position = view.GetViewPosition();
    float moved = (position - query->askedfrom).Length();
    return moved <= child->bounds.DistanceToPoint(position) * SettledMoveShare;
}

OcclusionQuery* OctreeNode::GetOcclusionQuery(OctreeView& view)
{
    return queries.Get(driver, this, view.GetCamera(), view.GetOcclusionQueries());
}

namespace {
// The deepest node down from node whose bounds the test accepts, taking the
// first accepting child at each level.
template <class Accepts>
OctreeNode* FindDeepest(OctreeNode* node, Accepts accepts)
{
    for (;;)
    {
        if (node->levels <= 0) return node;
        OctreeNode* found = nullptr;
        for (int i = 0; i < 2 && found == nullptr; ++i)
            for (int j = 0; j < 2 && found == nullptr; ++j)
                for (int k = 0; k < 2 && found == nullptr; ++k)
                {
                    OctreeNode* child = node->GetChild(i, j, k);
                    if (accepts(child->bounds)) found = child;
                }
        if (found == nullptr) return node;
        node = found;
    }
}
}

OctreeNode* OctreeNode::FindNode(const AABB& box)
{
    return FindDeepest(this, [&](const AABB& bounds) { return bounds.ContainsAABB(box); });
}

OctreeNode* OctreeNode::FindNode(const Vec3& point)
{
    return FindDeepest(this, [&](const AABB& bounds) { return bounds.IntersectsPoint(point, 0); });
}

bool OctreeNode::Pick(const Vec3& p0, const Vec3& p1, PickInfo& pickinfo, float radius, bool closest,
                      int collisiontype)
{
    Vec3 end = p1;
    bool found = false;
    for (int i = 0; i < 8; ++i)
    {
        OctreeNode* child = children[i].get();
        if (child == nullptr || Empty(child) || !child->bounds.IntersectsLine(p0, end, radius)) continue;
        if (!child->Pick(p0, end, pickinfo, radius, closest, collisiontype)) continue;
        if (!closest) return true;
        found = true;
        end = pickinfo.position;
        if (end == p0) return true;
    }
    for (int range = 0; range < ViewRangeCount; ++range)
    {
        if (entities[range].Empty()) continue;
        EntityList::Walk walk(entities[range]);
        while (Entity* entity = walk.Step())
        {
            if (entity->aabbdirty) entity->UpdateAABB(Entity::RecursiveAABB);
            if (!entity->recursiveaabb.IntersectsLine(p0, end, radius)) continue;
            if (!entity->Pick(p0, end, pickinfo, radius, closest, true, collisiontype)) continue;
            if (!closest) return true;
            found = true;
            end = pickinfo.position;
            if (end == p0) return true;
        }
    }
    return found;
}
