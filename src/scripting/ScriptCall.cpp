#include "scripting/ScriptCall.h"

#include <lua.hpp>

#include "core/Debug.h"
#include "scripting/Component.h"
#include "scripting/Interpreter.h"
#include "scripting/ScriptNames.h"

namespace {
// Stack room a call needs besides its arguments: the handler, the lookup of
// the function (a table and what holds it), the function and self, and its result.
const int CallSlots = 6;

// Makes room for count more values: a push into a full stack would write past its end.
void Reserve(int count)
{
    if (!lua_checkstack(Interpreter::GetState(), count)) Debug::Error("Lua stack overflow in a script call.");
}
}

ScriptCall::ScriptCall() : handler(PushHandler())
{
}

ScriptCall::ScriptCall(int handler) : handler(handler)
{
    Reserve(CallSlots);
}

ScriptCall::ScriptCall(Component* component, const std::string& method) : ScriptCall()
{
    component->PushInstanceTable();
    Method(method);
}

// Pushed anew rather than taken from the bottom of the stack, where Reset leaves
// one: inside a native function that a script called, the bottom of the frame
// is that function's first argument.
int ScriptCall::PushHandler()
{
    Reserve(CallSlots);
    Interpreter::GetGlobal(ScriptNames::ErrorHandler);
    return Interpreter::GetStackSize();
}

bool ScriptCall::Global(const std::string& name)
{
    function = 0;
    Interpreter::GetGlobal(name);
    if (!Interpreter::IsFunction(-1)) return false;
    function = Interpreter::GetStackSize();
    return true;
}

bool ScriptCall::Method(const std::string& name)
{
    function = 0;
    if (!Interpreter::IsTable(-1)) return false;
    Interpreter::GetField(name, -1);
    if (!Interpreter::IsFunction(-1)) return false;
    function = Interpreter::GetStackSize();
    Interpreter::PushValue(-2);
    return true;
}

ScriptCall& ScriptCall::Push(Object* object)
{
    Reserve(1);
    Interpreter::PushObject(object);
    return *this;
}

ScriptCall& ScriptCall::Push(const Vec3& value)
{
    Reserve(1);
    Interpreter::PushVec3(value);
    return *this;
}

ScriptCall& ScriptCall::Push(float value)
{
    Reserve(1);
    Interpreter::PushFloat(value);
    return *this;
}

bool ScriptCall::Run(int results)
{
    if (function == 0) return false;
    int top = Interpreter::GetStackSize();
    int arguments = top - function;
    function = 0;
    // Invoke takes the handler as a negative index from the top.
    return Interpreter::Invoke(arguments, results, handler - top - 1);
}
