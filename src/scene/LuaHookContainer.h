#pragma once
#include <string>

#include "core/Object.h"

// Carries the name of a Lua global function, and an extra object as its user
// data (no reference), into native callbacks that call that function. The
// creator deletes it when its walk or load is over.
class LuaHookContainer : public Object
{
public:
    std::string function;
};
