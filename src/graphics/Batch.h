#pragma once
#include <vector>

#include "math/Mat4.h"
#include "math/Vec4.h"

class Entity;
class RenderingCamera;
class Surface;

// The instances of one surface that a render draws together. While a camera
// gathers what it sees, every visible entity that shows the surface queues
// one instance (its global matrix, its colour and itself); the batch joins the
// camera's batch list with its first instance, and the camera then draws
// every batch once, with all its instances, and clears it. A surface shared by
// many entities is so drawn by one batch draw. Every surface owns one, made by
// the driver's surface class, whose Draw does the drawing.
//
// The entities are not counted: an entity that goes while its instance waits
// is forgotten (Forget), its record still drawn.
class Batch
{
public:
    // Floats of one instance record: the matrix's rows i, j, k and t, each
    // with one colour component (red, green, blue, alpha) as its fourth float.
    static constexpr int RecordFloats = 16;

    explicit Batch(Surface* surface) : surface(surface) {}
    // Leaves the camera's batch list that holds it.
    virtual ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Draws one instance at once, after the queued ones, which stay queued.
    virtual void DrawInstance(RenderingCamera* camera, const Mat4& matrix, const Vec4& color, Entity* entity);
    // Queues one instance; the first one joins the camera's batch list (when a camera is given).
    virtual void AddInstance(RenderingCamera* camera, const Mat4& matrix, const Vec4& color, Entity* entity);
    // No instance queued, and out of the camera's list; the vectors keep their capacity.
    virtual void Clear();
    // Draws the instances first to the count - 1 for the camera (null
    // allowed). With first <= flushat < count, what the context was given
    // before slot flushat (earlier batches' instances too) is sent to the GPU
    // at once (a flush) before the rest is drawn; -1 sends nothing early.
    virtual void Draw(RenderingCamera* camera, int first, int flushat) = 0;

    // The entity's queued instances keep their records but lose their entity.
    void Forget(Entity* entity);
    // The instance record of a matrix and a colour.
    static void WriteRecord(float* record, const Mat4& matrix, const Vec4& color);

    int instancecount = 0;            // queued since the last clear
    std::vector<Entity*> entities;    // of each instance slot; not counted
    std::vector<float> instancedata;  // RecordFloats per slot, in slot order
    Surface* surface;                 // the owner, which this batch draws

protected:
    // The statistics of one draw, whatever it drew: the triangles of every
    // queued instance go to the camera's polygons and to the current world's
    // polygons (shadow polygons in a light's pass), and the world counts one
    // batch. The engine draws only inside a world's render: without a current
    // world the assertion fails.
    void CountDrawn(RenderingCamera* camera, bool shadowpass);

private:
    // Leaves the camera's batch list, when one holds it.
    void Unregister();
    // Writes slot (growing the vectors to hold it).
    void WriteSlot(int slot, const Mat4& matrix, const Vec4& color, Entity* entity);

    std::vector<Batch*>* registered = nullptr;  // the camera's batch list that holds this batch
};
