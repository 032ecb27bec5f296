#include "files/FileSystem.h"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "files/Directory.h"
#include "files/FileFactory.h"
#include "files/PackageFactory.h"

namespace {
// Disk first, then packages. Built once and never freed.
std::vector<FileFactory*>& Factories()
{
    static auto* factories = new std::vector<FileFactory*>;
    return *factories;
}

// Lower-case real path -> replacement path; nothing adds entries yet.
std::map<std::string, std::string> substitutions;

std::string Substitute(const std::string& realpath)
{
    if (substitutions.empty()) return realpath;
    auto it = substitutions.find(String::Lower(realpath));
    return it != substitutions.end() ? it->second : realpath;
}

const std::vector<FileFactory*>& GetFactories()
{
    FileSystem::RegisterFactories();
    return Factories();
}

template <class Operation>
bool AnySucceeds(Operation operation)
{
    for (FileFactory* factory : GetFactories())
        if (operation(factory)) return true;
    return false;
}

template <class Result, class Operation>
Result* FirstNonNull(Operation operation)
{
    for (FileFactory* factory : GetFactories())
        if (Result* result = operation(factory)) return result;
    return nullptr;
}
}

// Registers the factories during static initialisation, before any use.
struct FileFactoryInit
{
    FileFactoryInit() { FileSystem::RegisterFactories(); }
};
static FileFactoryInit filefactoryinit;

void FileSystem::RegisterFactories()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    Factories().push_back(new FileFactory);
    Factories().push_back(new PackageFactory);
}

std::string FileSystem::FixPath(const std::string& path)
{
    if (path.empty()) return path;
    std::string fixed = String::Replace(path, "\\", "/");
    while (fixed.find("//") != std::string::npos) fixed = String::Replace(fixed, "//", "/");
    if (!fixed.empty() && fixed.back() == '/') fixed.pop_back();
    return fixed;
}

std::string FileSystem::RealPath(const std::string& path)
{
    std::string text = FixPath(path);
    bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    if (!absolute)
    {
        std::string folder = GetDir();
        if (folder.empty()) return "";
        // Fixed again: the root folder "/" would leave a doubled separator.
        text = FixPath(folder + "/" + text);
    }
    // The root, which FixPath leaves empty.
    if (text.empty()) text = "/";

    // Segment 0 is the empty text before the leading "/": the root.
    std::vector<std::string> segments = String::Split(text, "/");
    int pending = 0;
    std::string result;
    for (size_t i = segments.size(); i-- > 1;)
    {
        const std::string& segment = segments[i];
        if (segment == ".") continue;
        if (segment == "..")
        {
            ++pending;
            continue;
        }
        if (pending > 0)
        {
            --pending;
            continue;
        }
        result = result.empty() ? segment : segment + "/" + result;
    }
    // Levels left over climbed above "/".
    if (pending > 0 || segments.empty() || !segments[0].empty()) return "";
    return "/" + result;
}

std::string FileSystem::ExtractDir(const std::string& path)
{
    std::string fixed = FixPath(path);
    size_t slash = fixed.rfind('/');
    return slash == std::string::npos ? "" : fixed.substr(0, slash);
}

std::string FileSystem::ExtractExt(const std::string& path)
{
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? "" : path.substr(dot + 1);
}

std::string FileSystem::StripDir(const std::string& path)
{
    std::string fixed = String::Replace(path, "\\", "/");
    size_t slash = fixed.rfind('/');
    return slash == std::string::npos ? fixed : fixed.substr(slash + 1);
}

std::string FileSystem::StripExt(const std::string& path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) return path;
    size_t slash = path.rfind('/');
    size_t backslash = path.rfind('\\');
    if (slash != std::string::npos && slash > dot) return path;
    if (backslash != std::string::npos && backslash > dot) return path;
    return path.substr(0, dot);
}

std::string FileSystem::StripAll(const std::string& path)
{
    return StripExt(StripDir(path));
}

std::string FileSystem::GetDir()
{
    char* folder = ::getcwd(nullptr, 0);
    if (folder == nullptr)
    {
        System::Print("Warning: Failed to get current directory.  Check directory permissions.");
        return "";
    }
    std::string text = folder;
    std::free(folder);
    return text;
}

bool FileSystem::SetDir(const std::string& path)
{
    std::string fixed = FixPath(path);
    // Separators alone name the root, which FixPath leaves empty.
    if (fixed.empty() && !path.empty()) fixed = "/";
    return ::chdir(fixed.c_str()) == 0;
}

std::string FileSystem::GetAppDataPath()
{
    // The only place the engine reads the environment.
    const char* datahome = std::getenv("XDG_DATA_HOME");
    std::string folder;
    if (datahome != nullptr && datahome[0] == '/')
        folder = datahome;
    else
    {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == 0) return "";
        folder = std::string(home) + "/.local/share";
    }
    folder = FixPath(folder);
    if (GetFileType(folder) != Dir && !CreateDir(folder, true)) return "";
    return folder;
}

Stream* FileSystem::ReadFile(const std::string& path)
{
    std::string real = Substitute(RealPath(path));
    return FirstNonNull<Stream>([&](FileFactory* f) { return f->ReadFile(real); });
}

Stream* FileSystem::WriteFile(const std::string& path)
{
    std::string real = RealPath(path);
    const auto& factories = GetFactories();
    for (auto it = factories.rbegin(); it != factories.rend(); ++it)
        if (Stream* stream = (*it)->WriteFile(real)) return stream;
    return nullptr;
}

Stream* FileSystem::OpenFile(const std::string& path)
{
    return FirstNonNull<Stream>([&](FileFactory* f) { return f->OpenFile(path); });
}

bool FileSystem::CreateFile(const std::string& path)
{
    std::string real = RealPath(path);
    return AnySucceeds([&](FileFactory* f) { return f->CreateFile(real); });
}

bool FileSystem::DeleteFile(const std::string& path)
{
    return AnySucceeds([&](FileFactory* f) { return f->DeleteFile(path); });
}

bool FileSystem::CopyFile(const std::string& from, const std::string& to)
{
    return AnySucceeds([&](FileFactory* f) { return f->CopyFile(from, to); });
}

bool FileSystem::RenameFile(const std::string& from, const std::string& to)
{
    return AnySucceeds([&](FileFactory* f) { return f->RenameFile(from, to); });
}

bool FileSystem::RenameDir(const std::string& from, const std::string& to)
{
    return AnySucceeds([&](FileFactory* f) { return f->RenameDir(from, to); });
}

bool FileSystem::DeleteDir(const std::string& path, bool recursive)
{
    return AnySucceeds([&](FileFactory* f) { return f->DeleteDir(path, recursive); });
}

bool FileSystem::CreateDir(const std::string& path, bool recursive)
{
    std::string real = RealPath(path);
    if (!recursive)
    {
        const auto& factories = GetFactories();
        for (auto it = factories.rbegin(); it != factories.rend(); ++it)
            if ((*it)->CreateDir(real, false)) return true;
        return false;
    }
    std::vector<std::string> segments = String::Split(real, "/");
    if (segments.size() <= 1) return false;
    std::string prefix = segments[0];
    for (size_t i = 1; i < segments.size(); ++i)
    {
        prefix += "/" + segments[i];
        CreateDir(prefix, false);
        if (GetFileType(prefix) != Dir) return false;
    }
    return true;
}

bool FileSystem::CopyDir(const std::string& from, const std::string& to)
{
    std::string source = FixPath(from);
    std::string destination = FixPath(to);
    // Listed before the destination is made: a destination inside the source
    // is then not in the listing, and the copy does not copy itself forever.
    Directory* listing = LoadDir(source);
    if (listing == nullptr) return false;
    if (GetFileType(destination) != Dir && !CreateDir(destination, true))
    {
        delete listing;
        return false;
    }
    bool copied = true;
    for (const std::string& name : listing->files)
    {
        std::string entry = source + "/" + name;
        int type = GetFileType(entry);
        if (type == File)
            copied = CopyFile(entry, to + "/" + name);
        else if (type == Dir)
            copied = CopyDir(entry, destination + "/" + name);
        if (!copied) break;
    }
    delete listing;
    return copied;
}

Directory* FileSystem::LoadDir(const std::string& path)
{
    std::string real = RealPath(path);
    return FirstNonNull<Directory>([&](FileFactory* f) { return f->LoadDir(real); });
}

int FileSystem::GetFileType(const std::string& path)
{
    std::string real = Substitute(RealPath(path));
    for (FileFactory* factory : GetFactories())
    {
        int type = factory->GetFileType(real);
        if (type > 0) return type;
    }
    return 0;
}

int FileSystem::GetFileSize(const std::string& path)
{
    std::string real = Substitute(RealPath(path));
    for (FileFactory* factory : GetFactories())
    {
        int size = factory->GetFileSize(real);
        if (size >= 0) return size;
    }
    return -1;
}

int FileSystem::GetFileTime(const std::string& path)
{
    std::string real = Substitute(RealPath(path));
    for (FileFactory* factory : GetFactories())
    {
        int time = factory->GetFileTime(real);
        if (time > 0) return time;
    }
    return 0;
}

int FileSystem::GetFileMode(const std::string& path)
{
    std::string real = Substitute(RealPath(path));
    for (FileFactory* factory : GetFactories())
    {
        int mode = factory->GetFileMode(real);
        if (mode > 0) return mode;
    }
    return 0;
}

bool FileSystem::SetFileMode(const std::string& path, int mode)
{
    return AnySucceeds([&](FileFactory* f) { return f->SetFileMode(path, mode); });
}

std::string FileSystem::LoadFile(const std::string& path)
{
    Stream* stream = ReadFile(path);
    if (stream == nullptr) return "";
    std::string text = stream->ReadAll();
    stream->Release();
    return text;
}
