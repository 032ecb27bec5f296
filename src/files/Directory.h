#pragma once
#include <string>
#include <vector>

// A listing of entry names, made by FileSystem::LoadDir for its caller.
class Directory
{
public:
    int CountFiles() const { return static_cast<int>(files.size()); }
    // Name i, or "" when i is out of range.
    std::string GetFile(int index) const
    {
        if (index < 0 || index >= CountFiles()) return "";
        return files[static_cast<size_t>(index)];
    }

    std::vector<std::string> files;
};
