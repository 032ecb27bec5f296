// The Lua side of Object: pushing objects and the "objecttable" registry.
#include "core/Object.h"

void Object::Push(bool)
{
}

void Object::SetObjectTableEntry(bool registered)
{
    inobjecttable = registered;
}
