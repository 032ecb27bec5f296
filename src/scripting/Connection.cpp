#include "scripting/Connection.h"

#include "core/Debug.h"
#include "scripting/Component.h"
#include "scripting/Interpreter.h"
#include "scripting/ScriptCall.h"

bool Argument::Evaluate()
{
    if (component == nullptr)
    {
        Interpreter::PushNull();
        return false;
    }
    {
        ScriptCall call(component, function);
        if (call.Exists())
        {
            call.Run(1);
            call.KeepResult();
            return true;
        }
    }
    Interpreter::PushNull();
    // Fixed text, run-together words included: games and tools match the line as printed.
    return Debug::Warning("Componentis missing function \"" + function + "\".");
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
    bool result = false;
    {
        ScriptCall call(target, input);
        if (call.Exists())
        {
            // Each argument pushes exactly one value.
            for (Argument& argument : arguments) argument.Evaluate();
            result = call.Run();
        }
    }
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

