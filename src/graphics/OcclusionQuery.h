#pragma once
#include <map>
#include <utility>
#include <vector>

#include "core/LinkedList.h"
#include "core/Object.h"
#include "math/AABB.h"

class Camera;
class Context;
class GraphicsDriver;
class OcclusionQueryTable;

// Whether any sample of a box passed the depth test the last time the box was
// drawn for a camera. One query per owner (an entity or an octree node), per
// camera and per drawing context, made on demand by the driver: the camera
// queues it while it gathers what it sees, draws the box after its main pass
// (Begin, the box, End), and a later render reads the answer, so culling
// always trusts a result one or more frames old. The driver's class makes the
// graphics calls.
//
// States: 0 not issued since creation or Reset, 1 in progress, 2 issued with
// the result not in yet, 3 result read (GetResult is valid).
class OcclusionQuery : public Object
{
public:
    static constexpr int NotIssued = 0;
    static constexpr int InProgress = 1;
    static constexpr int Pending = 2;
    static constexpr int Available = 3;
    // An owner whose bounds, grown by this share of the camera's near range,
    // hold the camera is seen into whatever its last answer: its query is reset.
    static constexpr float NearRangeMargin = 1.01f;

    OcclusionQuery() = default;
    // Leaves its owner's table and the camera's and context's lists.
    ~OcclusionQuery() override;
    OcclusionQuery(const OcclusionQuery&) = delete;
    OcclusionQuery& operator=(const OcclusionQuery&) = delete;

    std::string GetClassName() const override { return "OcclusionQuery"; }

    // Forgets any issued test: state 0, and a result that counts as visible.
    virtual void Reset() = 0;
    // Starts counting samples; the caller then draws the box.
    virtual void Begin() = 0;
    // Stops counting: the test is issued.
    virtual void End() = 0;
    // The last result read back: 0 when no sample passed.
    virtual int GetResult() = 0;
    virtual int GetState() = 0;

    AABB box;                          // drawn when issued; the owner's bounds when queued
    Object* owner = nullptr;           // the entity or octree node; not counted
    Camera* camera = nullptr;          // not counted
    Context* context = nullptr;        // the drawing context when it was made; its object lives there
    int lastframe = -1;                // the world's render frame in which the owner last used it
    GraphicsDriver* driver = nullptr;  // the driver that made it
    // An octree node's answers in a row that saw it, and where the camera stood
    // when the node last drew its box (the node's walk keeps both).
    int visibleanswers = 0;
    Vec3 askedfrom;

    // The camera's queries to issue that hold this one (a query goes before
    // its camera issues it when its owner is destroyed meanwhile).
    std::vector<OcclusionQuery*>* pending = nullptr;
    ListLink<OcclusionQuery> cameralink;   // in the camera's list of queries
    ListLink<OcclusionQuery> contextlink;  // in the context's list of queries

private:
    friend class OcclusionQueryTable;
    OcclusionQueryTable* table = nullptr;  // the owner's
    LinkedList<OcclusionQuery, &OcclusionQuery::cameralink>* cameraqueries = nullptr;
    LinkedList<OcclusionQuery, &OcclusionQuery::contextlink>* contextqueries = nullptr;
};

// Every query made for one camera; the camera destroys them.
using CameraQueryList = LinkedList<OcclusionQuery, &OcclusionQuery::cameralink>;
// Every query living in one context; the context destroys them.
using ContextQueryList = LinkedList<OcclusionQuery, &OcclusionQuery::contextlink>;

// An owner's queries, one per camera and context. Destroying the table
// destroys its queries.
class OcclusionQueryTable
{
public:
    OcclusionQueryTable() = default;
    ~OcclusionQueryTable();
    OcclusionQueryTable(const OcclusionQueryTable&) = delete;
    OcclusionQueryTable& operator=(const OcclusionQueryTable&) = delete;

    // The query for the camera and the driver's drawing context, made through driver on
    // first use and entered in the camera's list (cameraqueries) and the
    // context's; null when the driver makes none.
    OcclusionQuery* Get(GraphicsDriver* driver, Object* owner, Camera* camera, CameraQueryList& cameraqueries);
    int Size() const { return static_cast<int>(queries.size()); }
    // Destroys every query.
    void Clear();

private:
    friend class OcclusionQuery;
    std::map<std::pair<Camera*, Context*>, OcclusionQuery*> queries;
};
