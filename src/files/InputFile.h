#pragma once
#include <string>

class Stream;

// The file a loader reads (a script, a map, a prefab, a shape, a model, a
// font). One that cannot be read prints the engine's "Failed to read file"
// line, written here only.
class InputFile
{
public:
    // The forms of that line. Error is every loader's; models and fonts keep
    // the forms they have always printed (fixed texts: tests and tools read them).
    enum class FailureLine
    {
        Error,   // Error: Failed to read file "<path>".
        Quoted,  // Failed to read file "<path>".
        Bare,    // Failed to read file <path>
    };

    // FileSystem::ReadFile(path) (one reference for the caller), or null after
    // the line, which names path as given.
    static Stream* Open(const std::string& path, FailureLine line = FailureLine::Error);
};
