#pragma once
#include <memory>
#include <string>

class Directory;
class Stream;

// One place where files live; FileSystem asks its factories in turn. This
// class is both the interface and the disk implementation. Factories are made
// once and never destroyed.
//
// The disk is case-sensitive but game data names files in any case: a path
// that does not exist as written is matched segment by segment without regard
// to case (an exact match always wins). Recursive deletes never follow links.
class FileFactory
{
public:
    // The path as it exists on disk; segments past the last one that exists
    // are kept as written.
    static std::string ResolveCase(const std::string& path);

    virtual Stream* ReadFile(const std::string& path);
    virtual Stream* WriteFile(const std::string& path);
    virtual Stream* OpenFile(const std::string& path);
    virtual bool DeleteFile(const std::string& path);
    virtual bool CreateFile(const std::string& path);
    virtual bool CopyFile(const std::string& from, const std::string& to);
    virtual bool RenameFile(const std::string& from, const std::string& to);
    virtual bool DeleteDir(const std::string& path, bool recursive);
    virtual bool CreateDir(const std::string& path, bool recursive);
    virtual bool RenameDir(const std::string& from, const std::string& to);
    // Bytes, or -1.
    virtual int GetFileSize(const std::string& path);
    // 0 nothing, 1 file, 2 folder.
    virtual int GetFileType(const std::string& path);
    // Modification time in seconds since 1970; -1 when unknown or beyond 32 signed bits.
    virtual int GetFileTime(const std::string& path);
    // Mode bits, or -1.
    virtual int GetFileMode(const std::string& path);
    virtual bool SetFileMode(const std::string& path, int mode);
    virtual std::unique_ptr<Directory> LoadDir(const std::string& path);

protected:
    ~FileFactory() = default;

private:
    // ResolveCase; exists (when given) tells whether every level was found.
    static std::string Resolve(const std::string& path, bool* exists);
};
