#include "scene/SceneClasses.h"

#include "scene/Pivot.h"

namespace {
Object* NewPivot()
{
    return new Pivot;
}
}

void SceneClasses::Register()
{
    Object::RegisterClass(Object::PivotClass, NewPivot);
    // LATER(models): the model subsystem registers Object::ModelClass (2) with Model::Create, no parent.
    // LATER(camera): the camera subsystem registers Object::CameraClass (3) with Camera::Create.
}
