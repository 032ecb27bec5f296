#pragma once

struct lua_State;

// Coroutines carry the debug hook. Without a debugger and with no step
// pending the hook would stop nowhere, so no thread has one; a thread takes
// the hook the debugger needs (Debugger::FollowHook) whenever control moves to
// it: coroutine.resume and the functions coroutine.wrap makes are replaced by
// forms that hand the hook to the coroutine before it runs and to the resuming
// thread when it gets control back. Scripts see the same results and errors.
namespace ScriptThreads
{
// Replaces coroutine.resume and coroutine.wrap in a new state.
void Install(lua_State* state);
// The innermost coroutine running now, or the main thread of the state given.
lua_State* Running(lua_State* mainthread);
}
