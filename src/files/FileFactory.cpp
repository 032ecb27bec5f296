#include "files/FileFactory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/Stream.h"
#include "core/String.h"
#include "files/Directory.h"
#include "files/FileSystem.h"

namespace {
// Block size of CopyFile.
const int CopyBlockSize = 65536;

Stream* OpenStream(const std::string& path, const char* openmode, int streammode)
{
    FILE* file = std::fopen(path.c_str(), openmode);
    if (file == nullptr) return nullptr;
    return new Stream(file, streammode);
}

bool Status(const std::string& path, struct stat& info)
{
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The entry of folder whose name equals name without regard to case; the
// smallest such name when several do (so the answer does not depend on the
// listing order); "" when none does.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name)
{
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr) return "";
    std::string wanted = String::Lower(name);
    std::string found;
    while (struct dirent* entry = ::readdir(listing))
    {
        std::string candidate = entry->d_name;
        if (String::Lower(candidate) != wanted) continue;
        if (found.empty() || candidate < found) found = candidate;
    }
    ::closedir(listing);
    return found;
}

// Status of a path as it exists on disk.
int TypeOf(const std::string& path)
{
    struct stat info;
    if (!Status(path, info)) return 0;
    if (S_ISDIR(info.st_mode)) return FileSystem::Dir;
    if (S_ISREG(info.st_mode)) return FileSystem::File;
    return 0;
}

// Removes a folder's contents and the folder without following any link.
bool DeleteTree(FileFactory* factory, const std::string& folder)
{
    Directory* listing = factory->LoadDir(folder);
    if (listing == nullptr) return ::rmdir(folder.c_str()) == 0;
    bool emptied = true;
    for (const std::string& name : listing->files)
    {
        std::string entry = folder + "/" + name;
        struct stat info;
        if (::lstat(entry.c_str(), &info) != 0) continue;
        bool removed = S_ISDIR(info.st_mode) ? DeleteTree(factory, entry) : ::unlink(entry.c_str()) == 0;
        if (!removed)
        {
            emptied = false;
            break;
        }
    }
    delete listing;
    return emptied && ::rmdir(folder.c_str()) == 0;
}
}

std::string FileFactory::ResolveCase(const std::string& path)
{
    if (path.empty() || Exists(path)) return path;
    std::string fixed = FileSystem::FixPath(path);
    if (fixed.empty()) return path;
    std::vector<std::string> segments = String::Split(fixed, "/");
    std::string resolved = fixed[0] == '/' ? "/" : "";
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const std::string& segment = segments[i];
        if (segment.empty()) continue;
        std::string exact = Join(resolved, segment);
        if (segment == "." || segment == ".." || Exists(exact))
        {
            resolved = exact;
            continue;
        }
        std::string match = FindEntryIgnoringCase(resolved, segment);
        if (match.empty())
        {
            // Nothing further exists: the rest stays as written (a file about to be created).
            for (size_t j = i; j < segments.size(); ++j) resolved = Join(resolved, segments[j]);
            return resolved;
        }
        resolved = Join(resolved, match);
    }
    return resolved;
}

Stream* FileFactory::ReadFile(const std::string& path)
{
    std::string real = ResolveCase(path);
    if (TypeOf(real) != FileSystem::File) return nullptr;
    return OpenStream(real, "rb", Stream::ReadMode);
}

Stream* FileFactory::WriteFile(const std::string& path)
{
    return OpenStream(ResolveCase(path), "w+b", Stream::WriteMode);
}

Stream* FileFactory::OpenFile(const std::string& path)
{
    std::string real = ResolveCase(path);
    if (TypeOf(real) != FileSystem::File) return nullptr;
    return OpenStream(real, "r+b", Stream::ReadWriteMode);
}

bool FileFactory::DeleteFile(const std::string& path)
{
    return ::unlink(ResolveCase(path).c_str()) == 0;
}

bool FileFactory::CreateFile(const std::string& path)
{
    FILE* file = std::fopen(ResolveCase(path).c_str(), "wb");
    if (file == nullptr) return false;
    return std::fclose(file) == 0;
}

bool FileFactory::CopyFile(const std::string& from, const std::string& to)
{
    std::string source = ResolveCase(FileSystem::FixPath(from));
    std::string destination = ResolveCase(FileSystem::FixPath(to));
    struct stat sourceinfo, destinationinfo;
    if (!Status(source, sourceinfo) || !S_ISREG(sourceinfo.st_mode)) return false;
    // Copying a file onto itself would truncate it before reading it.
    if (Status(destination, destinationinfo) && sourceinfo.st_dev == destinationinfo.st_dev &&
        sourceinfo.st_ino == destinationinfo.st_ino)
        return true;

    Stream* input = ReadFile(source);
    if (input == nullptr) return false;
    Stream* output = WriteFile(destination);
    if (output == nullptr)
    {
        input->Release();
        return false;
    }
    std::vector<char> buffer(CopyBlockSize);
    bool copied = true;
    try
    {
        while (!input->Eof())
        {
            int count = input->GetSize() - input->GetPos();
            if (count > CopyBlockSize) count = CopyBlockSize;
            input->Read(buffer.data(), count);
            output->Write(buffer.data(), count);
        }
    }
    catch (...)
    {
        // The file shrank while it was copied; file operations answer, they don't raise.
        copied = false;
    }
    copied = output->Flush() && copied;
    input->Release();
    output->Release();
    return copied;
}

bool FileFactory::RenameFile(const std::string& from, const std::string& to)
{
    std::string source = ResolveCase(FileSystem::FixPath(from));
    std::string destination = ResolveCase(FileSystem::FixPath(to));
    return std::rename(source.c_str(), destination.c_str()) == 0;
}

bool FileFactory::DeleteDir(const std::string& path, bool recursive)
{
    std::string real = ResolveCase(FileSystem::FixPath(path));
    struct stat info;
    // A link to a folder is not a folder here: it is never entered.
    if (real.empty() || ::lstat(real.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (recursive) return DeleteTree(this, real);
    return ::rmdir(real.c_str()) == 0;
}

bool FileFactory::CreateDir(const std::string& path, bool)
{
    std::string real = ResolveCase(FileSystem::FixPath(path));
    return !real.empty() && ::mkdir(real.c_str(), 0777) == 0;
}

bool FileFactory::RenameDir(const std::string& from, const std::string& to)
{
    return RenameFile(from, to);
}

int FileFactory::GetFileSize(const std::string& path)
{
    struct stat info;
    if (!Status(ResolveCase(FileSystem::FixPath(path)), info)) return -1;
    return info.st_size > INT32_MAX ? INT32_MAX : static_cast<int>(info.st_size);
}

int FileFactory::GetFileType(const std::string& path)
{
    return TypeOf(ResolveCase(path));
}

int FileFactory::GetFileTime(const std::string& path)
{
    struct stat info;
    if (!Status(ResolveCase(FileSystem::FixPath(path)), info)) return -1;
    return static_cast<int>(static_cast<uint32_t>(info.st_mtime));
}

int FileFactory::GetFileMode(const std::string& path)
{
    struct stat info;
    if (!Status(ResolveCase(FileSystem::FixPath(path)), info)) return -1;
    return static_cast<int>(info.st_mode);
}

bool FileFactory::SetFileMode(const std::string& path, int mode)
{
    std::string real = ResolveCase(FileSystem::FixPath(path));
    return !real.empty() && ::chmod(real.c_str(), static_cast<mode_t>(mode) & 07777) == 0;
}

Directory* FileFactory::LoadDir(const std::string& path)
{
    std::string real = ResolveCase(FileSystem::FixPath(path));
    if (real.empty()) return nullptr;
    DIR* folder = ::opendir(real.c_str());
    if (folder == nullptr) return nullptr;
    Directory* listing = new Directory;
    while (struct dirent* entry = ::readdir(folder))
    {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        listing->files.push_back(name);
    }
    ::closedir(folder);
    return listing;
}
