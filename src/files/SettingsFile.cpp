/*
 * Moves the System settings between a file and memory through a stream from FileSystem, whose
 * reference is adopted by a Ref and so released on every return.
 */
#include "files/SettingsFile.h"

#include "core/Ref.h"
#include "core/Stream.h"
#include "core/System.h"
#include "files/FileSystem.h"

bool SettingsFile::Load(const std::string& path)
{
    Ref<Stream> stream = Ref<Stream>::Adopt(FileSystem::ReadFile(path));
    if (stream == nullptr) return false;
    System::ReadSettings(stream);
    return true;
}

bool SettingsFile::Save(const std::string& path)
{
    Ref<Stream> stream = Ref<Stream>::Adopt(FileSystem::WriteFile(path));
    if (stream == nullptr) return false;
    return System::WriteSettings(stream);
}
