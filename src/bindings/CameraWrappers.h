#pragma once
// The hand-written setter of Camera's gbuffer field, included only by the
// generated bindings. The camera makes and releases its render target
// itself: a stored pointer would be released by the camera later, whoever
// owned it. Assigning the field is refused.
#include <lua.hpp>
#include <tolua++.h>

#include "entities/Camera.h"

namespace {
int tolua_set_Camera_gbuffer_ptr(lua_State* L)
{
    Camera* self = static_cast<Camera*>(tolua_tousertype(L, 1, nullptr));
    if (self == nullptr) tolua_error(L, "invalid 'self' in accessing variable 'gbuffer'", nullptr);
    tolua_Error error;
    error.index = 2;
    error.array = 0;
    error.type = "nothing (the camera keeps its own render target)";
    tolua_error(L, "#vinvalid type in variable assignment.", &error);
    return 0;
}
}
