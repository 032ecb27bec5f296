#include "scripting/Connection.h"

#include "core/System.h"
#include "scripting/Component.h"
#include "scripting/Interpreter.h"

namespace {
const char* const ErrorHandlerName = "LuaErrorHandler";

// Pushes componenttable[component], the component's instance table.
void PushInstanceTable(Component* component)
{
    Interpreter::GetGlobal("componenttable");
    Interpreter::PushObject(component);
    Interpreter::GetTable(-2);
}
}

bool Argument::Evaluate()
{
    int size = Interpreter::GetStackSize();
    if (component == nullptr)
    {
        Interpreter::PushNull();
        return false;
    }
    Interpreter::GetGlobal(ErrorHandlerName);
    int handler = Interpreter::GetStackSize();
    PushInstanceTable(component);
    if (Interpreter::IsTable(-1)) Interpreter::GetField(function, -1);
    if (Interpreter::IsFunction(-1))
    {
        Interpreter::PushValue(-2);
        Interpreter::Invoke(1, 1, handler - Interpreter::GetStackSize() - 1);
        // Only the result stays.
        while (Interpreter::GetStackSize() > size + 1) Interpreter::Remove(-2);
        return true;
    }
    System::Print("Warning: Componentis missing function \"" + function + "\".");
    Interpreter::SetStackSize(size);
    Interpreter::PushNull();
    return false;
}

Connection::Connection(Component* source, const std::string& output, Component* target, const std::string& input)
    : target(target), source(source), output(output), input(input)
{
    source->outputs.push_front(this);
    sourceposition = source->outputs.begin();
    target->inputs.push_front(this);
    targetposition = target->inputs.begin();
}

Connection::~Connection()
{
    if (source != nullptr) source->outputs.erase(sourceposition);
    if (target != nullptr) target->inputs.erase(targetposition);
    source = nullptr;
    target = nullptr;
}

bool Connection::Fire()
{
    if (target == nullptr) return false;
    // An argument's function or the input may release either end, whose
    // destruction deletes this connection: both ends live until the call is over.
    Component* heldtarget = target;
    Component* heldsource = source;
    heldtarget->AddRef();
    if (heldsource != nullptr) heldsource->AddRef();
    int size = Interpreter::GetStackSize();
    Interpreter::GetGlobal(ErrorHandlerName);
    int handler = Interpreter::GetStackSize();
    PushInstanceTable(target);
    if (Interpreter::IsTable(-1)) Interpreter::GetField(input, -1);
    bool result = false;
    if (Interpreter::IsFunction(-1))
    {
        Interpreter::PushValue(-2);
        for (Argument& argument : arguments) argument.Evaluate();
        result = Interpreter::Invoke(1 + static_cast<int>(arguments.size()), 0,
                                     handler - Interpreter::GetStackSize() - 1);
    }
    Interpreter::SetStackSize(size);
    // Either release may delete this connection: nothing of it is touched afterwards.
    if (heldsource != nullptr) heldsource->Release();
    heldtarget->Release();
    return result;
}

void Connection::SetArgument(Component* component, const std::string& function, int index)
{
    if (index < 0) return;
    if (arguments.size() < static_cast<size_t>(index) + 1) arguments.resize(static_cast<size_t>(index) + 1);
    arguments[static_cast<size_t>(index)] = Argument(component, function);
}

