#pragma once

struct lua_State;

// The Interpreter functions of the script API work on the stack of the Lua
// state's main thread. Called from a coroutine, that stack is the main
// thread's at the frame that resumed the coroutine, and what they push stays
// there until the resume returns. The generated wrapper of each of them that
// pushes calls this first, before it makes anything a Lua error would leave
// behind: when that frame can hold no more (Lua's limit for a native
// function's frame), the calling script gets "stack overflow in function
// '<function>'" instead of a push past the end of the stack.
void ScriptEnsureStackRoom(lua_State* caller, const char* function);
