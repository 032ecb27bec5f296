/*
 * Collects per-instance matrices, colours and entities for drawing one surface many times. Records
 * and entities are parallel arrays sharing a slot number. The first queued instance enters the
 * batch in the camera's list, and Clear or destruction takes it out again.
 */
#include "graphics/Batch.h"

#include <algorithm>

#include "core/Debug.h"
#include "graphics/RenderingCamera.h"
#include "graphics/SceneHooks.h"
#include "graphics/Surface.h"

Batch::~Batch()
{
    Unregister();
}

void Batch::Unregister()
{
    if (registered == nullptr) return;
    // The list is used through a plain pointer, so it must still exist when the batch is cleared
    // or destroyed.
    registered->erase(std::remove(registered->begin(), registered->end(), this), registered->end());
    registered = nullptr;
}

void Batch::WriteRecord(float* record, const Mat4& matrix, const Vec4& color)
{
    const Vec4* rows[4] = {&matrix.i, &matrix.j, &matrix.k, &matrix.t};
    const float colors[4] = {color.x, color.y, color.z, color.w};
    for (int row = 0; row < 4; ++row)
    {
        record[row * 4] = rows[row]->x;
        record[row * 4 + 1] = rows[row]->y;
        record[row * 4 + 2] = rows[row]->z;
        // The colour takes each row's fourth float, so color.y lands in record[7].
        record[row * 4 + 3] = colors[row];
    }
}

void Batch::WriteSlot(int slot, const Mat4& matrix, const Vec4& color, Entity* entity)
{
    size_t slots = static_cast<size_t>(slot) + 1;
    if (instancedata.size() < slots * RecordFloats) instancedata.resize(slots * RecordFloats);
    if (entities.size() < slots) entities.resize(slots, nullptr);
    // The address is taken after the resize, which may move the data.
    WriteRecord(instancedata.data() + static_cast<size_t>(slot) * RecordFloats, matrix, color);
    entities[slot] = entity;
}

void Batch::AddInstance(RenderingCamera* camera, const Mat4& matrix, const Vec4& color, Entity* entity)
{
    if (camera != nullptr && instancecount == 0)
    {
        std::vector<Batch*>& list = camera->GetBatches();
        list.push_back(this);
        registered = &list;
    }
    ++instancecount;
    WriteSlot(instancecount - 1, matrix, color, entity);
}

void Batch::DrawInstance(RenderingCamera* camera, const Mat4& matrix, const Vec4& color, Entity* entity)
{
    int queued = instancecount;
    WriteSlot(queued, matrix, color, entity);
    // With three queued, the extra instance uses slot 3 and the count is 4 during Draw, then 3
    // again, so the next AddInstance overwrites it.
    instancecount = queued + 1;
    Draw(camera, queued, -1);
    instancecount = queued;
}

void Batch::Clear()
{
    instancecount = 0;
    instancedata.clear();
    entities.clear();
    Unregister();
}

void Batch::Forget(Entity* entity)
{
    // Nulling instead of erasing keeps later slots matched with their records.
    std::replace(entities.begin(), entities.end(), entity, static_cast<Entity*>(nullptr));
}

void Batch::CountDrawn(RenderingCamera* camera, bool shadowpass)
{
    int polygons = surface->CountTriangles() * instancecount;
    if (camera != nullptr) camera->AddPolygonsDrawn(polygons);
    // A missing hook fails the assertion just as a false result does.
    bool counted = SceneHooks::current.countbatch != nullptr && SceneHooks::current.countbatch(polygons, shadowpass);
    Debug::Assert(counted);
}
