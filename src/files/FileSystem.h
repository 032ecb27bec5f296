#pragma once
#include <string>

class Directory;
class FileFactory;
class Stream;

// Paths and files across the disk and the mounted packages. Nothing here
// raises errors: failures answer false, null, "", 0 or -1.
class FileSystem
{
public:
    // Answers of GetFileType.
    static constexpr int File = 1;
    static constexpr int Dir = 2;

    // "/" separators, no doubled or trailing separator.
    static std::string FixPath(const std::string& path);
    // Absolute, with "." and ".." folded; "" when it climbs above "/".
    static std::string RealPath(const std::string& path);
    static std::string ExtractDir(const std::string& path);
    static std::string ExtractExt(const std::string& path);
    static std::string StripDir(const std::string& path);
    static std::string StripExt(const std::string& path);
    static std::string StripAll(const std::string& path);

    // The working folder, or "" with a warning.
    static std::string GetDir();
    static bool SetDir(const std::string& path);
    // The user's local application data folder, created when missing.
    static std::string GetAppDataPath();

    static Stream* ReadFile(const std::string& path);
    static Stream* WriteFile(const std::string& path);
    static Stream* OpenFile(const std::string& path);
    static bool CreateFile(const std::string& path);
    static bool DeleteFile(const std::string& path);
    static bool CopyFile(const std::string& from, const std::string& to);
    static bool RenameFile(const std::string& from, const std::string& to);
    static bool RenameDir(const std::string& from, const std::string& to);
    static bool DeleteDir(const std::string& path, bool recursive = false);
    static bool CreateDir(const std::string& path, bool recursive = false);
    static bool CopyDir(const std::string& from, const std::string& to);
    static Directory* LoadDir(const std::string& path);
    static int GetFileType(const std::string& path);
    static int GetFileSize(const std::string& path);
    static int GetFileTime(const std::string& path);
    static int GetFileMode(const std::string& path);
    static bool SetFileMode(const std::string& path, int mode);
    // The whole file as text; "" when it cannot be opened.
    static std::string LoadFile(const std::string& path);

    static void RegisterFactories();
};
