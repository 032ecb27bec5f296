#pragma once
#include <string>

// Fatal errors and assertions. Outside a script call an error is printed and
// raised as a std::runtime_error carrying "Error: " and the text; inside a
// script call it is reported to a connected debugger and ends the process.
class Debug
{
public:
    // What a recoverable failure returns: false for a bool result, null for a pointer,
    // so that a check prints its line and gives up in one statement:
    //   if (size < 0) return Debug::Failure("Invalid size.");
    struct Refusal
    {
        operator bool() const { return false; }
        template <class T>
        operator T*() const { return nullptr; }
    };

    // Recoverable errors: print "Warning: " or "Error: " and the text; the caller gives up.
    static Refusal Warning(const std::string& text);
    static Refusal Failure(const std::string& text);


    [[noreturn]] static void Error(const std::string& text);
    // Inline without a text, so that a check on a hot path builds no string.
    static void Assert(bool condition)
    {
        if (!condition) Error("Assert failed.");
    }
    static void Assert(bool condition, const std::string& text);
    // A breakpoint for scripts: holds the program while a debugger is connected.
    static void Stop();
    // The same; scripts may label the stop, the engine does not use the text.
    static void Stop(const std::string&) { Stop(); }
};
