#include "entities/EntityClasses.h"

#include "entities/Camera.h"
#include "entities/Model.h"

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
}

void EntityClasses::Register()
{
    Object::RegisterClass(Object::CameraClass, NewCamera);
    Object::RegisterClass(Object::ModelClass, NewModel);
}
