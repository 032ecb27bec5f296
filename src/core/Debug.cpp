/*
 * Handles fatal and recoverable failures. A fatal one runs the error hooks, then throws outside a
 * script call or ends the process inside one; a recoverable one prints a line and returns a value
 * that converts to false or null. The script state is asked through ScriptHooks::current at each
 * call, and a null query hook counts as no.
 */
#include "core/Debug.h"

#include <cstdlib>
#include <stdexcept>

#include "core/ScriptHooks.h"
#include "core/System.h"

namespace {
bool InScriptCall()
{
    const ScriptHooks& script = ScriptHooks::current;
    return script.inscriptcall != nullptr && script.inscriptcall();
}

bool DebuggerConnected()
{
    const ScriptHooks& script = ScriptHooks::current;
    return script.debuggerconnected != nullptr && script.debuggerconnected();
}
}

void Debug::Error(const std::string& text)
{
    // Runs ahead of the branch, so the hooks get the unprefixed text on both paths.
    System::CallHooks(System::ErrorHook, text);

    if (!InScriptCall())
    {
        // Fixed output: the line with the prefix, then the text alone; tools read both.
        System::Print("Error: " + text);
        System::Print(text);
        throw std::runtime_error("Error: " + text);
    }

    if (text.compare(0, 10, "Lua Error:") == 0)
        System::Print(text);
    else
        System::Print("Error: " + text);
    if (DebuggerConnected()) ScriptHooks::current.reporterror(text);
    System::ErrorCallback errorcallback = System::GetErrorCallback();
    if (errorcallback != nullptr)
    {
        std::string copy = text;
        errorcallback(copy.c_str());
    }
    // Exits without unwinding the stack: destructors of the callers' local objects do not run.
    std::exit(1);
}

Debug::Refusal Debug::Warning(const std::string& text)
{
    System::Print("Warning: " + text);
    return {};
}

Debug::Refusal Debug::Failure(const std::string& text)
{
    System::Print("Error: " + text);
    return {};
}

void Debug::Assert(bool condition, const std::string& text)
{
    if (!condition) Error(text);
}

void Debug::Stop()
{
    if (!InScriptCall()) return;
    if (DebuggerConnected())
    {
        System::Print("Sending stack to debugger...");
        ScriptHooks::current.reportstop();
        return;
    }
    System::Print("Interpreter is not connected to debugger.");
}
