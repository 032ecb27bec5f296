/*
 * Tries the disk and packages through FileSystem, and on failure reports the path in the wording
 * the caller chose.
 */
#include "files/InputFile.h"

#include "core/Debug.h"
#include "core/System.h"
#include "files/FileSystem.h"

Stream* InputFile::Open(const std::string& path, FailureLine line)
{
    Stream* stream = FileSystem::ReadFile(path);
    if (stream != nullptr) return stream;
    switch (line)
    {
    case FailureLine::Error: return Debug::Failure("Failed to read file \"" + path + "\".");
    case FailureLine::Quoted: System::Print("Failed to read file \"" + path + "\"."); break;
    case FailureLine::Bare: System::Print("Failed to read file " + path); break;
    }
    // Reached only after the two printed forms; Error has already returned Debug::Failure's
    // result.
    return nullptr;
}
