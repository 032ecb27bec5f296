#pragma once
#include <memory>

#include "core/Object.h"
#include "graphics/OcclusionQuery.h"
#include "math/AABB.h"
#include "math/iVec.h"
#include "scene/Entity.h"
#include "core/LinkedList.h"

class Camera;
class GraphicsDriver;
class PickInfo;
class World;

// What the visibility walk asks of the camera it walks for: the camera
// implements it (or an adapter does), so that the octree needs nothing else
// of cameras.
class OctreeView
{
public:
    virtual ~OctreeView() = default;
    // Handed to the callback.
    virtual Camera* GetCamera() = 0;
    // The world whose view-range distances band the nodes.
    virtual World* GetWorld() = 0;
    // Global position of the camera that distances are measured from.
    virtual Vec3 GetViewPosition() = 0;
    // 1 perspective; other modes draw every band.
    virtual int GetProjectionMode() = 0;
    virtual float GetFarRange() = 0;
    // The frustum meets the box.
    virtual bool IntersectsAABB(const AABB& box) = 0;
    // The camera culls the entity (frustum, distance, occlusion).
    virtual bool CullsEntity(Entity* entity) = 0;
    // Whether the walk goes by hardware occlusion queries: the camera's own
    // switch, unless its render leaves them out.
    virtual bool AsksOcclusionQueries() = 0;
    // A plain camera (not a light, which draws shadows through the same walk).
    virtual bool IsPlainCamera() = 0;
    virtual bool IsLight() = 0;
    virtual float GetNearRange() = 0;
    // Every query made for this camera (it destroys them).
    virtual CameraQueryList& GetOcclusionQueries() = 0;
    // Queues a query to issue after the main pass of this render.
    virtual void QueueOcclusionQuery(OcclusionQuery* query) = 0;
    // Whether this render takes one more query that was never asked: true
    // for a limited number per render (an unasked subtree or entity shows
    // until a later render asks it).
    virtual bool TakesFirstOcclusionQuery() = 0;
    // The fewest entities (and lights) a subtree must hold for its query to
    // be asked: a smaller one is drawn without, as its query's box would cost
    // more than drawing what it holds.
    virtual int GetOcclusionQueryMinEntities() = 0;
};

// A node of a world's loose octree. It holds root entities by their
// recursive box, one list per view range, and counts what its subtree holds
// so that walks skip empty subtrees. Children are made when a lookup probes
// them. The world owns the root, a node its children.
class OctreeNode : public Object
{
public:
    using EntityCallback = void (*)(Entity* entity, void* extra);
    using VisibleEntityCallback = void (*)(Camera* camera, Entity* entity, void* extra);
    static constexpr int ViewRangeCount = 5;

    // A root node over box with levels levels below it (one reference).
    static OctreeNode* Create(const AABB& box, int levels);
    // Child (i, j, k) of a box: the half on each axis whose selector is 1 is the upper one.
    static AABB CalcChildAABB(const AABB& box, int i, int j, int k);
    // Null first, null last, else ascending sort key.
    static bool CompareDistance(const OctreeNode* a, const OctreeNode* b);

    OctreeNode() = default;
    // Entities must have left the subtree before.
    ~OctreeNode() override;
    OctreeNode(const OctreeNode&) = delete;
    OctreeNode& operator=(const OctreeNode&) = delete;

    virtual void IncrementLightCount(int delta);
    virtual void ForEachLightInAABBDo(const AABB& box, EntityCallback callback, void* extra);
    // Adds a root entity to the list of its view range.
    virtual void Insert(Entity* entity);
    virtual void Remove(Entity* entity);
    virtual void IncrementCounts(int c0, int c1, int c2, int c3, int c4);
    // callback(entity, extra) for entities of view ranges 0 to 3 whose recursive box meets box.
    virtual void ForEachEntityInAABBDo(const AABB& box, EntityCallback callback, void* extra);
    // The child, made when missing (never below a node of 0 levels).
    virtual OctreeNode* GetChild(int i, int j, int k);
    virtual void Clear();
    virtual void ForEachNodeInAABBDo(const AABB& box, void (*callback)(OctreeNode*, const AABB&, void*),
                                     void* extra);
    // callback(camera, entity, extra) for every entity the camera may draw.
    virtual void ForEachVisibleEntityDo(OctreeView& view, VisibleEntityCallback callback, void* extra);
    // The deepest node that contains box (or point), probing children on the way.
    virtual OctreeNode* FindNode(const AABB& box);
    virtual OctreeNode* FindNode(const Vec3& point);
    // True when an entity was hit; pickinfo holds the hit.
    virtual bool Pick(const Vec3& p0, const Vec3& p1, PickInfo& pickinfo, float radius, bool closest,
                      int collisiontype);
    // The node's query for the view's camera and the current context, made on
    // first use; null when the driver makes none.
    virtual OcclusionQuery* GetOcclusionQuery(OctreeView& view);

    // Existing child or null.
    OctreeNode* PeekChild(int i, int j, int k) const { return children[i * 4 + j * 2 + k].get(); }

    using EntityList = LinkedList<Entity, &Entity::octreelink>;
    using LightList = LinkedList<Entity, &Entity::octreelightlink>;

    // Box walks read the child counts, the children and the lists together: kept side by side.
    // Entities of view ranges 0 to 3 in each child's subtree (counts 0 to 3
    // summed), so that box walks skip empty children without touching them.
    int childboxcounts[8]{};
    std::unique_ptr<OctreeNode> children[8];  // (i, j, k) at i * 4 + j * 2 + k; null until made
    EntityList entities[ViewRangeCount];  // one list per view range 0 to 4, newest first
    AABB bounds;
    GraphicsDriver* driver = nullptr;  // makes the node's occlusion queries
    OctreeNode* parent = nullptr;
    int levels = 0;  // levels that may still be made below
    LightList lights;  // point and spot lights held here
    // Subtree counters: 0 to 3 entities of that view range; 4 entities of
    // view range 4 and point and spot lights (counted once).
    int counts[ViewRangeCount]{};
    // Every entity and light counted in the subtree.
    int HeldEntities() const { return counts[0] + counts[1] + counts[2] + counts[3] + counts[4]; }
    iVec3 index;
    int ancestorlights = 0;  // members of the light lists of all ancestors
    float sortkey = 0;       // set and read by whoever sorts nodes
    OcclusionQueryTable queries;  // one per camera and context

private:
    // The box walk; inside: the query box contains this node's bounds.
    void WalkEntitiesInAABB(const AABB& box, EntityCallback callback, void* extra, bool inside);
    // The visibility band of the node: 0 near to 3 max.
    int Band(OctreeView& view);
    // Nothing in the subtree can show at the band's distance.
    bool ShowsNothing(int band) const;
    // Whether the child's query says it is hidden; queues the query when it is to be issued.
    bool Occluded(OctreeNode* child, OctreeView& view);
    // A child seen in its last answers whose box need not be drawn again from where the camera stands.
    static bool Settled(OctreeNode* child, OcclusionQuery* query, OctreeView& view);
};
