// The Lua side of Object: pushing objects, Lua ownership and the "objecttable" registry.
#include "scripting/ObjectScripting.h"

#include <lua.hpp>
#include <tolua++.h>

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

// Registry keys under which the state keeps tolua++'s tables that every
// destruction of an object with a Lua side reads, once found by name (string
// lookups cost more than the work itself).
char ObjectHandlesKey;     // the root class's handle table, which every object class shares
char CollectorTableKey;    // tolua++'s table of Lua-owned objects

// Registry key of the table that tells, by metatable and then by the address
// of an accessor's type name (one literal per class), whether a field's self
// may be read as that type: every field access asks.
char FieldSelfTypesKey;

// Registry key of the weak table of handles narrowed while their object was
// destroyed (NarrowScriptHandle), to the metatable of their own class, which
// they get back once the object is gone: a dead handle then raises the usual
// invalid 'self' error for every function of its class.
char NarrowedHandlesKey;

const char* const NotOwnedText = "invalid call of '.collector': Lua does not own the object";

// The type name an object is pushed under: its own class when that is bound,
// else the root class (pushing an unbound type would push nothing at all).
const char* BoundTypeName(lua_State* L, const std::string& classname)
{
    luaL_getmetatable(L, classname.c_str());
    bool bound = lua_istable(L, -1);
    lua_pop(L, 1);
    return bound ? classname.c_str() : RootTypeName;
}

// Gives the class of the object at index the engine's collector, when it has
// none: tolua++'s default collection would free() memory that new allocated,
// without running the destructor.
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
        lua_pushcfunction(L, ScriptCollector);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

// Pushes tolua++'s table called name, kept in the class table of type (null:
// in the registry); found once by name, then through the registry entry under
// key. Nil while there is none.
void PushToluaTable(lua_State* L, char* key, const char* type, const char* name)
{
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    if (type != nullptr)
        luaL_getmetatable(L, type);
    else
        lua_pushvalue(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) return;
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) return;
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// The handle at index, narrowed while its object was destroyed, gets back the
// metatable of its own class.
void RestoreNarrowedClass(lua_State* L, int handle)
{
    if (!lua_checkstack(L, 6)) return;
    LuaRegistry::PushWeakKeyedTable(L, &NarrowedHandlesKey);
    lua_pushvalue(L, handle);
    lua_rawget(L, -2);
    if (lua_istable(L, -1))
    {
        lua_setmetatable(L, handle);
        lua_pushvalue(L, handle);
        lua_pushnil(L);
        lua_rawset(L, -3);
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 2);
}

// Removes key from the table at index (of tolua++'s tables), when it is one.
void ClearEntry(lua_State* L, int table, void* key)
{
    if (!lua_istable(L, table)) return;
    lua_pushlightuserdata(L, key);
    lua_pushnil(L);
    lua_rawset(L, table);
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

void ScriptPushCreated(lua_State* L, void* value, const char* type)
{
    int size = lua_gettop(L);
    ScriptPushUserType(L, value, type);
    if (value == nullptr || lua_gettop(L) == size || !ScriptHoldsObject(L, -1)) return;
    static_cast<Object*>(value)->SetScriptOwned(true);
}

void ScriptPushMember(lua_State* L, Object* member, const char* type)
{
    member->MarkMember();
    ScriptPushUserType(L, member, type);
}

int ScriptCollector(lua_State* L)
{
    // Only a script object holds an engine object: a light or foreign user data is not read.
    if (!ScriptHoldsObject(L, 1)) return luaL_error(L, "%s", NotOwnedText);
    Object* object = static_cast<Object*>(tolua_tousertype(L, 1, nullptr));
    // An emptied handle: the object went before its handle.
    if (object == nullptr) return 0;
    if (!object->IsLuaOwned()) return luaL_error(L, "%s", NotOwnedText);
    // Taken out of the collector's table at once, so that a script calling the
    // collector leaves nothing for Lua's own collection to release again.
    object->SetLuaOwned(false);
    ObjectScripting::ForgetLuaOwnership(object);
    object->Release();
    return 0;
}

void ScriptRegisterClass(lua_State* L, const char* luaname, const char* name, const char* base,
                         int (*collector)(lua_State*))
{
    tolua_cclass(L, luaname, name, base, collector != nullptr ? ScriptCollector : nullptr);
}

int ScriptIsValueNil(lua_State* L, int index, tolua_Error* error)
{
    if (tolua_isvaluenil(L, index, error)) return 1;
    if (lua_gettop(L) < (index < 0 ? -index : index)) return 0;
    bool emptied = false;
    switch (lua_type(L, index))
    {
    case LUA_TUSERDATA:
        // A user data as tolua++ makes them holds one pointer; null only in an emptied handle.
        emptied = lua_objlen(L, index) >= sizeof(void*) && *static_cast<void**>(lua_touserdata(L, index)) == nullptr;
        break;
    case LUA_TTABLE:
    {
        // A table that stands for an object (tolua.inherit) stands for an emptied handle too.
        tolua_Error ignored;
        emptied = tolua_isusertype(L, index, RootTypeName, 0, &ignored) &&
                  tolua_tousertype(L, index, nullptr) == nullptr;
        break;
    }
    default: break;
    }
    if (!emptied) return 0;
    error->index = index;
    error->array = 0;
    error->type = "value";
    return 1;
}

void* ScriptFieldSelf(lua_State* L, const char* type)
{
    tolua_Error error;
    // A table that stands for an object (tolua.inherit) takes the runtime's own, slower test.
    if (lua_type(L, 1) != LUA_TUSERDATA || !lua_checkstack(L, 6) || !lua_getmetatable(L, 1))
        return tolua_isusertype(L, 1, type, 0, &error) ? tolua_tousertype(L, 1, nullptr) : nullptr;
    int size = lua_gettop(L);  // the metatable on top
    LuaRegistry::PushWeakKeyedTable(L, &FieldSelfTypesKey);
    lua_pushvalue(L, size);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, size);
        lua_pushvalue(L, -2);
        lua_rawset(L, size + 1);
    }
    lua_pushlightuserdata(L, const_cast<char*>(type));
    lua_rawget(L, -2);
    bool accepted = lua_toboolean(L, -1) != 0;
    if (lua_isnil(L, -1))
    {
        accepted = tolua_isusertype(L, 1, type, 0, &error) != 0;
        lua_settop(L, size + 2);
        lua_pushlightuserdata(L, const_cast<char*>(type));
        lua_pushboolean(L, accepted ? 1 : 0);
        lua_rawset(L, -3);
    }
    lua_settop(L, size - 1);
    return accepted ? tolua_tousertype(L, 1, nullptr) : nullptr;
}

int ScriptTakeOwnership(lua_State* L, int index)
{
    int result = tolua_register_gc(L, index);
    if (ScriptHoldsObject(L, index))
    {
        Object* object = static_cast<Object*>(tolua_tousertype(L, index, nullptr));
        if (object != nullptr)
        {
            object->SetLuaOwned(true);
            // The reference Lua's collector now holds is no longer the script's.
            object->SetScriptOwned(false);
        }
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
    if (!Interpreter::HasState()) return;
    lua_State* L = Interpreter::GetState();
    if (!lua_checkstack(L, 5)) return;
    PushToluaTable(L, &CollectorTableKey, nullptr, CollectorTableName);
    ClearEntry(L, lua_gettop(L), object);
    lua_pop(L, 1);
}

void ObjectScripting::EmptyScriptHandles(Object* object)
{
    // No state: the handles went with the last one (a new state is being made).
    if (!Interpreter::HasState()) return;
    lua_State* L = Interpreter::GetState();
    if (!lua_checkstack(L, 6)) return;
    int size = lua_gettop(L);
    // Every object class shares the root class's handle table (an object is
    // marked only when pushed under a class of the root's family).
    PushToluaTable(L, &ObjectHandlesKey, RootTypeName, HandleTableName);
    int table = size + 1;
    if (lua_istable(L, table))
    {
        lua_pushlightuserdata(L, object);
        lua_rawget(L, table);
        // The handle Lua's collector is finalising has left the table already.
        if (lua_type(L, -1) == LUA_TUSERDATA)
        {
            *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
            RestoreNarrowedClass(L, lua_gettop(L));
        }
        lua_pop(L, 1);
        ClearEntry(L, table, object);
    }
    lua_settop(L, size);
}

void ObjectScripting::NarrowScriptHandle(Object* object, const char* classname)
{
    if (!Interpreter::HasState()) return;
    lua_State* L = Interpreter::GetState();
    if (!lua_checkstack(L, 8)) return;
    int size = lua_gettop(L);
    PushToluaTable(L, &ObjectHandlesKey, RootTypeName, HandleTableName);
    if (lua_istable(L, size + 1))
    {
        lua_pushlightuserdata(L, object);
        lua_rawget(L, size + 1);
        int handle = size + 2;
        tolua_Error error;
        // tolua++'s type test pushes while it looks: absolute indices only.
        bool derived = lua_type(L, handle) == LUA_TUSERDATA && tolua_isusertype(L, handle, classname, 0, &error);
        lua_settop(L, handle);
        luaL_getmetatable(L, classname);
        if (derived && lua_istable(L, -1))
        {
            LuaRegistry::PushWeakKeyedTable(L, &NarrowedHandlesKey);
            lua_pushvalue(L, handle);
            lua_getmetatable(L, handle);
            lua_rawset(L, -3);
            lua_pop(L, 1);
            lua_setmetatable(L, handle);
        }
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
