#include "entities/EntityProjectedShadow.h"

#include "entities/Camera.h"
#include "entities/Model.h"
#include "graphics/Buffer.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "math/Transform.h"
#include "scene/Entity.h"
#include "scene/World.h"

namespace {
const char* const ShaderPath = "Shaders/Effects/projectedshadow.shader";
// The camera looks down on the entity from here before it turns to the shadow direction.
const Vec3 CameraRotation(65, 45, 0);
// How far beyond the box the camera sees along its axis.
const float DepthMargin = 2;
// The square the camera sees is the recursive box radius grown by a tenth.
const float ExtentMargin = 1.1f;
const int ClipPlaneCount = 6;

// Gives back the creator's reference to one of the shadow's objects, unless a
// world clear took it: the object is gone (the watch is null), or it was
// released to 0 and waits for its deletion. The object is told first, so that
// it never calls back into an owner that is going.
template <class T>
void GiveBack(Watch<T>& held)
{
    T* object = held;
    held = nullptr;
    if (object == nullptr) return;
    object->shadowowner = nullptr;
    if (object->GetRefCount() > 0) object->Release();
}
}

EntityProjectedShadow::EntityProjectedShadow(Entity* owner) : owner(owner)
{
    World* previous = World::GetCurrent();
    World::SetCurrent(owner->world);
    camera = Camera::Create();
    if (camera != nullptr)
    {
        camera->SetProjectionMode(Camera::Orthographic);
        camera->projectedshadowcamera = true;
        camera->shadowowner = owner;
        // Counted as renderable, so that the octree walk of a viewing camera draws it and it can queue the owner.
        camera->IncrementRenderableCount(1);
    }
    model = Model::Create();
    if (model != nullptr)
    {
        model->SetPickMode(0);
        // The shadow is no caster itself.
        model->SetShadowMode(0);
        model->shadowowner = owner;
        surface = model->AddSurface();
        Ref<Material> material = Ref<Material>::Adopt(Material::Create());
        if (surface != nullptr && material != nullptr)
        {
            material->SetSortMode(true);
            material->SetBlendMode(GraphicsDriver::Alpha);
            Ref<Shader> shader = Ref<Shader>::Adopt(Shader::Load(ShaderPath));
            material->SetShader(shader);
            surface->SetMaterial(material);
        }
    }
    MakeBuffers();
    World::SetCurrent(previous);
}

EntityProjectedShadow::~EntityProjectedShadow()
{
    // The buffers go after them.
    GiveBack(model);
    GiveBack(camera);
}

void EntityProjectedShadow::MakeBuffers()
{
    if (GraphicsDriver::GetCurrent() == nullptr) return;
    Buffer* previous = Buffer::GetCurrent();
    if (casterbuffer == nullptr) casterbuffer = Ref<Buffer>::Adopt(Buffer::Create(CasterBufferSize, CasterBufferSize));
    if (shadowbuffer == nullptr) shadowbuffer = Ref<Buffer>::Adopt(Buffer::Create(ShadowBufferSize, ShadowBufferSize));
    for (Buffer* buffer : {casterbuffer.Get(), shadowbuffer.Get()})
    {
        Texture* texture = buffer != nullptr ? buffer->GetColorTexture(0) : nullptr;
        if (texture != nullptr) texture->SetFilter(Texture::Smooth);
    }
    Material* material = surface != nullptr ? surface->GetMaterial() : nullptr;
    if (material != nullptr) material->SetTexture(shadowbuffer != nullptr ? shadowbuffer->GetColorTexture(0) : nullptr);
    if (Buffer::GetCurrent() != previous) Buffer::SetCurrent(previous);
}

void EntityProjectedShadow::Restore()
{
    MakeBuffers();
    if (camera != nullptr) camera->Show();
    if (model != nullptr) model->Show();
}

void EntityProjectedShadow::Drop()
{
    if (camera != nullptr) camera->Hide();
    if (model != nullptr) model->Hide();
    Material* material = surface != nullptr ? surface->GetMaterial() : nullptr;
    if (material != nullptr) material->SetTexture(nullptr);
    casterbuffer = nullptr;
    shadowbuffer = nullptr;
}

bool EntityProjectedShadow::Active()
{
    return camera != nullptr && !camera->Hidden();
}

void EntityProjectedShadow::Forget(Entity* object)
{
    if (object == camera) camera = nullptr;
    if (object == model)
    {
        model = nullptr;
        surface = nullptr;
    }
}

float EntityProjectedShadow::GetExtent()
{
    return owner->GetAABB(Entity::RecursiveAABB).radius * ExtentMargin;
}

void EntityProjectedShadow::UpdateCamera()
{
    if (camera == nullptr) return;
    AABB box = owner->GetAABB(Entity::RecursiveAABB);
    camera->SetPosition(box.center, true);
    camera->SetRotation(CameraRotation, true);
    if (owner->world != nullptr) camera->AlignToVector(owner->world->shadowdirection, 2, 1);
    camera->SetRange(-box.radius, box.radius + DepthMargin);
    camera->UpdateFrustum();
}

void EntityProjectedShadow::Update()
{
    if (camera == nullptr) return;
    UpdateCamera();
    float extent = GetExtent();
    if (extent > 0) camera->SetZoom(CasterBufferSize / extent);
    camera->SetClearColor(1, 1, 1, 0);
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    Buffer* previous = driver != nullptr ? Buffer::GetCurrent() : nullptr;
    if (casterbuffer != nullptr && driver != nullptr) Buffer::SetCurrent(casterbuffer);
    camera->Render(owner);

    if (surface != nullptr && owner->world != nullptr)
    {
        surface->Clear();
        const Vec4& axis = camera->mat.k;
        gathering = ShadowReceiver{surface, camera->GetAABB(Entity::GlobalAABB), Vec3(axis.x, axis.y, axis.z).Normalize()};
        owner->world->ForEachEntityInAABBDo(gathering.box, GatherReceivers, this);
        surface->UpdateAABB();
    }
    if (model != nullptr)
    {
        model->UpdateAABB(Entity::LocalAABB | Entity::GlobalAABB | Entity::RecursiveAABB);
        model->UpdateOctree(false);
        // The box the camera sees, in its own space, carried into global space.
        const Plane planes[ClipPlaneCount] = {Plane(-1, 0, 0, -extent / 2), Plane(1, 0, 0, -extent / 2),
                                              Plane(0, -1, 0, -extent / 2), Plane(0, 1, 0, -extent / 2),
                                              Plane(0, 0, 1, -extent),      Plane(0, 0, -1, -extent - DepthMargin)};
        for (int n = 0; n < ClipPlaneCount; ++n)
        {
            model->clipplanes[n] = Transform::Plane(planes[n], camera->mat, Transform::Identity());
            model->clipplaneenabled[n] = true;
        }
        // Global positions to the camera's x and y in units of the square it sees (-0.5 to 0.5 across it).
        Mat4 texture = camera->mat.Inverse();
        float scale = extent > 0 ? 1 / extent : 0;
        for (Vec4* row : {&texture.i, &texture.j, &texture.k, &texture.t})
        {
            row->x *= scale;
            row->y *= scale;
        }
        model->texturematrix = texture;
    }

    if (shadowbuffer != nullptr && casterbuffer != nullptr && driver != nullptr)
    {
        Buffer::SetCurrent(shadowbuffer);
        driver->DrawImage(casterbuffer->GetColorTexture(0), 0, 0, ShadowBufferSize, ShadowBufferSize);
    }
    if (driver != nullptr && Buffer::GetCurrent() != previous) Buffer::SetCurrent(previous);
}

void EntityProjectedShadow::GatherReceivers(Entity* receiver, void* shadow)
{
    auto* self = static_cast<EntityProjectedShadow*>(shadow);
    self->Gather(receiver, self->gathering);
}

void EntityProjectedShadow::Gather(Entity* receiver, ShadowReceiver& gathered)
{
    // The caster's shadow falls on what is under it, not on itself; its children may receive it.
    if (receiver != owner && receiver != model) receiver->AddShadowReceiverGeometry(gathered);
    for (Entity* child = receiver->kids.Front(); child != nullptr; child = Entity::KidList::Next(child))
        if (child->renderables > 0) Gather(child, gathered);
}
