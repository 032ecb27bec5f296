// The cost of the script debugger's hook: the same Lua loops (arithmetic;
// a call, a return and a few lines per round; table methods) run without any
// hook, with a hook that does nothing on every event (what the hook cost
// before it went idle), with the debugger's hook and no debugger (idle: calls
// and returns only), and with a connected debugger (the tests' stand-in, on a
// thread of its own), with and without breakpoints on the loop's lines in
// another file.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "scripting/Debugger.h"
#include "scripting/Interpreter.h"
#include "support/TestDebugger.h"
#include "support/TestSupport.h"

namespace {
constexpr int Rounds = 1000000;
const char* const ArithmeticLoop =
    "local sum = 0\n"
    "for i = 1, 1000000 do\n"
    "  sum = sum + i * 2 - 1\n"
    "  sum = sum % 1000003\n"
    "end\n";
const char* const CallLoop =
    "local function add(a, b)\n"
    "  return a + b\n"
    "end\n"
    "local sum = 0\n"
    "for i = 1, 1000000 do\n"
    "  sum = add(sum, i)\n"
    "end\n";
const char* const TableMethodLoop =
    "local counter = {count = 0}\n"
    "function counter:add(n)\n"
    "  self.count = self.count + n\n"
    "end\n"
    "for i = 1, 1000000 do\n"
    "  counter:add(i)\n"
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

enum class Hook
{
    None,
    Empty,
    Debugger,
};

void RunLoop(benchmark::State& state, const char* loop, Hook hook)
{
    PrepareFolder();
    lua_State* L = Interpreter::GetState();
    if (hook == Hook::None) lua_sethook(L, nullptr, 0, 0);
    if (hook == Hook::Empty) lua_sethook(L, NoWork, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE, 0);
    luaL_loadstring(L, loop);
    for (auto _ : state)
    {
        lua_pushvalue(L, -1);
        if (lua_pcall(L, 0, 0, 0) != 0) state.SkipWithError(lua_tostring(L, -1));
    }
    lua_pop(L, 1);
    state.SetItemsProcessed(state.iterations() * Rounds);
    Debugger::FollowHook(L);
}

void WithoutHook(benchmark::State& state, const char* loop)
{
    RunLoop(state, loop, Hook::None);
}

// What Lua's hook machinery costs with a hook that does nothing on every event.
void EmptyHook(benchmark::State& state, const char* loop)
{
    RunLoop(state, loop, Hook::Empty);
}

void HookWithoutDebugger(benchmark::State& state, const char* loop)
{
    RunLoop(state, loop, Hook::Debugger);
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
    RunLoop(state, CallLoop, Hook::Debugger);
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

BENCHMARK_CAPTURE(WithoutHook, Arithmetic, ArithmeticLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HookWithoutDebugger, Arithmetic, ArithmeticLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EmptyHook, Arithmetic, ArithmeticLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WithoutHook, Calls, CallLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HookWithoutDebugger, Calls, CallLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EmptyHook, Calls, CallLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WithoutHook, TableMethods, TableMethodLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HookWithoutDebugger, TableMethods, TableMethodLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EmptyHook, TableMethods, TableMethodLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(HookWithConnectedDebugger)->Unit(benchmark::kMillisecond);
BENCHMARK(HookWithConnectedDebuggerAndBreakpoints)->Unit(benchmark::kMillisecond);
