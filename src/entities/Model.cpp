// Model: creation and loading, its surfaces, copies, boxes and stream records.
#include "entities/Model.h"
#include "math/Transform.h"

#include "core/Debug.h"
#include "core/Stream.h"
#include "core/System.h"
#include "math/Math.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/LightModes.h"
#include "graphics/Material.h"
#include "graphics/Texture.h"
#include "scene/World.h"

namespace {
// The smallest surface record: its array count and its index flag.
const long long SmallestSurfaceRecord = 8;
// Size of the surface count itself, which ReadRecord takes off the bytes left before it judges how
// many surface records can follow.
const long long IntBytes = 4;
}

Model* Model::Create(Entity* parent)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    Debug::Assert(driver != nullptr);
    Model* model = driver->CreateModel();
    if (model != nullptr && parent != nullptr) model->SetParent(parent, false);
    return model;
}

Model* Model::Load(const std::string& path, int flags)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    // A file that cannot be read gives no model, also with CreateNew: an empty file is no model to instance.
    ModelFactory* factory = Asset::LoadCached<ModelFactory>(
        driver, path, flags & ~Asset::CreateNew, [] { return new ModelFactory; }, "Error: Failed to load model ",
        "", ".");
    if (factory == nullptr) return nullptr;
    Model* model = factory->Instance();
    // Instance has put a reference of its own in the model's factory field, so giving this one
    // back leaves the file loaded as long as the instance lives. Releasing it before Instance
    // could delete the tree that is being copied.
    factory->Release();
    return model;
}

Model::Model()
{
    SetClass(ModelClass);
    pickmode = PolygonPick;
    shadowmode = LightModes::Static;
    shadowcaster = true;
    drawcounted = true;
    IncrementRenderableCount(1);
    // A model made while no world is current, such as those of a file's master tree, stays out of
    // the list. The destructor makes the same test before Erase.
    if (world != nullptr) world->models.PushFront(this);
}

Model::~Model()
{
    // Instances waiting in a render's batches keep their records, not this model.
    for (Ref<Surface>& surface : surfaces)
        if (surface->batch != nullptr) surface->batch->Forget(this);
    surfaces.clear();
    if (world != nullptr) world->models.Erase(this);
    factory = nullptr;
    if (shadowowner != nullptr)
    {
        Entity* owner = shadowowner;
        // The link is cut before the owner is called, so whatever those calls reach finds this
        // model without an owner.
        shadowowner = nullptr;
        if (owner->projectedshadow != nullptr) owner->projectedshadow->Forget(this);
        owner->SetShadowMode(0);
    }
}

void Model::AddShadowReceiverGeometry(ShadowReceiver& receiver)
{
    if (!scenegeometry || receiver.surface == nullptr) return;
    // Brings the receiver's box from global space (the identity) into the model's own, where the
    // surfaces' vertices lie; Add takes the cut part back out through mat.
    AABB box = Transform::AABB(receiver.box, Transform::Identity(), mat);
    for (Ref<Surface>& surface : surfaces)
    {
        Material* material = surface->GetMaterial();
        if (material != nullptr && !material->GetShadowMode()) continue;
        // Adopt takes over the reference that Extract returns, so the part is let go at the end of
        // each pass. A null part adds nothing to the receiver.
        Ref<Surface> part = Ref<Surface>::Adopt(surface->Extract(box));
        if (part != nullptr) part->Add(receiver.surface, mat);
    }
}

Surface* Model::AddSurface()
{
    if (GraphicsDriver::GetCurrent() == nullptr)
    {
        System::Print("Graphics driver does not exist.");
        return nullptr;
    }
    Surface* surface = Surface::Create();
    if (surface == nullptr) return nullptr;
    // The list takes over the reference that came with Create, so the caller gets a borrowed
    // pointer and must not release it.
    surfaces.push_back(Ref<Surface>::Adopt(surface));
    return surface;
}

Surface* Model::GetSurface(int index)
{
    if (index < 0 || index >= CountSurfaces()) Debug::Error("Surface index out of range.");
    return surfaces[index];
}

void Model::ForEachMeshSurface(SurfaceVisitor visit, void* extra)
{
    for (Ref<Surface>& surface : surfaces) visit(surface, extra);
}

Surface* Model::FindSurface(Material* material, Texture* texture)
{
    for (Ref<Surface>& surface : surfaces)
        if (surface->material.Get() == material && surface->textures[0].Get() == texture) return surface;
    return nullptr;
}

void Model::SetMaterial(Material* material, bool recursive)
{
    for (Ref<Surface>& surface : surfaces) surface->SetMaterial(material);
    Entity::SetMaterial(material, recursive);
}

void Model::FlipNormals()
{
    for (Ref<Surface>& surface : surfaces) surface->FlipNormals();
}

void Model::TranslateSurfaces(float x, float y, float z)
{
    for (Ref<Surface>& surface : surfaces) surface->Translate(x, y, z);
    SurfacesChanged();
}

void Model::RotateSurfaces(float pitch, float yaw, float roll)
{
    for (Ref<Surface>& surface : surfaces) surface->Rotate(pitch, yaw, roll);
    SurfacesChanged();
}

void Model::ScaleSurfaces(float x, float y, float z)
{
    for (Ref<Surface>& surface : surfaces) surface->Scale(x, y, z);
    SurfacesChanged();
}

void Model::SurfacesChanged()
{
    // The local box must come first, then the global one made from it, and the octree place last,
    // since it goes by the box.
    UpdateAABB(LocalAABB | GlobalAABB);
    UpdateOctree(false);
}

Model* Model::Copy(bool recursive)
{
    Model* copy = Create();
    if (copy == nullptr) return nullptr;
    // With mode 1 the copy gets surfaces of its own, where Instance passes 0 to share them;
    // CopyKids hands the same mode on to the children.
    CopyTo(copy, 1);
    if (recursive) CopyKids(copy, 1);
    return copy;
}

Model* Model::Instance(bool recursive)
{
    Model* instance = Create();
    if (instance == nullptr) return nullptr;
    CopyTo(instance, 0);
    if (recursive) CopyKids(instance, 0);
    return instance;
}

void Model::CopyTo(Model* target, int mode)
{
    if (target == nullptr) return;
    if (mode != 0)
    {
        for (Ref<Surface>& surface : surfaces) target->surfaces.push_back(Ref<Surface>::Adopt(surface->Copy()));
    }
    else
    {
        // An instance made from another instance keeps the model file loaded as well. A source
        // without a file leaves the target's reference as it is.
        if (factory != nullptr) target->factory = factory;
        for (Ref<Surface>& surface : surfaces) target->surfaces.push_back(surface);
    }
    Entity::CopyTo(target, mode);
}

void Model::UpdateAABB(int mask)
{
    if ((mask & LocalAABB) != 0)
    {
        if (surfaces.empty())
            Entity::UpdateAABB(LocalAABB);
        else
        {
            for (Ref<Surface>& surface : surfaces)
                if (surface->aabbstale) surface->UpdateAABB();
            // The union starts from the first surface's box, not from an empty one at the origin,
            // which would pull the origin in. Boxes of 2..3 and 5..9 on one axis give 2..9, not
            // 0..9.
            localaabb.min = surfaces[0]->aabb.min;
            localaabb.max = surfaces[0]->aabb.max;
            for (size_t n = 1; n < surfaces.size(); ++n)
            {
                localaabb.min = Math::Min(localaabb.min, surfaces[n]->aabb.min);
                localaabb.max = Math::Max(localaabb.max, surfaces[n]->aabb.max);
            }
            // The corners were written directly, so the values the box derives from them have to
            // be brought into line.
            localaabb.Update();
        }
    }
    // The local bit is taken out because that box is done; passing it on would let the entity put
    // its own local box over the union.
    int rest = mask & ~LocalAABB;
    if (rest != 0) Entity::UpdateAABB(rest);
}

void Model::Write(Stream* stream)
{
    Entity::Write(stream);
    // ReadRecord takes these parts in the same order: entity, count, surfaces, children. A change
    // here needs the same change there.
    stream->WriteInt(CountSurfaces());
    for (Ref<Surface>& surface : surfaces) surface->Write(stream);
    WriteKids(stream);
}

bool Model::ReadRecord(Stream* stream)
{
    if (!Entity::ReadRecord(stream)) return false;
    long long left = static_cast<long long>(stream->GetSize()) - stream->GetPos();
    if (left < IntBytes) return DamagedRecord("Invalid surface count in object stream.");
    // The bytes left still include this count. With 44 left, (44 - 4) / 8 = 5, so a count of 6 is
    // refused below, while 0 passes and gives a model without surfaces. Dividing the bytes, not
    // multiplying the count, keeps a huge count from overflowing.
    int count = stream->ReadInt();
    // A count the stream cannot hold would make surfaces without end.
    if (count < 0 || count > (left - IntBytes) / SmallestSurfaceRecord)
        return DamagedRecord("Invalid surface count in object stream.");
    for (int n = 0; n < count; ++n)
    {
        // The surface joins the list before its record is read, so a refused record leaves it in
        // the model. Without a graphics driver AddSurface gives null, which ends the reading in
        // the same way.
        Surface* surface = AddSurface();
        if (surface == nullptr || !surface->ReadRecord(stream))
            return DamagedRecord("Invalid surface in object stream.");
    }
    return ReadKidsRecord(stream);
}
