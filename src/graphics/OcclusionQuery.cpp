/*
 * Hands out occlusion queries, one per camera and drawing context in an owner's table, and unhooks
 * a query from whatever lists it when it is destroyed. Because the destructor does the unhooking,
 * a table, a camera or a context can delete a query without telling the others.
 */
#include "graphics/OcclusionQuery.h"

#include <algorithm>

#include "graphics/Context.h"
#include "graphics/GraphicsDriver.h"

OcclusionQuery::~OcclusionQuery()
{
    if (table != nullptr)
    {
        auto entry = table->queries.find({camera, context});
        if (entry != table->queries.end() && entry->second == this) table->queries.erase(entry);
    }
    if (pending != nullptr) pending->erase(std::remove(pending->begin(), pending->end(), this), pending->end());
    if (cameraqueries != nullptr) cameraqueries->Erase(this);
    if (contextqueries != nullptr) contextqueries->Erase(this);
    table = nullptr;
    owner = nullptr;
    camera = nullptr;
    context = nullptr;
}

OcclusionQueryTable::~OcclusionQueryTable()
{
    Clear();
}

// Each delete makes the query's destructor erase its own map entry, so the loop takes the first
// entry afresh and ends when none is left.
void OcclusionQueryTable::Clear()
{
    while (!queries.empty()) delete queries.begin()->second;
}

OcclusionQuery* OcclusionQueryTable::Get(GraphicsDriver* driver, Object* owner, Camera* camera,
                                          CameraQueryList& cameraqueries)
{
    if (driver == nullptr) return nullptr;
    auto entry = queries.find({camera, driver->GetDrawingContext()});
    if (entry != queries.end()) return entry->second;
    OcclusionQuery* query = driver->CreateOcclusionQuery();
    if (query == nullptr) return nullptr;
    query->owner = owner;
    query->camera = camera;
    query->table = this;
    // Keyed by the query's own fields, because the destructor finds the entry by the same two.
    queries[{camera, query->context}] = query;
    query->cameraqueries = &cameraqueries;
    cameraqueries.PushFront(query);
    if (query->context != nullptr)
    {
        query->contextqueries = &query->context->occlusionqueries;
        query->contextqueries->PushFront(query);
    }
    return query;
}
