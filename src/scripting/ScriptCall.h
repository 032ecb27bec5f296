#pragma once
#include <string>

#include "scripting/ScriptStackGuard.h"

class Component;
class Object;
class Vec3;

// One protected call of a Lua function from engine code, under the game's
// error handler "LuaErrorHandler". Making it notes the stack and pushes the
// handler; the caller names the function, pushes its arguments and runs it.
// Whatever happens meanwhile (a missing function, an early return, a thrown
// engine error), the stack is back as it was when the call goes.
//
//   ScriptCall call(component, "Open");   // handler, the function, self
//   if (call.Exists()) call.Push(other).Push(position).Push(speed).Run();
//
// A missing function is skipped without a message. A call that fails in Lua
// ends the program through the interpreter's error handling. An entity's
// script functions are called through Entity::CallFunction, which finds them
// in the entity's "script" table.
class ScriptCall
{
public:
    // Pushes the handler; Global or Method names the function.
    ScriptCall();
    // Uses the handler already at that stack position (PushHandler), as a walk
    // that calls a script per entity does; the handler is not pushed again.
    explicit ScriptCall(int handler);
    // The method of the component's instance table (componenttable[component]),
    // with that table as self.
    ScriptCall(Component* component, const std::string& method);
    ScriptCall(const ScriptCall&) = delete;
    ScriptCall& operator=(const ScriptCall&) = delete;

    // The global function of that name, called without self; false when it is no function.
    bool Global(const std::string& name);
    // table[name] of the table on the stack top, called with that table as
    // self; false when the top is no table or the field no function.
    bool Method(const std::string& name);
    // True while a named function waits to run.
    bool Exists() const { return function != 0; }

    // Arguments, in order. An object goes as its Lua object, not owned by Lua
    // (nil for null); a vector as a new copy that Lua owns.
    ScriptCall& Push(Object* object);
    ScriptCall& Push(const Vec3& value);
    ScriptCall& Push(float value);
    // Runs the function with every value pushed above it since it was named;
    // the results stay on the stack until the call goes. False, running
    // nothing, when there is no function.
    bool Run(int results = 0);
    // When the call goes, the value then on the top (the result of a run with
    // one result) stays behind: the one value the call adds to the stack.
    void KeepResult() { stack.KeepTop(); }

    // Pushes the handler and answers its stack position.
    static int PushHandler();

private:
    ScriptStackGuard stack;  // made first, so the size it notes is below the handler
    int handler;             // stack position of the error handler
    int function = 0;        // stack position of the function to run; 0 when there is none
};
