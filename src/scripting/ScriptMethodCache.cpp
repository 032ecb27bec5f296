#include "scripting/ScriptMethodCache.h"

#include <lua.hpp>

namespace {
// tolua++'s metatable of the root classes' tables, which holds its event functions.
const char* const CommonClassName = "tolua_commonclass";
const char* const GettersKey = ".get";
const char* const IndexOperatorKey = ".geti";

// Upvalues of the engine's __index of one class.
constexpr int FoundUpvalue = 1;     // name: the class table that held it, or false for nothing found
constexpr int GettersUpvalue = 2;   // name: the getter table that held its field getter
constexpr int OriginalUpvalue = 3;  // tolua++'s __index

// Registry key of the list of every class's __index, whose remembered
// lookups are dropped together.
char ClassIndexesKey;

int CallOriginal(lua_State* L, int original)
{
    lua_settop(L, 2);
    lua_pushvalue(L, original);
    lua_insert(L, 1);
    lua_call(L, 2, 1);
    return 1;
}

// A class table gained a name: every class forgets its lookups.
void ForgetEverything(lua_State* L)
{
    lua_pushlightuserdata(L, &ClassIndexesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return;
    }
    const int count = static_cast<int>(lua_objlen(L, -1));
    for (int i = 1; i <= count; ++i)
    {
        lua_rawgeti(L, -1, i);
        lua_newtable(L);
        lua_setupvalue(L, -2, FoundUpvalue);
        lua_newtable(L);
        lua_setupvalue(L, -2, GettersUpvalue);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// Pushes what the remembered table holds under the name at index 2 and
// returns true, or returns false when nothing is remembered or the table no
// longer holds it (having pushed what it read on the way). Only texts are
// remembered: any other name finds nothing here.
bool FindRemembered(lua_State* L)
{
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(FoundUpvalue));
    const int found = lua_type(L, -1);
    if (found == LUA_TTABLE)
    {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        return lua_type(L, -1) != LUA_TNIL;
    }
    if (found == LUA_TBOOLEAN)
    {
        lua_pushnil(L);
        return true;
    }
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(GettersUpvalue));
    if (lua_type(L, -1) != LUA_TTABLE) return false;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (!lua_iscfunction(L, -1)) return false;
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return true;
}

// Remembers the table at holder under the name at 2 in the upvalue table given (false: nothing found).
void Remember(lua_State* L, int table, int holder)
{
    lua_pushvalue(L, 2);
    if (holder != 0)
        lua_pushvalue(L, holder);
    else
        lua_pushboolean(L, 0);
    lua_rawset(L, lua_upvalueindex(table));
}

// tolua++'s walk from the object's class to the root. Stack: object, name.
int Walk(lua_State* L, bool remember)
{
    const bool index = lua_isnumber(L, 2) != 0;
    // Numbers (and texts that read as numbers) go to index operators only.
    remember = remember && !index;
    lua_pushvalue(L, 1);
    while (lua_getmetatable(L, -1))
    {
        lua_remove(L, -2);  // object, name, class
        if (index)
        {
            lua_pushstring(L, IndexOperatorKey);
            lua_rawget(L, 3);
            if (lua_isfunction(L, -1))
            {
                lua_pushvalue(L, 1);
                lua_pushvalue(L, 2);
                lua_call(L, 2, 1);
                return 1;
            }
        }
        else
        {
            lua_pushvalue(L, 2);
            lua_rawget(L, 3);
            if (!lua_isnil(L, -1))
            {
                if (remember) Remember(L, FoundUpvalue, 3);
                return 1;
            }
            lua_pop(L, 1);
            lua_pushstring(L, GettersKey);
            lua_rawget(L, 3);
            if (lua_istable(L, -1))
            {
                lua_pushvalue(L, 2);
                lua_rawget(L, -2);  // object, name, class, getters, getter
                if (lua_iscfunction(L, -1))
                {
                    if (remember) Remember(L, GettersUpvalue, 4);
                    lua_pushvalue(L, 1);
                    lua_pushvalue(L, 2);
                    lua_call(L, 2, 1);
                    return 1;
                }
                // An array field: tolua++ builds its proxy (no bound class has one).
                if (lua_istable(L, -1)) return CallOriginal(L, lua_upvalueindex(OriginalUpvalue));
            }
        }
        lua_settop(L, 3);
    }
    if (remember) Remember(L, FoundUpvalue, 0);
    lua_pushnil(L);
    return 1;
}

// __index of a class metatable: what tolua++'s gives, found at once when it
// was found before. (Lua calls it with the object and the name; a script may
// pass more, which nothing here reads.)
int IndexEvent(lua_State* L)
{
    // The object's peer table first; the registry stands for none, and only a
    // user data has it (a class table's environment reads nil).
    // (What is pushed on the way stays: Lua takes the top value.)
    lua_getfenv(L, 1);
    if (!lua_rawequal(L, -1, LUA_REGISTRYINDEX))
    {
        // Class tables and anything else: tolua++'s own.
        if (lua_type(L, 1) != LUA_TUSERDATA) return CallOriginal(L, lua_upvalueindex(OriginalUpvalue));
        lua_pushvalue(L, 2);
        lua_gettable(L, -2);
        if (!lua_isnil(L, -1)) return 1;
    }
    if (FindRemembered(L)) return 1;
    lua_settop(L, 2);
    return Walk(L, lua_type(L, 2) == LUA_TSTRING);
}

// __newindex of a class metatable: tolua++'s, after every class has
// forgotten its lookups when a class table gains a name.
int NewIndexEvent(lua_State* L)
{
    lua_settop(L, 3);
    if (lua_istable(L, 1)) ForgetEverything(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 3, 0);
    return 0;
}

// Gives the class metatable on the stack top the engine's events; a new
// __index joins the list at index indexes.
void Replace(lua_State* L, bool index, int indexes)
{
    if (index)
    {
        lua_newtable(L);
        lua_newtable(L);
        lua_getfield(L, -3, "__index");
        lua_pushcclosure(L, IndexEvent, 3);
        lua_pushvalue(L, -1);
        lua_rawseti(L, indexes, static_cast<int>(lua_objlen(L, indexes)) + 1);
        lua_setfield(L, -2, "__index");
    }
    lua_getfield(L, -1, "__newindex");
    lua_pushcclosure(L, NewIndexEvent, 1);
    lua_setfield(L, -2, "__newindex");
}
}

void ScriptMethodCache::Install(lua_State* L)
{
    if (!lua_checkstack(L, 10)) return;
    const int size = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, CommonClassName);
    if (!lua_istable(L, -1))
    {
        lua_settop(L, size);
        return;
    }
    const int common = lua_gettop(L);
    lua_getfield(L, common, "__index");
    lua_CFunction toluaindex = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    lua_newtable(L);
    const int indexes = lua_gettop(L);
    lua_pushlightuserdata(L, &ClassIndexesKey);
    lua_pushvalue(L, indexes);
    lua_rawset(L, LUA_REGISTRYINDEX);
    // Every class metatable (its own and its const form) has tolua++'s __index.
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0)
    {
        if (lua_istable(L, -1) && !lua_rawequal(L, -1, common))
        {
            lua_getfield(L, -1, "__index");
            bool isclass = toluaindex != nullptr && lua_tocfunction(L, -1) == toluaindex;
            lua_pop(L, 1);
            if (isclass) Replace(L, true, indexes);
        }
        lua_pop(L, 1);
    }
    // The root classes' tables take their __newindex from here.
    lua_pushvalue(L, common);
    Replace(L, false, indexes);
    lua_settop(L, size);
}
