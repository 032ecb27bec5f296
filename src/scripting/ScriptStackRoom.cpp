/*
 * Reserves room on the interpreter's stack, or raises a Lua error.
 */
#include "scripting/ScriptStackRoom.h"

#include <lua.hpp>

#include "scripting/Interpreter.h"

void ScriptEnsureStackRoom(lua_State* caller, const char* function)
{
    if (lua_checkstack(Interpreter::GetState(), Interpreter::PushRoom)) return;
    // Raised on caller, which may be a coroutine with its own stack; never returns.
    luaL_error(caller, "stack overflow in function '%s'", function);
}
