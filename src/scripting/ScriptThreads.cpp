#include "scripting/ScriptThreads.h"

#include <lua.hpp>

#include "scripting/Debugger.h"

namespace {
const char* const CoroutineLibrary = "coroutine";

// Set while a coroutine runs through the wrappers below, restored after.
lua_State* running = nullptr;

// Resumes co with the arguments above stack index first (the original
// coroutine.resume is at upvalue resumeupvalue): the same results as the
// original, true or false first. Errors the original raises are raised again,
// after the resuming thread has followed the hook.
int ResumeFollowingHook(lua_State* L, lua_State* co, int first, int resumeupvalue)
{
    Debugger::FollowHook(co);
    lua_pushvalue(L, lua_upvalueindex(resumeupvalue));
    lua_insert(L, first);
    lua_State* outer = running;
    running = co;
    const int status = lua_pcall(L, lua_gettop(L) - first, LUA_MULTRET, 0);
    running = outer;
    // A debugger that connected while the coroutine ran watches this thread too.
    Debugger::FollowHook(L);
    if (status != 0) lua_error(L);
    return lua_gettop(L) - first + 1;
}

// coroutine.resume(co, ...); upvalue 1: the original.
int Resume(lua_State* L)
{
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
    return ResumeFollowingHook(L, co, 1, 1);
}

// The function coroutine.wrap returns; upvalue 1: the coroutine, 2: the
// original resume. A failed run raises its error, prefixed with the caller's
// position when it is a text, as the original does.
int WrappedCall(lua_State* L)
{
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    int results = ResumeFollowingHook(L, co, 1, 2);
    if (lua_toboolean(L, 1)) return results - 1;
    if (lua_isstring(L, -1))
    {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

// coroutine.wrap(function); upvalue 1: coroutine.create, 2: the original resume.
int Wrap(lua_State* L)
{
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushcclosure(L, WrappedCall, 2);
    return 1;
}
}

void ScriptThreads::Install(lua_State* L)
{
    running = nullptr;
    lua_getglobal(L, CoroutineLibrary);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return;
    }
    const int library = lua_gettop(L);
    lua_getfield(L, library, "resume");
    lua_pushcclosure(L, Resume, 1);
    lua_setfield(L, library, "resume");
    lua_getfield(L, library, "create");
    lua_getfield(L, library, "resume");
    lua_getupvalue(L, -1, 1);
    lua_remove(L, -2);
    lua_pushcclosure(L, Wrap, 2);
    lua_setfield(L, library, "wrap");
    lua_pop(L, 1);
}

lua_State* ScriptThreads::Running(lua_State* mainthread)
{
    return running != nullptr ? running : mainthread;
}
