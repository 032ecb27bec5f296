#pragma once
#include <string>

// The one Lua state of the process and the script debugger link.
class Interpreter
{
public:
    // True while a call made through Invoke runs.
    static bool InProtectedCall() { return inprotectedcall; }
    static void CollectGarbage();

    // Remote debugger.
    static bool IsConnected();
    // Sends the stack dump and the error text to the debugger and holds until it lets go.
    static void ReportError(const std::string& text);
    // Sends the stack dump and holds until the debugger lets go.
    static void ReportStop();

private:
    static bool inprotectedcall;
};
