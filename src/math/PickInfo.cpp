#include "math/PickInfo.h"

#include "core/String.h"

std::string PickInfo::Debug()
{
    // Entities and surfaces derive from Object alone, first and only base: the
    // addresses are the same, and the classes above math need not be known here.
    return "{position=" + position.Debug() + ",normal=" + normal.Debug() +
           ",entity=" + Object::GetAddress(entity.GetObject()) +
           ",surface=" + Object::GetAddress(surface.GetObject()) + ",triangle=" + String::FromInt(triangle) + "}";
}
