/*
 * Makes the scene objects of a graphics driver from CPU classes and records their work in place of
 * drawing. A batch draw saves a snapshot of its instances; vertex and index arrays count enables
 * and uploads in the driver that made them, which must therefore outlive them. An array uploads on
 * Enable when its data was modified. Copies of arrays go through the same constructors, so
 * livearrays counts them too.
 */
#include "support/CpuGraphicsDriver.h"

#include "entities/DirectionalLight.h"
#include "entities/Model.h"
#include "entities/PointLight.h"
#include "entities/SpotLight.h"
#include "graphics/RenderingCamera.h"

Surface* CpuGraphicsDriver::CreateSurface()
{
    return new CpuSurface(this);
}

VertexArray* CpuGraphicsDriver::CreateVertexArray(int attribute, int datatype, int components)
{
    return new CpuVertexArray(attribute, datatype, components, this);
}

IndiceArray* CpuGraphicsDriver::CreateIndiceArray(int, int)
{
    return new CpuIndiceArray(this);
}

void CpuBatch::Draw(RenderingCamera* camera, int first, int flushat)
{
    CountDrawn(camera, camera != nullptr && camera->IsLight());
    Drawn drawn{camera, first, instancecount, flushat, {}, {}, ++drawsequence};
    // A negative first is kept in the record as given, but copying starts at 0. With first 1 and 3
    // instances, records 1 and 2 are copied; a later change to the batch's instance data does not
    // reach them.
    for (int j = first < 0 ? 0 : first; j < instancecount; ++j)
    {
        drawn.records.insert(drawn.records.end(), instancedata.begin() + j * RecordFloats,
                             instancedata.begin() + (j + 1) * RecordFloats);
        drawn.entities.push_back(entities[j]);
    }
    draws.push_back(std::move(drawn));
}

Surface* CpuSurface::Copy()
{
    CpuSurface* copy = new CpuSurface(driver);
    CopyTo(copy);
    return copy;
}

CpuVertexArray::CpuVertexArray(int attribute, int datatype, int components, CpuGraphicsDriver* owner)
    : VertexArray(attribute, datatype, components), owner(owner)
{
    driver = owner;
    ++owner->livearrays;
}

VertexArray* CpuVertexArray::Copy()
{
    CpuVertexArray* copy = new CpuVertexArray(attribute, datatype, components, owner);
    copy->dynamic = dynamic;
    copy->data.reset(data->Copy());
    return copy;
}

void CpuVertexArray::Upload()
{
    // An empty array is not counted and stays modified, so a later Enable uploads it once it holds
    // data.
    if (data->GetSize() == 0) return;
    ++owner->uploads;
    modified = false;
}

void CpuVertexArray::Enable()
{
    ++owner->enables;
    if (modified) Upload();
}

IndiceArray* CpuIndiceArray::Copy()
{
    CpuIndiceArray* copy = new CpuIndiceArray(owner);
    copy->dynamic = dynamic;
    copy->data.reset(data->Copy());
    return copy;
}

void CpuIndiceArray::Upload()
{
    if (data->GetSize() == 0) return;
    ++owner->uploads;
    modified = false;
}

void CpuIndiceArray::Enable()
{
    ++owner->enables;
    if (modified) Upload();
}

Material* CpuGraphicsDriver::CreateMaterial()
{
    return new CpuMaterial(this);
}

Asset* CpuMaterial::Copy()
{
    CpuMaterial* copy = new CpuMaterial(nullptr);
    CopyInto(copy);
    return copy;
}

Camera* CpuGraphicsDriver::CreateCamera(Entity* parent)
{
    CpuCamera* camera = new CpuCamera;
    if (parent != nullptr) camera->SetParent(parent, true);
    return camera;
}

Model* CpuGraphicsDriver::CreateModel()
{
    return new Model;
}

DirectionalLight* CpuGraphicsDriver::CreateDirectionalLight()
{
    return new DirectionalLight;
}

PointLight* CpuGraphicsDriver::CreatePointLight()
{
    return new PointLight;
}

SpotLight* CpuGraphicsDriver::CreateSpotLight()
{
    return new SpotLight;
}
