#include "entities/EntityClasses.h"

#include "entities/Camera.h"

namespace {
// A camera of the current driver, read back from a stream.
Object* NewCamera()
{
    return Camera::Create(nullptr);
}
}

void EntityClasses::Register()
{
    Object::RegisterClass(Object::CameraClass, NewCamera);
    // LATER(models): Object::ModelClass (2) registers here with Model::Create, no parent.
}
