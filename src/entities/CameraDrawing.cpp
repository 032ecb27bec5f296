// Camera: drawing what a render gathered, the batches and the render-order list.
#include "entities/Camera.h"
#include "graphics/Batch.h"
#include "graphics/Color.h"
#include "graphics/Material.h"
#include "graphics/Surface.h"
#include "scene/World.h"

void Camera::DrawBatches()
{
    if (batches.empty()) return;
    // Drawing changes no list: the gathered batches are taken out whole and the vector's room kept.
    std::vector<Batch*> gathered;
    gathered.swap(batches);
    // Halfway through the instances, what is drawn so far goes to the GPU:
    // a renderer that works beside the engine (the software rasteriser's
    // threads) fills those pixels while the rest is still being sent. A
    // light's pass stays whole: its depth-only draws are cheap to fill, and
    // with many lights the extra flushes cost more than they win.
    int total = 0;
    for (Batch* batch : gathered) total += batch->instancecount;
    int flushslot = total > 1 && !IsLight() ? total / 2 : -1;
    int sent = 0;
    for (Batch* batch : gathered)
    {
        int flushat = flushslot - sent;
        bool flushes = flushat >= 0 && flushat < batch->instancecount;
        sent += batch->instancecount;
        instancesdrawn += batch->instancecount;
        batch->Draw(this, 0, flushes ? flushat : -1);
        batch->Clear();
    }
    batchesdrawn += static_cast<int>(gathered.size());
    gathered.clear();
    batches.swap(gathered);
}

void Camera::DrawSortedObjects()
{
    if (sortedobjects.empty()) return;
    std::list<SortedObject> order;
    order.swap(sortedobjects);
    // Stable: of equal distances the one gathered first draws first.
    order.sort([](const SortedObject& a, const SortedObject& b) { return a.distance > b.distance; });
    for (SortedObject& object : order)
        if (Entity* entity = object.entity) entity->Draw(this, false, true);
}

void Camera::ClearBatches()
{
    std::vector<Batch*> gathered;
    gathered.swap(batches);
    for (Batch* batch : gathered) batch->Clear();
    gathered.clear();
    batches.swap(gathered);
    sortedobjects.clear();
}

namespace {
// The primitive type of line surfaces, drawn black.
const int LinePrimitives = 2;

void GatherNavigationSurface(Surface* surface, void* extra)
{
    Camera* camera = static_cast<Camera*>(extra);
    if (surface->batch == nullptr || !camera->IntersectsAABB(surface->aabb)) return;
    Vec4 color(1, 1, 1, 1);
    if (surface->material != nullptr) color = surface->material->GetColor(Color::Diffuse);
    if (surface->primitivetype == LinePrimitives) color = Vec4(0, 0, 0, 1);
    surface->batch->AddInstance(camera, Mat4(), color, camera);
}
}

void Camera::DrawNavigationMesh()
{
    if (world == nullptr || world->navmesh == nullptr) return;
    world->navmesh->ForEachDebugSurface(GatherNavigationSurface, this);
}
