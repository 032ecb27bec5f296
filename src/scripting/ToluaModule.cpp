#include "scripting/ToluaModule.h"

#include <string>

#include <lua.hpp>
#include <tolua++.h>

#include "core/Object.h"
#include "scripting/ObjectScripting.h"

namespace {
const char* const ModuleName = "tolua";
// The key under which a table that stands for an object keeps it (tolua++'s).
const char* const InstanceKey = ".c_instance";

// The engine object at index, or a Lua error naming the function: anything
// else (a number, a light or foreign user data, a deleted object) has no
// engine object behind it to cast, own or stand for.
Object* ObjectArgument(lua_State* L, int index, const char* function)
{
    if (!ScriptHoldsObject(L, index))
        luaL_error(L, "error in function 'tolua.%s'. argument #%d is '%s'; an engine object expected.", function,
                   index, tolua_typename(L, index));
    Object* object = static_cast<Object*>(tolua_tousertype(L, index, nullptr));
    if (object == nullptr)
        luaL_error(L, "error in function 'tolua.%s'. argument #%d is a deleted object.", function, index);
    return object;
}

// Pushes the object as what it really is when its class is bound (its handle
// takes that class), else as the value at index stands: either way a class the
// object belongs to. (Apart from Cast, whose errors must find no C++ object
// alive: Lua's errors jump past destructors.)
void PushAsItsOwnClass(lua_State* L, Object* object, int index)
{
    std::string real = object->GetClassName();
    luaL_getmetatable(L, real.c_str());
    bool bound = lua_istable(L, -1);
    lua_pop(L, 1);
    if (bound)
        ScriptPushUserType(L, object, real.c_str());
    else
        lua_pushvalue(L, index);
}

int Cast(lua_State* L)
{
    if (lua_isnil(L, 1))
    {
        lua_pushnil(L);
        return 1;
    }
    // A deleted object casts to nothing, as nil does.
    if (ScriptHoldsObject(L, 1) && tolua_tousertype(L, 1, nullptr) == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    Object* object = ObjectArgument(L, 1, "cast");
    const char* type = luaL_checkstring(L, 2);
    luaL_getmetatable(L, type);
    bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!known) return luaL_error(L, "error in function 'tolua.cast'. '%s' is not a class.", type);
    PushAsItsOwnClass(L, object, 1);
    // tolua++'s tests push while they look: absolute indices only.
    int own = lua_gettop(L);
    tolua_Error error;
    if (!tolua_isusertype(L, own, type, 0, &error))
        return luaL_error(L, "error in function 'tolua.cast'. the object is '%s', not '%s'.", tolua_typename(L, own),
                          type);
    ScriptPushUserType(L, object, type);
    return 1;
}

int TakeOwnership(lua_State* L)
{
    Object* object = ObjectArgument(L, 1, "takeownership");
    // Lua's collector would release an object that lives inside another to nothing.
    if (object->IsMember())
        return luaL_error(L, "error in function 'tolua.takeownership'. the object is a field of another object.");
    bool taken = !object->IsLuaOwned();
    // The collector releases the reference it takes over: one the script does
    // not hold would be its owner's (a model's surface), freed under it.
    if (taken && !object->IsScriptOwned())
        return luaL_error(L, "error in function 'tolua.takeownership'. the script does not own the object.");
    // Object::Push hands an object to the collector once, with a collector for its class.
    object->Push(true);
    lua_pushboolean(L, taken ? 1 : 0);
    return 1;
}

int ReleaseOwnership(lua_State* L)
{
    Object* object = ObjectArgument(L, 1, "releaseownership");
    bool owned = object->IsLuaOwned();
    if (owned)
    {
        object->SetLuaOwned(false);
        ObjectScripting::ForgetLuaOwnership(object);
        // The reference the collector held goes back to the script.
        object->SetScriptOwned(true);
    }
    lua_pushboolean(L, owned ? 1 : 0);
    return 1;
}

int Inherit(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    ObjectArgument(L, 2, "inherit");
    lua_pushstring(L, InstanceKey);
    lua_pushvalue(L, 2);
    lua_rawset(L, 1);
    return 0;
}

int SetPeer(lua_State* L)
{
    ObjectArgument(L, 1, "setpeer");
    if (lua_isnoneornil(L, 2))
    {
        // No peer: the runtime's own mark for that is the registry.
        lua_settop(L, 1);
        lua_pushvalue(L, LUA_REGISTRYINDEX);
    }
    else
    {
        luaL_checktype(L, 2, LUA_TTABLE);
        lua_settop(L, 2);
    }
    lua_setfenv(L, 1);
    return 0;
}
}

void ToluaModule::Guard(lua_State* L)
{
    lua_getglobal(L, ModuleName);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return;
    }
    const luaL_Reg functions[] = {
        {"cast", Cast},       {"takeownership", TakeOwnership}, {"releaseownership", ReleaseOwnership},
        {"inherit", Inherit}, {"setpeer", SetPeer},
    };
    for (const luaL_Reg& function : functions)
    {
        lua_pushcfunction(L, function.func);
        lua_setfield(L, -2, function.name);
    }
    lua_pop(L, 1);
}
