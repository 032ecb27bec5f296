#include "entities/EntityClasses.h"

#include "entities/Camera.h"
#include "entities/DirectionalLight.h"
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
    Object::RegisterClass(Object::DirectionalLightClass, NewDirectionalLight);
    Object::RegisterClass(Object::PointLightClass, NewPointLight);
    Object::RegisterClass(Object::SpotLightClass, NewSpotLight);
}
