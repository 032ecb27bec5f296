#pragma once
// Hand-written wrappers of Object:AddRef and Object:Release, included only by
// the generated bindings. An object a script reached as a field of another (an
// entity's position, a box's corner) lives inside its owner: released to
// nothing, the generated wrapper would have the engine delete memory that is
// not an object of its own. Release raises a Lua error instead. Both keep the
// object's record of whether the script holds a reference of its own
// (Object::SetScriptOwned); the rest is the generated shape.
#include <lua.hpp>
#include <tolua++.h>

#include "core/Object.h"

static int tolua_engine_Object_AddRef00(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "Object", 0, &error) || !tolua_isnoobj(L, 2, &error))
        tolua_error(L, "#ferror in function 'AddRef'.", &error);
    Object* self = static_cast<Object*>(tolua_tousertype(L, 1, nullptr));
    if (self == nullptr) tolua_error(L, "invalid 'self' in function 'AddRef'", nullptr);
    int count = self->AddRef();
    self->SetScriptOwned(true);
    tolua_pushnumber(L, static_cast<lua_Number>(count));
    return 1;
}

static int tolua_engine_Object_Release00(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "Object", 0, &error) || !tolua_isnoobj(L, 2, &error))
        tolua_error(L, "#ferror in function 'Release'.", &error);
    Object* self = static_cast<Object*>(tolua_tousertype(L, 1, nullptr));
    if (self == nullptr) tolua_error(L, "invalid 'self' in function 'Release'", nullptr);
    if (self->IsMember() && self->GetRefCount() <= 1)
        tolua_error(L, "invalid call of 'Release': the object is a field of another object", nullptr);
    // Whatever the script held, it may hold nothing now: the object may live on as another owner's.
    self->SetScriptOwned(false);
    tolua_pushnumber(L, static_cast<lua_Number>(self->Release()));
    return 1;
}
