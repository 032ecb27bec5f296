#include "scripting/ScriptStackGuard.h"

#include <lua.hpp>

#include "scripting/Interpreter.h"
#include "scripting/ScriptHeap.h"

ScriptStackGuard::ScriptStackGuard() : size(Interpreter::GetStackSize())
{
}

void ScriptStackGuard::Restore()
{
    // Never raises: it runs in destructors, also while an engine error unwinds.
    // A stack already below the size (a state made anew meanwhile) stays as it is.
    lua_State* L = Interpreter::GetState();
    int top = lua_gettop(L);
    if (top > size) ScriptHeap::NoteChange();
    if (!keeptop)
    {
        if (top > size) lua_settop(L, size);
        return;
    }
    if (top <= size + 1) return;
    // The top value replaces the first one pushed since, and everything above it goes.
    lua_replace(L, size + 1);
    lua_settop(L, size + 1);
}
