#include "files/FileFactory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "core/Stream.h"
#include "files/Directory.h"
#include "files/FileSystem.h"

namespace {
Stream* OpenStream(const std::string& path, const char* openmode, int streammode)
{
    FILE* file = std::fopen(path.c_str(), openmode);
    if (file == nullptr) return nullptr;
    return new Stream(file, streammode);
}

bool Status(const std::string& path, struct stat& info)
{
    return ::stat(path.c_str(), &info) == 0;
}
}

Stream* FileFactory::ReadFile(const std::string& path)
{
    if (GetFileType(path) != 1) return nullptr;
    return OpenStream(path, "rb", Stream::ReadMode);
}

Stream* FileFactory::WriteFile(const std::string& path)
{
    return OpenStream(path, "w+b", Stream::WriteMode);
}

Stream* FileFactory::OpenFile(const std::string& path)
{
    if (GetFileType(path) != 1) return nullptr;
    return OpenStream(path, "r+b", Stream::ReadWriteMode);
}

bool FileFactory::DeleteFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool FileFactory::CreateFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

bool FileFactory::CopyFile(const std::string& from, const std::string& to)
{
    Stream* source = ReadFile(FileSystem::FixPath(from));
    if (source == nullptr) return false;
    Stream* destination = WriteFile(FileSystem::FixPath(to));
    if (destination == nullptr)
    {
        source->Release();
        return false;
    }
    char buffer[65536];
    while (!source->Eof())
    {
        int count = std::min(static_cast<int>(sizeof(buffer)), source->GetSize() - source->GetPos());
        source->Read(buffer, count);
        destination->Write(buffer, count);
    }
    bool written = destination->Flush();
    source->Release();
    destination->Release();
    return written;
}

bool FileFactory::RenameFile(const std::string& from, const std::string& to)
{
    return std::rename(FileSystem::FixPath(from).c_str(), FileSystem::FixPath(to).c_str()) == 0;
}

bool FileFactory::DeleteDir(const std::string& path, bool recursive)
{
    if (recursive)
    {
        // lstat, not FileSystem::GetFileType: a link to a folder is removed, never followed.
        Directory* listing = LoadDir(path);
        if (listing != nullptr)
        {
            for (const std::string& name : listing->files)
            {
                std::string entry = path + "/" + name;
                struct stat info;
                if (::lstat(entry.c_str(), &info) != 0) continue;
                bool removed = S_ISDIR(info.st_mode) ? DeleteDir(entry, true) : DeleteFile(entry);
                if (!removed)
                {
                    delete listing;
                    return false;
                }
            }
            delete listing;
        }
    }
    return ::rmdir(FileSystem::FixPath(path).c_str()) == 0;
}

bool FileFactory::CreateDir(const std::string& path, bool)
{
    return ::mkdir(FileSystem::FixPath(path).c_str(), 0777) == 0;
}

bool FileFactory::RenameDir(const std::string& from, const std::string& to)
{
    return std::rename(FileSystem::FixPath(from).c_str(), FileSystem::FixPath(to).c_str()) == 0;
}

int FileFactory::GetFileSize(const std::string& path)
{
    struct stat info;
    if (!Status(FileSystem::FixPath(path), info)) return -1;
    return static_cast<int>(info.st_size);
}

int FileFactory::GetFileType(const std::string& path)
{
    struct stat info;
    if (!Status(path, info)) return 0;
    if (S_ISDIR(info.st_mode)) return 2;
    if (S_ISREG(info.st_mode)) return 1;
    return 0;
}

int FileFactory::GetFileTime(const std::string& path)
{
    struct stat info;
    if (!Status(FileSystem::FixPath(path), info)) return -1;
    return static_cast<int>(static_cast<uint32_t>(info.st_mtime));
}

int FileFactory::GetFileMode(const std::string& path)
{
    struct stat info;
    if (!Status(FileSystem::FixPath(path), info)) return -1;
    return static_cast<int>(info.st_mode);
}

bool FileFactory::SetFileMode(const std::string& path, int mode)
{
    return ::chmod(FileSystem::FixPath(path).c_str(), static_cast<mode_t>(mode) & 07777) == 0;
}

Directory* FileFactory::LoadDir(const std::string& path)
{
    DIR* folder = ::opendir(FileSystem::FixPath(path).c_str());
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
