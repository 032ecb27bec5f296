#pragma once
// The argument type tests of the generated bindings, with a cache per call
// site. tolua++'s own tests look the class name of a value's metatable up in
// the registry and compare texts on every call, and a derived class costs a
// second lookup; yet for a class metatable (or a class table) the answer never
// changes while its Lua state lives. Each call site keeps the answers for the
// last few classes it was asked about, by the address of the class's table;
// anything else (a table that stands for an object, a foreign user data, nil,
// a missing argument) takes tolua++'s own test. Results and error records are
// the same either way, so overloads resolve and errors read exactly as before.
// Answers hold while the epoch they were kept in lasts: the opening and the
// closing of every state with the bindings start a new one, so an address of a
// closed state's class, made again by a later table, is never taken for it
// (while states live side by side, their tables' addresses differ).
#include <lua.hpp>
#include <tolua++.h>

// Cached answers of one call site. Zero-initialised: a static needs no guard.
struct ScriptTypeCache
{
    static constexpr int Size = 4;
    struct Entry
    {
        unsigned epoch = 0;
        const void* key = nullptr;  // the metatable or the class table asked about
        const char* type = nullptr;
        bool accepted = false;
    };
    Entry entries[Size];
    int next = 0;  // the entry replaced next
};

namespace ScriptTypeChecks
{
// Starts at 1, so that an empty entry matches nothing.
extern unsigned epoch;

inline const ScriptTypeCache::Entry* Find(const ScriptTypeCache& cache, const void* key, const char* type)
{
    for (const ScriptTypeCache::Entry& entry : cache.entries)
    {
        if (entry.key == key && entry.epoch == epoch && entry.type == type) return &entry;
    }
    return nullptr;
}

inline int Answer(const ScriptTypeCache::Entry& entry, int index, const char* type, tolua_Error* error)
{
    if (entry.accepted) return 1;
    error->index = index;
    error->array = 0;
    error->type = type;
    return 0;
}

// tolua++'s tests, keeping their answer when it holds for the state's life.
int IsUserTypeUncached(lua_State* L, int index, const char* type, int def, tolua_Error* error,
                       ScriptTypeCache& cache);
int IsUserTableUncached(lua_State* L, int index, const char* type, int def, tolua_Error* error,
                        ScriptTypeCache& cache);
}

// tolua_isusertype: the value at index is an object of type (or derived from it), or nil.
inline int ScriptIsUserType(lua_State* L, int index, const char* type, int def, tolua_Error* error,
                            ScriptTypeCache& cache)
{
    if (lua_type(L, index) == LUA_TUSERDATA && lua_getmetatable(L, index))
    {
        const void* metatable = lua_topointer(L, -1);
        lua_pop(L, 1);
        const ScriptTypeCache::Entry* entry = ScriptTypeChecks::Find(cache, metatable, type);
        if (entry != nullptr) return ScriptTypeChecks::Answer(*entry, index, type, error);
    }
    return ScriptTypeChecks::IsUserTypeUncached(L, index, type, def, error, cache);
}

// tolua_isusertable: the value at index is the class table of type (a static call's self).
// The address alone finds the answer: no other live value has a kept class
// table's address (light user data aside, whose pointers the engine takes from
// its own allocations; and a static function never reads its self).
inline int ScriptIsUserTable(lua_State* L, int index, const char* type, int def, tolua_Error* error,
                             ScriptTypeCache& cache)
{
    const void* address = lua_topointer(L, index);
    if (address != nullptr)
    {
        const ScriptTypeCache::Entry* entry = ScriptTypeChecks::Find(cache, address, type);
        if (entry != nullptr) return ScriptTypeChecks::Answer(*entry, index, type, error);
    }
    return ScriptTypeChecks::IsUserTableUncached(L, index, type, def, error, cache);
}

// tolua_isnoobj, without a call into the runtime: nothing at index.
inline int ScriptIsNoObject(lua_State* L, int index, tolua_Error* error)
{
    if (lua_gettop(L) < (index < 0 ? -index : index)) return 1;
    error->index = index;
    error->array = 0;
    error->type = "[no object]";
    return 0;
}

// tolua_tousertype: the object pointer in the user data at index, without a
// call into the runtime for a user data (tolua++ reads anything else: a
// table that stands for an object, nil, a missing argument).
inline void* ScriptToUserType(lua_State* L, int index, void* def)
{
    // tolua++ reads a light user data's pointer as a box too.
    void* box = lua_touserdata(L, index);
    return box != nullptr ? *static_cast<void**>(box) : tolua_tousertype(L, index, def);
}

// tolua_isnumber and tolua_tonumber, without a call into the runtime.
inline int ScriptIsNumber(lua_State* L, int index, int def, tolua_Error* error)
{
    if (def && lua_gettop(L) < (index < 0 ? -index : index)) return 1;
    if (lua_isnumber(L, index)) return 1;
    error->index = index;
    error->array = 0;
    error->type = "number";
    return 0;
}

inline lua_Number ScriptToNumber(lua_State* L, int index, lua_Number def)
{
    return lua_gettop(L) < (index < 0 ? -index : index) ? def : lua_tonumber(L, index);
}

// Called at the end of the generated opening of the bindings in a state:
// starts a new epoch of type answers, and another when the state closes, and
// gives the classes their cached method lookups (scripting/ScriptMethodCache.h).
void ScriptBindingsOpened(lua_State* state);
