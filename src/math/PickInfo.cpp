#include "math/PickInfo.h"

#include "core/String.h"

std::string PickInfo::Debug()
{
    // Entities and surfaces derive from Object alone, first and only base: the
    // addresses are the same, and the classes above math need not be known here.
    const Object* entityobject = reinterpret_cast<const Object*>(entity);
    const Object* surfaceobject = reinterpret_cast<const Object*>(surface);
    return "{position=" + position.Debug() + ",normal=" + normal.Debug() +
           ",entity=" + Object::GetAddress(entityobject) +
           ",surface=" + Object::GetAddress(surfaceobject) + ",triangle=" + String::FromInt(triangle) + "}";
}
