// The cost of the generated binding layer: a Lua loop calling a bound static
// engine function (Time:GetCurrent) against the same loop calling a plain
// native function that does the same work. The ratio of the two is the
// binding layer's overhead (argument checks and class-table call).
//
// A method call on an engine object whose method sits in a base class
// (ev:GetRefCount() on an Event, the method in Object: the class lookup walks
// a level and the type check accepts a derived class) against a bare user
// data holding the same object, with an __index table of one unchecked
// native method.
//
// The cost of a fresh state with the whole script API (Interpreter::Reset:
// the libraries, the registration of every class, the host's tables and its
// error script), and of the registration alone into a bare state, against a
// bare state with the Lua libraries and the tolua++ runtime only.
//
// And the cost of a value type's life in a script: a loop making Vec3 values
// that Lua owns and drops (made, read, collected and deleted through the
// engine's ownership rules) against the same loop making plain native
// user data holding three floats with a collector of their own.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <tolua++.h>

#include "bindings/EngineBindings.h"
#include "core/Event.h"
#include "core/Ref.h"
#include "core/System.h"
#include "core/Time.h"
#include "scripting/Interpreter.h"
#include "support/TestSupport.h"

namespace {
const char* const BoundLoop = "local Time = Time for i = 1, 1000000 do Time:GetCurrent() end";
const char* const PlainLoop = "local Plain = Plain for i = 1, 1000000 do Plain:GetCurrent() end";
const char* const MethodLoop = "local e = Event(3) for i = 1, 1000000 do e:GetRefCount() end";
const char* const PlainMethodLoop = "local e = PlainObject() for i = 1, 1000000 do e:GetRefCount() end";
const int ValuesPerLoop = 100000;
const char* const ValueLoop = "local Vec3 = Vec3 for i = 1, 100000 do local v = Vec3(i, 2, 3) local x = v.x end";
const char* const PlainValueLoop =
    "local PlainVec3 = PlainVec3 for i = 1, 100000 do local v = PlainVec3(i, 2, 3) local x = v.x end";

struct PlainVec3
{
    float x, y, z;
};
const char* const PlainVec3Type = "PlainVec3";

// PlainVec3(x, y, z): a heap value in a user data, deleted by its collector.
int NewPlainVec3(lua_State* L)
{
    auto** box = static_cast<PlainVec3**>(lua_newuserdata(L, sizeof(PlainVec3*)));
    *box = new PlainVec3{static_cast<float>(lua_tonumber(L, 1)), static_cast<float>(lua_tonumber(L, 2)),
                         static_cast<float>(lua_tonumber(L, 3))};
    luaL_getmetatable(L, PlainVec3Type);
    lua_setmetatable(L, -2);
    return 1;
}

int CollectPlainVec3(lua_State* L)
{
    delete *static_cast<PlainVec3**>(lua_touserdata(L, 1));
    return 0;
}

// v.x (the only field the loop reads).
int IndexPlainVec3(lua_State* L)
{
    lua_pushnumber(L, (*static_cast<PlainVec3**>(lua_touserdata(L, 1)))->x);
    return 1;
}

// What the bound wrapper does once its checks have passed.
int PlainGetCurrent(lua_State* L)
{
    lua_pushnumber(L, static_cast<lua_Number>(Time::GetCurrent()));
    return 1;
}

const char* const PlainObjectType = "PlainObject";

// e:GetRefCount() on a PlainObject: no check of self.
int PlainGetRefCount(lua_State* L)
{
    lua_pushnumber(L, (*static_cast<Object**>(lua_touserdata(L, 1)))->GetRefCount());
    return 1;
}

// PlainObject(): a user data holding the engine object of the run.
int NewPlainObject(lua_State* L)
{
    static Ref<Event> object = Ref<Event>::Adopt(new Event(3));
    *static_cast<Object**>(lua_newuserdata(L, sizeof(Object*))) = object.Get();
    luaL_getmetatable(L, PlainObjectType);
    lua_setmetatable(L, -2);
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
    luaL_newmetatable(L, PlainObjectType);
    lua_newtable(L);
    lua_pushcfunction(L, PlainGetRefCount);
    lua_setfield(L, -2, "GetRefCount");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    lua_register(L, PlainObjectType, NewPlainObject);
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

void BoundMethodOfBaseClass(benchmark::State& state)
{
    RunLoop(state, MethodLoop);
}

void PlainUserDataMethod(benchmark::State& state)
{
    RunLoop(state, PlainMethodLoop);
}

// The engine's own state (its error script in a working folder of its own),
// whose object hooks run when Lua collects a value.
void RunValueLoop(benchmark::State& state, const char* loop)
{
    TempDir folder;
    WriteErrorScript(folder);
    ScopedWorkingFolder working(folder.Path());
    System::SetPrintEnabled(false);
    Interpreter::Reset();
    System::SetPrintEnabled(true);
    lua_State* L = Interpreter::GetState();
    luaL_newmetatable(L, PlainVec3Type);
    lua_pushcfunction(L, CollectPlainVec3);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, IndexPlainVec3);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    lua_register(L, PlainVec3Type, NewPlainVec3);
    luaL_loadstring(L, loop);
    for (auto _ : state)
    {
        lua_pushvalue(L, -1);
        if (lua_pcall(L, 0, 0, 0) != 0) state.SkipWithError(lua_tostring(L, -1));
    }
    lua_pop(L, 1);
    lua_gc(L, LUA_GCCOLLECT, 0);
    state.SetItemsProcessed(state.iterations() * ValuesPerLoop);
}

void FreshStateWithTheWholeApi(benchmark::State& state)
{
    TempDir folder;
    WriteErrorScript(folder);
    ScopedWorkingFolder working(folder.Path());
    System::SetPrintEnabled(false);
    for (auto _ : state) Interpreter::Reset();
    System::SetPrintEnabled(true);
}

// luaL_newstate, the libraries and tolua_open; with the registration when registered.
void RunBareState(benchmark::State& state, bool registered)
{
    for (auto _ : state)
    {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        tolua_open(L);
        if (registered) tolua_engine_open(L);
        lua_close(L);
    }
}

void BareStateWithTheRegistration(benchmark::State& state)
{
    RunBareState(state, true);
}

void BareStateWithTheLibraries(benchmark::State& state)
{
    RunBareState(state, false);
}

void ScriptValueType(benchmark::State& state)
{
    RunValueLoop(state, ValueLoop);
}

void PlainScriptValue(benchmark::State& state)
{
    RunValueLoop(state, PlainValueLoop);
}
}

BENCHMARK(BoundStaticFunction)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainNativeFunction)->Unit(benchmark::kMillisecond);
BENCHMARK(BoundMethodOfBaseClass)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainUserDataMethod)->Unit(benchmark::kMillisecond);
BENCHMARK(FreshStateWithTheWholeApi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareStateWithTheRegistration)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareStateWithTheLibraries)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScriptValueType)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainScriptValue)->Unit(benchmark::kMillisecond);
