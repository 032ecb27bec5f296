// The Lua side of Object: pushing objects, Lua ownership and the "objecttable" registry.
#include "scripting/ObjectScripting.h"

#include <lua.hpp>
#include <tolua++.h>

#include "scripting/ObjectScripting.h"
#include "core/Object.h"
#include "scripting/Interpreter.h"
#include "scripting/LuaRegistry.h"
#include "scripting/ScriptNames.h"
#include "scripting/ScriptStackGuard.h"

namespace {
const char* const RootTypeName = "Object";
// tolua++'s table of Lua-owned objects: pointer to the metatable it was registered under.
const char* const CollectorTableName = "tolua_gc";
// tolua++'s weak table of script handles by address, in a class table and in the registry.
const char* const HandleTableName = "tolua_ubox";

// Registry key of the table that tells, by metatable, whether user data hold engine objects.
char ObjectTypesKey;


// Lua collected an engine object it owned whose class has no collector of its
// own: it gives up the reference it held. tolua++'s default collection would
// free() memory that new allocated, without running the destructor.
int ReleaseCollector(lua_State* L)
{
    Object* object = static_cast<Object*>(tolua_tousertype(L, 1, nullptr));
    if (object != nullptr)
    {
        object->SetLuaOwned(false);
        object->Release();
    }
    return 0;
}

// The type name an object is pushed under: its own class when that is bound,
// else the root class (pushing an unbound type would push nothing at all).
const char* BoundTypeName(lua_State* L, const std::string& classname)
{
    luaL_getmetatable(L, classname.c_str());
    bool bound = lua_istable(L, -1);
    lua_pop(L, 1);
    return bound ? classname.c_str() : RootTypeName;
}

// Gives the class of the object at index a collector that releases, when it has none.
void EnsureCollector(lua_State* L, int index)
{
    if (!lua_getmetatable(L, index)) return;
    lua_pushliteral(L, ".collector");
    lua_rawget(L, -2);
    bool hascollector = lua_isfunction(L, -1);
    lua_pop(L, 1);
    if (!hascollector)
    {
        lua_pushliteral(L, ".collector");
        lua_pushcfunction(L, ReleaseCollector);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}
}

bool ScriptHoldsObject(lua_State* L, int index)
{
    int size = lua_gettop(L);
    if (index < 0) index = size + 1 + index;
    if (index <= 0 || index > size || lua_type(L, index) != LUA_TUSERDATA || !lua_checkstack(L, 8)) return false;
    if (!lua_getmetatable(L, index)) return false;
    // The answer is the same for every user data of a metatable, and every push asks: it is kept.
    LuaRegistry::PushWeakKeyedTable(L, &ObjectTypesKey);
    lua_pushvalue(L, -2);
    lua_rawget(L, -2);
    bool holds = lua_toboolean(L, -1) != 0;
    if (lua_isnil(L, -1))
    {
        // tolua++'s type test pushes while it looks, and for a user data of
        // another library (an io file) it leaves two values behind.
        tolua_Error error;
        holds = tolua_isusertype(L, index, RootTypeName, 0, &error) != 0;
        lua_settop(L, size + 2);
        lua_pushvalue(L, -2);
        lua_pushboolean(L, holds ? 1 : 0);
        lua_rawset(L, -3);
    }
    lua_settop(L, size);
    return holds;
}

void ScriptPushUserType(lua_State* L, void* value, const char* type)
{
    int size = lua_gettop(L);
    tolua_pushusertype(L, value, type);
    // An unregistered type pushes nothing at all.
    if (value == nullptr || lua_gettop(L) == size || !ScriptHoldsObject(L, -1)) return;
    Object* object = static_cast<Object*>(value);
    object->MarkScriptHandle();
    // A push under a more derived class moves the handle to that class's table,
    // whose collector Lua then calls for an object it owns.
    if (object->IsLuaOwned()) EnsureCollector(L, -1);
}

int ScriptTakeOwnership(lua_State* L, int index)
{
    int result = tolua_register_gc(L, index);
    if (ScriptHoldsObject(L, index))
    {
        Object* object = static_cast<Object*>(tolua_tousertype(L, index, nullptr));
        if (object != nullptr) object->SetLuaOwned(true);
    }
    return result;
}

void ObjectScripting::Push(Object* object, bool own)
{
    lua_State* L = Interpreter::GetState();
    std::string classname = object->GetClassName();
    tolua_pushusertype(L, object, BoundTypeName(L, classname));
    if (!own) return;
    EnsureCollector(L, -1);
    ScriptTakeOwnership(L, lua_gettop(L));
}

void ObjectScripting::ForgetLuaOwnership(Object* object)
{
    lua_State* L = Interpreter::GetState();
    lua_pushstring(L, CollectorTableName);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
    {
        lua_pushlightuserdata(L, object);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

void ObjectScripting::ForgetScriptHandle(Object* object)
{
    // No state: the handles went with the last one (a new state is being made).
    if (!Interpreter::HasState()) return;
    lua_State* L = Interpreter::GetState();
    if (!lua_checkstack(L, 5)) return;
    int size = lua_gettop(L);
    // Engine classes share the root class's handle table; a type registered
    // without a class of its own uses tolua++'s common one.
    luaL_getmetatable(L, RootTypeName);
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, HandleTableName);
        lua_rawget(L, -2);
    }
    else
    {
        lua_pushnil(L);
    }
    lua_pushstring(L, HandleTableName);
    lua_rawget(L, LUA_REGISTRYINDEX);
    for (int table : {size + 2, size + 3})
    {
        if (!lua_istable(L, table)) continue;
        lua_pushlightuserdata(L, object);
        lua_pushnil(L);
        lua_rawset(L, table);
    }
    lua_settop(L, size);
}

bool ObjectScripting::SetObjectTableEntry(Object* object, bool registered)
{
    ScriptStackGuard stack;
    Interpreter::GetGlobal(ScriptNames::ObjectTable);
    if (!Interpreter::IsTable(-1)) return false;
    Interpreter::PushObject(object);
    if (registered)
        Interpreter::PushObject(object);
    else
        Interpreter::PushNull();
    Interpreter::SetTable(-3);
    return true;
}
