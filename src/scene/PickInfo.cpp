#include "scene/PickInfo.h"

#include "core/String.h"
#include "scene/Entity.h"

std::string PickInfo::Debug()
{
    // Surfaces are Objects; the graphics side that defines them need not be known here.
    const Object* surfaceobject = reinterpret_cast<const Object*>(surface);
    return "{position=" + position.Debug() + ",normal=" + normal.Debug() +
           ",entity=" + Object::GetAddress(entity) +
           ",surface=" + Object::GetAddress(surfaceobject) + ",triangle=" + String::FromInt(triangle) + "}";
}
