#pragma once
// The hand-written wrapper of Steamworks:GetUserID, included only by the
// generated bindings. The id is handed to Lua as a new 8-byte value of the
// type "uint64_t", which has no class table of its own, so tolua++ never
// registers the collector it generates for the type, and Lua would collect
// the value with free() though it was made with new. This wrapper registers
// that collector (which deletes) before it hands out a value.
#include <cstdint>

#include <lua.hpp>
#include <tolua++.h>

#include "steam/Steamworks.h"

// Generated further down by tolua++ for the type "uint64_t".
static int tolua_collect_uint64_t(lua_State* tolua_S);

namespace {
const char* const SteamIdType = "uint64_t";

// Makes the generated collector the id type's, once per Lua state.
void EnsureSteamIdCollector(lua_State* L)
{
    luaL_getmetatable(L, SteamIdType);
    if (lua_istable(L, -1))
    {
        lua_pushliteral(L, ".collector");
        lua_rawget(L, -2);
        bool registered = lua_tocfunction(L, -1) == tolua_collect_uint64_t;
        lua_pop(L, 1);
        if (!registered)
        {
            lua_pushliteral(L, ".collector");
            lua_pushcfunction(L, tolua_collect_uint64_t);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
}
}

static int tolua_engine_Steamworks_GetUserID00(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertable(L, 1, "Steamworks", 0, &error) || !tolua_isnoobj(L, 2, &error))
        tolua_error(L, "#ferror in function 'GetUserID'.", &error);
    uint64_t id = Steamworks::GetUserID();
    EnsureSteamIdCollector(L);
    tolua_pushusertype(L, new uint64_t(id), SteamIdType);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}
