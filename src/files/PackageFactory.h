#pragma once
#include "files/FileFactory.h"

class Package;

// The read-only file factory of the mounted zip packages, asked after the
// disk. It answers 0 to every size, time and mode question.
class PackageFactory : public FileFactory
{
public:
    // Enters a package's entries into the mount map; always true.
    static bool RegisterPackage(Package* package);

    Stream* ReadFile(const std::string& path) override;
    Stream* WriteFile(const std::string& path) override;
    Stream* OpenFile(const std::string& path) override;
    bool DeleteFile(const std::string& path) override;
    bool CreateFile(const std::string& path) override;
    bool CopyFile(const std::string& from, const std::string& to) override;
    bool RenameFile(const std::string& from, const std::string& to) override;
    bool DeleteDir(const std::string& path, bool recursive) override;
    bool CreateDir(const std::string& path, bool recursive) override;
    bool RenameDir(const std::string& from, const std::string& to) override;
    int GetFileSize(const std::string& path) override;
    int GetFileType(const std::string& path) override;
    int GetFileTime(const std::string& path) override;
    int GetFileMode(const std::string& path) override;
    bool SetFileMode(const std::string& path, int mode) override;
    std::unique_ptr<Directory> LoadDir(const std::string& path) override;
};
