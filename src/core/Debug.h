#pragma once
#include <string>

// Fatal errors and assertions. Outside a script call an error is printed and
// raised as a std::runtime_error carrying "Error: " and the text; inside a
// script call it is reported to a connected debugger and ends the process.
class Debug
{
public:
    static constexpr int ErrorHook = 100;

    [[noreturn]] static void Error(const std::string& text);
    static void Assert(bool condition, const std::string& text = "Assert failed.");
    // A breakpoint for scripts: holds the program while a debugger is connected.
    static void Stop();
    // The same; scripts may label the stop, the engine does not use the text.
    static void Stop(const std::string&) { Stop(); }
};
