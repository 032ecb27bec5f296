// The cost of the script debugger's hook, which Lua calls for every call,
// return and line event for the life of the state: the same Lua loop (a call,
// a return and a few lines per round) run without any hook, with a hook that
// does nothing (Lua's own share), with the debugger's hook and no debugger,
// and with a connected debugger (the tests' stand-in, on a thread of its own),
// with and without breakpoints on the loop's lines in another file.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "scripting/Debugger.h"
#include "scripting/Interpreter.h"
#include "support/TestDebugger.h"
#include "support/TestSupport.h"

namespace {
constexpr int Rounds = 1000000;
const char* const Loop =
    "local function add(a, b)\n"
    "  return a + b\n"
    "end\n"
    "local sum = 0\n"
    "for i = 1, 1000000 do\n"
    "  sum = add(sum, i)\n"
    "end\n";

// The working folder for the whole run, with the error script the Lua state needs.
class ScriptFolder
{
public:
    ScriptFolder() { WriteErrorScript(folder); }

private:
    TempDir folder;
    ScopedWorkingFolder working{folder.Path()};
};

void PrepareFolder()
{
    static ScriptFolder folder;
}

void NoWork(lua_State*, lua_Debug*)
{
}

void RunLoop(benchmark::State& state, bool hook, lua_Hook replacement = nullptr)
{
    PrepareFolder();
    lua_State* L = Interpreter::GetState();
    if (!hook) lua_sethook(L, nullptr, 0, 0);
    if (replacement != nullptr) lua_sethook(L, replacement, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE, 0);
    luaL_loadstring(L, Loop);
    for (auto _ : state)
    {
        lua_pushvalue(L, -1);
        if (lua_pcall(L, 0, 0, 0) != 0) state.SkipWithError(lua_tostring(L, -1));
    }
    lua_pop(L, 1);
    state.SetItemsProcessed(state.iterations() * Rounds);
    lua_sethook(L, Debugger::Hook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE, 0);
}

void WithoutHook(benchmark::State& state)
{
    RunLoop(state, false);
}

// The floor: what Lua's hook machinery costs with a hook that does nothing.
void EmptyHook(benchmark::State& state)
{
    RunLoop(state, true, NoWork);
}

void HookWithoutDebugger(benchmark::State& state)
{
    RunLoop(state, true);
}

void HookWithConnectedDebugger(benchmark::State& state)
{
    PrepareFolder();
    TestDebugger debugger;
    if (!Interpreter::Connect("127.0.0.1", debugger.Port(), 3000))
    {
        state.SkipWithError("no connection");
        return;
    }
    RunLoop(state, true);
    Interpreter::Disconnect(1000);
}

void HookWithConnectedDebuggerAndBreakpoints(benchmark::State& state)
{
    // Breakpoints on the loop's lines, but in another file: the source is fetched and compared each time.
    for (int line = 0; line < 7; ++line) Debugger::SetBreakpoint("elsewhere.lua", line);
    HookWithConnectedDebugger(state);
    for (int line = 0; line < 7; ++line) Debugger::RemoveBreakpoint("elsewhere.lua", line);
}
}

BENCHMARK(WithoutHook)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyHook)->Unit(benchmark::kMillisecond);
BENCHMARK(HookWithoutDebugger)->Unit(benchmark::kMillisecond);
BENCHMARK(HookWithConnectedDebugger)->Unit(benchmark::kMillisecond);
BENCHMARK(HookWithConnectedDebuggerAndBreakpoints)->Unit(benchmark::kMillisecond);
