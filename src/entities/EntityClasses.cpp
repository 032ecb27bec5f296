#include "entities/EntityClasses.h"

#include "entities/Camera.h"
#include "entities/DirectionalLight.h"
#include "entities/Model.h"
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
    Object::RegisterClass(Object::DirectionalLightClass, NewDirectionalLight);
    Object::RegisterClass(Object::PointLightClass, NewPointLight);
    Object::RegisterClass(Object::SpotLightClass, NewSpotLight);
}
