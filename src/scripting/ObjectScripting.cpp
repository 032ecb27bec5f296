// The Lua side of Object: pushing objects, Lua ownership and the "objecttable" registry.
#include <lua.hpp>
#include <tolua++.h>

#include "bindings/EngineBindings.h"
#include "core/Debug.h"
#include "core/Object.h"
#include "scripting/Interpreter.h"

namespace {
const char* const RootTypeName = "Object";
// tolua++'s table of Lua-owned objects: pointer to the metatable it was registered under.
const char* const CollectorTableName = "tolua_gc";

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

int ScriptTakeOwnership(lua_State* L, int index)
{
    int result = tolua_register_gc(L, index);
    tolua_Error error;
    if (tolua_isusertype(L, index, RootTypeName, 0, &error))
    {
        Object* object = static_cast<Object*>(tolua_tousertype(L, index, nullptr));
        if (object != nullptr) object->SetLuaOwned(true);
    }
    return result;
}

void Object::Push(bool own)
{
    lua_State* L = Interpreter::GetState();
    std::string classname = GetClassName();
    tolua_pushusertype(L, this, BoundTypeName(L, classname));
    if (!own || luaowned) return;
    EnsureCollector(L, -1);
    ScriptTakeOwnership(L, lua_gettop(L));
}

void Object::ForgetLuaOwnership()
{
    luaowned = false;
    lua_State* L = Interpreter::GetState();
    lua_pushstring(L, CollectorTableName);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
    {
        lua_pushlightuserdata(L, this);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

void Object::SetObjectTableEntry(bool registered)
{
    if (inobjecttable == registered) return;
    int size = Interpreter::GetStackSize();
    Interpreter::GetGlobal("objecttable");
    if (!Interpreter::IsTable(-1))
    {
        // Left unregistered, so that its destruction does not fail again.
        Interpreter::SetStackSize(size);
        Debug::Error("Object table not found.");
    }
    inobjecttable = registered;
    Interpreter::PushObject(this);
    if (registered)
        Interpreter::PushObject(this);
    else
        Interpreter::PushNull();
    Interpreter::SetTable(-3);
    Interpreter::SetStackSize(size);
}
