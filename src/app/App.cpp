#include "app/App.h"

#include "core/System.h"
#include "scripting/Interpreter.h"

namespace {
const char* const AppTableName = "App";
const char* const ErrorHandlerName = "LuaErrorHandler";

// The handler's position as a negative index from the current top.
int HandlerIndex(int handler)
{
    return -(Interpreter::GetStackSize() - handler + 1);
}
}

bool App::Start()
{
    int size = Interpreter::GetStackSize();
    Interpreter::GetGlobal(ErrorHandlerName);
    int handler = Interpreter::GetStackSize();
    Interpreter::NewTable();
    Interpreter::SetGlobal(AppTableName);

    if (!Interpreter::ExecuteFile("Scripts/App.lua"))
    {
        System::Print("Error: Failed to execute script \"Scripts/App.lua\".");
        return false;
    }
    Interpreter::GetGlobal(AppTableName);
    if (!Interpreter::IsTable(-1))
    {
        Interpreter::SetStackSize(size);
        return true;
    }
    Interpreter::PushString("Start");
    Interpreter::GetTable(-2);
    if (!Interpreter::IsFunction(-1))
    {
        Interpreter::SetStackSize(size);
        return true;
    }
    Interpreter::PushValue(-2);
    if (!Interpreter::Invoke(1, 1, HandlerIndex(handler))) return false;
    if (!Interpreter::IsBool(-1) || !Interpreter::ToBool(-1)) return false;
    Interpreter::SetStackSize(size);
    return true;
}

bool App::Loop()
{
    int size = Interpreter::GetStackSize();
    Interpreter::GetGlobal(ErrorHandlerName);
    int handler = Interpreter::GetStackSize();
    Interpreter::GetGlobal(AppTableName);
    if (!Interpreter::IsTable(-1))
    {
        System::Print("Error: App table not found.");
        Interpreter::SetStackSize(size);
        return false;
    }
    Interpreter::PushString("Loop");
    Interpreter::GetTable(-2);
    if (!Interpreter::IsFunction(-1))
    {
        System::Print("Error: App:Loop() function not found.");
        Interpreter::SetStackSize(size);
        return false;
    }
    Interpreter::PushValue(-2);
    if (!Interpreter::Invoke(1, 1, HandlerIndex(handler)))
    {
        System::Print("Error: Script function App:Loop() was not successfully invoked.");
        Interpreter::SetStackSize(size);
        return false;
    }
    bool proceed = Interpreter::IsBool(-1) && Interpreter::ToBool(-1);
    Interpreter::SetStackSize(size);
    return proceed;
}
