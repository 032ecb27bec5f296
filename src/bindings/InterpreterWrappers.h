#pragma once
// Hand-written wrapper of Interpreter:PushObject, included only by the
// generated bindings. With owned true the generated wrapper would hand any
// object to Lua's collector, which releases it when the script drops it: an
// object the script reached through its owner (a model's surface) would be
// freed under that owner. Ownership moves only for an object the script holds
// a reference of its own to (Object::SetScriptOwned); any other object is
// pushed as it is, as a field of another object is. The rest is the generated
// shape, with the stack check of every pushing Interpreter function.
#include <lua.hpp>
#include <tolua++.h>

#include "core/Object.h"
#include "scripting/Interpreter.h"
#include "scripting/ScriptStackRoom.h"

static int tolua_engine_Interpreter_PushObject00(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertable(L, 1, "Interpreter", 0, &error) || !tolua_isusertype(L, 2, "Object", 0, &error) ||
        !tolua_isboolean(L, 3, 1, &error) || !tolua_isnoobj(L, 4, &error))
        tolua_error(L, "#ferror in function 'PushObject'.", &error);
    ScriptEnsureStackRoom(L, "PushObject");
    Object* object = static_cast<Object*>(tolua_tousertype(L, 2, nullptr));
    bool owned = tolua_toboolean(L, 3, 0) != 0;
    Interpreter::PushObject(object, owned && object != nullptr && object->IsScriptOwned());
    return 0;
}
