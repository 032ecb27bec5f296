#include "entities/EntityClasses.h"

#include "entities/Camera.h"
#include "entities/DirectionalLight.h"
#include "entities/EntityProjectedShadow.h"
#include "entities/Model.h"
#include "scene/ModelFiles.h"
#include "entities/PointLight.h"
#include "entities/SpotLight.h"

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

Object* NewDirectionalLight()
{
    return DirectionalLight::Create(nullptr);
}

Object* NewPointLight()
{
    return PointLight::Create(nullptr);
}

Object* NewSpotLight()
{
    return SpotLight::Create(nullptr);
}
}

void EntityClasses::Register()
{
    Object::RegisterClass(Object::CameraClass, NewCamera);
    Object::RegisterClass(Object::ModelClass, NewModel);
    ModelFiles::SetLoader(LoadModelFile);
    ProjectedShadow::SetFactory(NewProjectedShadow);
    Object::RegisterClass(Object::DirectionalLightClass, NewDirectionalLight);
    Object::RegisterClass(Object::PointLightClass, NewPointLight);
    Object::RegisterClass(Object::SpotLightClass, NewSpotLight);
}
