#include "entities/EntityClasses.h"

#include "entities/Camera.h"
#include "entities/EntityProjectedShadow.h"
#include "entities/Model.h"
#include "scene/ModelFiles.h"

namespace {
// A camera of the current driver, read back from a stream.
Object* NewCamera()
{
    return Camera::Create(nullptr);
}

Object* NewModel()
{
    return Model::Create(nullptr);
}

// The scene's model files (animations loaded from them) come through the model loader.
Entity* LoadModelFile(const std::string& path, int flags)
{
    return Model::Load(path, flags);
}

// Roots of a world on a driver that draws projected shadows get theirs here.
ProjectedShadow* NewProjectedShadow(Entity* owner)
{
    return new EntityProjectedShadow(owner);
}
}

void EntityClasses::Register()
{
    Object::RegisterClass(Object::CameraClass, NewCamera);
    Object::RegisterClass(Object::ModelClass, NewModel);
    ModelFiles::SetLoader(LoadModelFile);
    ProjectedShadow::SetFactory(NewProjectedShadow);
    // Lights (ids 4, 5 and 6) are not read from object streams: the scene
    // reader makes its own, and no reader of streams takes one.
}
