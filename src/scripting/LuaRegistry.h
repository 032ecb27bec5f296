#pragma once
// Lua-side tables the engine keeps in the registry. Only code that already
// speaks the Lua C API (the scripting host and hand-written bindings) includes this.
#include <lua.hpp>

namespace LuaRegistry
{
// Pushes the registry table stored under key (the address of a static of the
// caller), making it on first use with weak keys: an entry goes when Lua
// collects its key.
void PushWeakKeyedTable(lua_State* L, void* key);
}
