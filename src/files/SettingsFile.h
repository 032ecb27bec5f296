#pragma once
#include <string>

// The settings file: System's settings (System::ReadSettings, WriteSettings)
// read from and written to a file through FileSystem, so the disk comes first,
// then the mounted packages.
class SettingsFile
{
public:
    // False when the file cannot be opened; the settings then stay as they were.
    static bool Load(const std::string& path);
    // Creates or replaces the file; false when it could not be created or written whole.
    static bool Save(const std::string& path);
};
