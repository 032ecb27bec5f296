// The cost of the generated binding layer: a Lua loop calling a bound static
// engine function (Time:GetCurrent) against the same loop calling a plain
// native function that does the same work. The ratio of the two is the
// binding layer's overhead (argument checks and class-table call).
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <tolua++.h>

#include "bindings/EngineBindings.h"
#include "core/Time.h"

namespace {
const char* const BoundLoop = "local Time = Time for i = 1, 1000000 do Time:GetCurrent() end";
const char* const PlainLoop = "local Plain = Plain for i = 1, 1000000 do Plain:GetCurrent() end";

// What the bound wrapper does once its checks have passed.
int PlainGetCurrent(lua_State* L)
{
    lua_pushnumber(L, static_cast<lua_Number>(Time::GetCurrent()));
    return 1;
}

// A bare state with the libraries and the bindings: no debug hook, no game scripts.
lua_State* NewState()
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    tolua_open(L);
    tolua_engine_open(L);
    lua_newtable(L);
    lua_pushcfunction(L, PlainGetCurrent);
    lua_setfield(L, -2, "GetCurrent");
    lua_setglobal(L, "Plain");
    return L;
}

void RunLoop(benchmark::State& state, const char* loop)
{
    lua_State* L = NewState();
    luaL_loadstring(L, loop);
    for (auto _ : state)
    {
        lua_pushvalue(L, -1);
        if (lua_pcall(L, 0, 0, 0) != 0) state.SkipWithError(lua_tostring(L, -1));
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    lua_close(L);
}

void BoundStaticFunction(benchmark::State& state)
{
    RunLoop(state, BoundLoop);
}

void PlainNativeFunction(benchmark::State& state)
{
    RunLoop(state, PlainLoop);
}
}

BENCHMARK(BoundStaticFunction)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainNativeFunction)->Unit(benchmark::kMillisecond);
