#include "app/App.h"

#include "core/Debug.h"
#include "scripting/Interpreter.h"
#include "scripting/ScriptCall.h"

namespace {
const char* const AppTableName = "App";
const char* const AppScriptPath = "Scripts/App.lua";

// True when the result on the stack top is the boolean true.
bool ResultIsTrue()
{
    return Interpreter::IsBool(-1) && Interpreter::ToBool(-1);
}
}

bool App::Start()
{
    // The handler goes first: App.lua may replace the global, the call keeps the one the game started with.
    ScriptCall call;
    Interpreter::NewTable();
    Interpreter::SetGlobal(AppTableName);

    if (!Interpreter::ExecuteFile(AppScriptPath))
        return Debug::Failure("Failed to execute script \"" + std::string(AppScriptPath) + "\".");
    Interpreter::GetGlobal(AppTableName);
    // Nothing to start is a start.
    if (!call.Method("Start")) return true;
    return call.Run(1) && ResultIsTrue();
}

bool App::Loop()
{
    ScriptCall call;
    Interpreter::GetGlobal(AppTableName);
    if (!Interpreter::IsTable(-1)) return Debug::Failure("App table not found.");
    if (!call.Method("Loop")) return Debug::Failure("App:Loop() function not found.");
    if (!call.Run(1)) return Debug::Failure("Script function App:Loop() was not successfully invoked.");
    return ResultIsTrue();
}
