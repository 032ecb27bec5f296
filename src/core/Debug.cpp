#include "core/Debug.h"

#include <cstdlib>
#include <stdexcept>

#include "core/System.h"
#include "scripting/Debugger.h"
#include "scripting/Interpreter.h"

void Debug::Error(const std::string& text)
{
    System::CallHooks(System::ErrorHook, text);

    if (!Interpreter::InProtectedCall())
    {
        System::Print("Error: " + text);
        System::Print(text);
        throw std::runtime_error("Error: " + text);
    }

    if (text.compare(0, 10, "Lua Error:") == 0)
        System::Print(text);
    else
        System::Print("Error: " + text);
    if (Debugger::IsConnected()) Debugger::ReportError(text);
    System::ErrorCallback errorcallback = System::GetErrorCallback();
    if (errorcallback != nullptr)
    {
        std::string copy = text;
        errorcallback(copy.c_str());
    }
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
    if (!Interpreter::InProtectedCall()) return;
    if (Debugger::IsConnected())
    {
        System::Print("Sending stack to debugger...");
        Debugger::ReportStop();
        return;
    }
    System::Print("Interpreter is not connected to debugger.");
}
