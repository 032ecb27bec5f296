#include "scripting/ScriptTypeCheck.h"

#include "scripting/ScriptMethodCache.h"

unsigned ScriptTypeChecks::epoch = 1;

namespace {
// Registry key of a user data whose collector runs when the state closes.
char ClosingWatchKey;

int StateClosing(lua_State*)
{
    ++ScriptTypeChecks::epoch;
    return 0;
}

// True when the registry names the table on the stack top (a class metatable
// or class table, which the state keeps for its whole life); pops it.
bool PopClassTable(lua_State* L)
{
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool named = lua_type(L, -1) == LUA_TSTRING;
    lua_pop(L, 1);
    return named;
}

void Keep(ScriptTypeCache& cache, const void* key, const char* type, bool accepted)
{
    ScriptTypeCache::Entry& entry = cache.entries[cache.next];
    cache.next = (cache.next + 1) % ScriptTypeCache::Size;
    entry.epoch = ScriptTypeChecks::epoch;
    entry.key = key;
    entry.type = type;
    entry.accepted = accepted;
}
}

int ScriptTypeChecks::IsUserTypeUncached(lua_State* L, int index, const char* type, int def, tolua_Error* error,
                                         ScriptTypeCache& cache)
{
    // tolua++'s test may leave values behind (for a foreign user data): index counts from the bottom below.
    const int at = index < 0 ? lua_gettop(L) + index + 1 : index;
    const int result = tolua_isusertype(L, index, type, def, error);
    index = at;
    // Only a user data's class decides: a table that stands for an object may change what it stands for.
    if (lua_type(L, index) == LUA_TUSERDATA && lua_checkstack(L, 2) && lua_getmetatable(L, index))
    {
        const void* metatable = lua_topointer(L, -1);
        if (PopClassTable(L)) Keep(cache, metatable, type, result != 0);
    }
    return result;
}

int ScriptTypeChecks::IsUserTableUncached(lua_State* L, int index, const char* type, int def, tolua_Error* error,
                                          ScriptTypeCache& cache)
{
    const int at = index < 0 ? lua_gettop(L) + index + 1 : index;
    const int result = tolua_isusertable(L, index, type, def, error);
    index = at;
    if (lua_type(L, index) == LUA_TTABLE && lua_checkstack(L, 2))
    {
        lua_pushvalue(L, index);
        if (PopClassTable(L)) Keep(cache, lua_topointer(L, index), type, result != 0);
    }
    return result;
}

void ScriptBindingsOpened(lua_State* L)
{
    ++ScriptTypeChecks::epoch;
    // Closing a state collects every user data: this one's collector ends the epoch.
    lua_pushlightuserdata(L, &ClosingWatchKey);
    lua_newuserdata(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, StateClosing);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    ScriptMethodCache::Install(L);
}
