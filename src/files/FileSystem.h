#pragma once
#include <memory>
#include <string>

class Bank;
class Directory;
class Stream;

// Paths and files across the disk and the mounted packages. Nothing here
// raises errors: failures answer false, null, "", 0 or -1.
//
// Each operation asks the file factories in turn, the disk first, then the
// packages (WriteFile and a single CreateDir ask the packages first, which
// refuse). The path rule is one: what the factories get is the real path
// (RealPath) when the operation reads, creates, lists or asks about a file, so
// that a package entry, known by its real path, answers too. Operations that
// change or remove what is there (OpenFile for update, DeleteFile, CopyFile,
// RenameFile, RenameDir, DeleteDir, SetFileMode) only ever act on the disk,
// and it gets the path as written: folding ".." by text could name another
// file than the system would (behind a link), and "" would become the
// working folder.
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

    // By real path.
    static Stream* ReadFile(const std::string& path);
    static Stream* WriteFile(const std::string& path);
    static bool CreateFile(const std::string& path);
    static bool CreateDir(const std::string& path, bool recursive = false);
    // Null when the folder is nowhere.
    static std::unique_ptr<Directory> LoadDir(const std::string& path);
    static int GetFileType(const std::string& path);
    static int GetFileSize(const std::string& path);
    static int GetFileTime(const std::string& path);
    static int GetFileMode(const std::string& path);

    // As written.
    static Stream* OpenFile(const std::string& path);
    static bool DeleteFile(const std::string& path);
    static bool CopyFile(const std::string& from, const std::string& to);
    static bool RenameFile(const std::string& from, const std::string& to);
    static bool RenameDir(const std::string& from, const std::string& to);
    static bool DeleteDir(const std::string& path, bool recursive = false);
    static bool SetFileMode(const std::string& path, int mode);

    // Through the operations above, so each step follows their rule. The
    // source is copied as it stood: its whole tree is listed first, so a
    // destination inside it is never copied into itself.
    static bool CopyDir(const std::string& from, const std::string& to);
    // The whole file as a bank (one reference for the caller); null when it cannot be
    // opened. A file too large for memory is an error, as for Bank::Create.
    static Bank* LoadBank(const std::string& path);
    // The whole file as text; "" when it cannot be opened.
    static std::string LoadFile(const std::string& path);
};
