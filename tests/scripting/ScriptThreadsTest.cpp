// coroutine.resume and coroutine.wrap as the engine replaces them (so that
// coroutines carry the debug hook) give scripts what the Lua library's own
// give: the same snippets run in the engine's state and in a bare Lua state.
#include <lua.hpp>

#include "support/ScriptTest.h"

namespace {
// Runs a snippet that sets the global "result" in a bare state with Lua's libraries.
std::string RunInBareLua(const std::string& snippet)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    std::string result;
    if (luaL_loadbuffer(L, snippet.data(), snippet.size(), "") != 0 || lua_pcall(L, 0, 0, 0) != 0)
    {
        result = std::string("failed: ") + lua_tostring(L, -1);
    }
    else
    {
        lua_getglobal(L, "tostring");
        lua_getglobal(L, "result");
        lua_call(L, 1, 1);
        result = lua_tostring(L, -1);
    }
    lua_close(L);
    return result;
}
}

TEST_F(ScriptTest, CoroutinesGiveTheResultsAndErrorsOfLuasOwnLibrary)
{
    const char* const snippets[] = {
        // Values in and out of resume and yield, nils kept.
        "local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b, nil) return c * 2 end)\n"
        "local r = {coroutine.resume(co, 1, 2)} local s = {coroutine.resume(co, 5)} local t = {coroutine.resume(co)}\n"
        "result = table.concat({tostring(r[1]), r[2], tostring(r[3]), #r, tostring(s[1]), s[2], tostring(t[1]), t[2]}, ',')",
        "local co = coroutine.create(function(...) coroutine.yield(nil, nil, 3) end)\n"
        "result = select('#', coroutine.resume(co, 1))",
        // Resume's errors, called by name and through pcall.
        "local ok, e = pcall(function() return coroutine.resume(5) end) result = e",
        "local ok, e = pcall(coroutine.resume) result = e",
        "local co = coroutine.create(function() error('boom') end) local ok, e = coroutine.resume(co)\n"
        "result = tostring(ok) .. ' ' .. e",
        "local co co = coroutine.create(function() return coroutine.resume(co) end)\n"
        "local ok, a, b = coroutine.resume(co) result = tostring(a) .. ' ' .. tostring(b)",
        "local co = coroutine.create(function() end) coroutine.resume(co) result = select(2, coroutine.resume(co))",
        // Wrapped coroutines: results, errors with the caller's position, dead ones, non-text errors.
        "local f = coroutine.wrap(function(a) local b = coroutine.yield(a * 2) return b + 1 end)\n"
        "result = f(3) .. ',' .. f(10)",
        "local f = coroutine.wrap(function() error('boom') end)\n"
        "local ok, e = pcall(function() return f() end) result = e",
        "local f = coroutine.wrap(function() end) f() local ok, e = pcall(function() return f() end) result = e",
        "local f = coroutine.wrap(function() error({}) end) local ok, e = pcall(f) result = type(e)",
        "local ok, e = pcall(function() return coroutine.wrap(5) end) result = e",
        "local ok, e = pcall(function() return coroutine.wrap(print) end) result = e",
        "local f = coroutine.wrap(function() return coroutine.status(coroutine.running()) end) result = f()",
        // Nested coroutines resume one another.
        "local inner = coroutine.wrap(function() coroutine.yield(1) coroutine.yield(2) end)\n"
        "local outer = coroutine.create(function() local a = inner() coroutine.yield(a) return inner() end)\n"
        "local _, x = coroutine.resume(outer) local _, y = coroutine.resume(outer) result = x .. y",
    };
    for (const char* snippet : snippets)
    {
        SCOPED_TRACE(snippet);
        std::string expected = RunInBareLua(snippet);
        Interpreter::ExecuteString(std::string("result = nil ") + snippet);
        EXPECT_EQ(expected, Evaluate("result"));
    }
}
