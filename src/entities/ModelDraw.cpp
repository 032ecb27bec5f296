// Model: drawing through the surfaces' instance batches.
#include "entities/Camera.h"
#include "entities/Model.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Material.h"

namespace {
// A surface without a material does not sort, so Draw puts it in its batch.
bool Sorts(Surface* surface)
{
    return surface->material != nullptr && surface->material->GetSortMode();
}
}

Vec4 Model::DrawColor(Camera* camera)
{
    int index = camera->colormode == Camera::ThirdColorMode ? Camera::ThirdColor : 0;
    const Vec4& c = color[index];
    float i = intensity[index];
    // Intensity scales the colour but not the alpha, and nothing is clamped: (1, 0.5, 0, 0.5) at
    // intensity 2 gives (2, 1, 0, 0.5).
    return Vec4(c.x * i, c.y * i, c.z * i, c.w);
}

void Model::Draw(SceneCamera* view, bool recursive, bool sorted)
{
    Camera* camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera == nullptr) return;
    // A projected-shadow model is drawn only while its owner is visible and the camera uses
    // deferred lighting. Otherwise its children and drawnframe are left alone too.
    if (shadowowner != nullptr && (shadowowner->Hidden() || camera->GetLightingMode() != Camera::DeferredLighting))
        return;
    Vec4 drawcolor = DrawColor(camera);
    drawnframe = camera->renderframe;

    bool sortedqueued = false;
    for (Ref<Surface>& surface : surfaces)
    {
        if (surface->batch == nullptr) continue;
        if (surface->material != nullptr && surface->material->GetBlendMode() == GraphicsDriver::Undrawn) continue;
        bool sorts = Sorts(surface);
        if (sorted)
        {
            if (sorts) surface->batch->DrawInstance(camera, mat, drawcolor, this);
        }
        else if (sorts)
        {
            // One record per model: the sorted pass draws all its sorting surfaces.
            if (sortedqueued) continue;
            sortedqueued = true;
            Vec3 eye = camera->GetViewPosition();
            // Measured to the centre of the whole model's box, so all its sorting surfaces share
            // one place in the order.
            float distance = (aabb.center - eye).Length();
            camera->sortedobjects.push_back(SortedObject{this, surface, distance});
        }
        else
            surface->batch->AddInstance(camera, mat, drawcolor, this);
    }
    // The entity's own drawing belongs to the unsorted pass; in the sorted one only the children
    // are left to visit.
    if (!sorted)
        Entity::Draw(view, recursive, false);
    else if (recursive)
        DrawKids(view, true);
}

void Model::PrefetchDrawState() const
{
    // The surface list's storage: a block of its own on the heap for each model.
    __builtin_prefetch(surfaces.data());
}

void Model::DrawKidsShadow(SceneCamera* view, bool recursive)
{
    Camera* camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera == nullptr) return;
    // Drawn at once, not queued, in opaque black. Unlike Draw, this does not look at the
    // material's sort or blend mode.
    for (Ref<Surface>& surface : surfaces)
        if (surface->batch != nullptr) surface->batch->DrawInstance(camera, mat, Vec4(0, 0, 0, 1), this);
    Entity::DrawKidsShadow(view, recursive);
}
