#include "files/FileSystem.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Bank.h"
#include "core/Debug.h"
#include "core/Ref.h"
#include "core/Stream.h"
#include "core/String.h"
#include "files/Directory.h"
#include "files/FileFactory.h"
#include "files/PackageFactory.h"

namespace {
// The factories in the order they are asked: the disk, then the packages.
// Made on first use, so no file operation can come before them, and never
// freed (a factory has no public destructor), so that file access from static
// destructors stays safe.
const std::vector<FileFactory*>& Factories()
{
    static const auto* factories = new std::vector<FileFactory*>{new FileFactory, new PackageFactory};
    return *factories;
}

enum class Order
{
    DiskFirst,
    PackagesFirst,
};

// Asks the factories in turn and returns the first answer that counts; none when no answer does.
template <class Answer, class Ask, class Counts>
Answer FirstAnswer(Ask ask, Counts counts, Answer none, Order order = Order::DiskFirst)
{
    const std::vector<FileFactory*>& factories = Factories();
    for (size_t i = 0; i < factories.size(); ++i)
    {
        FileFactory* factory = factories[order == Order::DiskFirst ? i : factories.size() - 1 - i];
        Answer answer = ask(factory);
        if (counts(answer)) return answer;
    }
    return none;
}

template <class Ask>
bool AnySucceeds(Ask ask, Order order = Order::DiskFirst)
{
    return FirstAnswer(ask, [](bool succeeded) { return succeeded; }, false, order);
}

// Result is a pointer, or a std::unique_ptr for what the caller owns.
template <class Result, class Ask>
Result FirstNonNull(Ask ask, Order order = Order::DiskFirst)
{
    return FirstAnswer<Result>(ask, [](const Result& result) { return result != nullptr; }, Result(), order);
}

// A folder of CopyDir's source as it stood before the copy began.
struct SourceFolder
{
    struct Entry
    {
        std::string name;
        int type;                              // FileSystem::File or FileSystem::Dir
        std::unique_ptr<SourceFolder> folder;  // the listing of a folder entry
    };
    bool listed = false;  // false when the folder could not be listed
    std::vector<Entry> entries;
};

SourceFolder ListTree(const std::string& folder)
{
    SourceFolder tree;
    std::unique_ptr<Directory> listing = FileSystem::LoadDir(folder);
    if (listing == nullptr) return tree;
    tree.listed = true;
    for (const std::string& name : listing->files)
    {
        std::string entry = folder + "/" + name;
        int type = FileSystem::GetFileType(entry);
        if (type == FileSystem::File)
            tree.entries.push_back({name, type, nullptr});
        else if (type == FileSystem::Dir)
            tree.entries.push_back({name, type, std::make_unique<SourceFolder>(ListTree(entry))});
    }
    return tree;
}

// Copies a listed tree into destination in the listing's order and stops at
// the first failure. Its files go beside filedestination: the caller's text
// as written at the top, the fixed path further down.
bool CopyTree(const SourceFolder& tree, const std::string& source, const std::string& destination,
              const std::string& filedestination)
{
    if (!tree.listed) return false;
    if (FileSystem::GetFileType(destination) != FileSystem::Dir && !FileSystem::CreateDir(destination, true))
        return false;
    for (const SourceFolder::Entry& entry : tree.entries)
    {
        std::string from = source + "/" + entry.name;
        std::string to = destination + "/" + entry.name;
        bool copied = entry.type == FileSystem::File ? FileSystem::CopyFile(from, filedestination + "/" + entry.name)
                                                     : CopyTree(*entry.folder, from, to, to);
        if (!copied) return false;
    }
    return true;
}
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
    // The segments kept, last first: joined once at the end, so a long path costs its length.
    std::vector<const std::string*> kept;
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
        kept.push_back(&segment);
    }
    // Levels left over climbed above "/".
    if (pending > 0 || segments.empty() || !segments[0].empty()) return "";
    std::string result = "/";
    for (size_t i = kept.size(); i-- > 0;)
    {
        result += *kept[i];
        if (i > 0) result += "/";
    }
    return result;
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
        // Two blanks after the full stop: the engine's fixed text.
        Debug::Warning("Failed to get current directory.  Check directory permissions.");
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
    std::string real = RealPath(path);
    return FirstNonNull<Stream*>([&](FileFactory* f) { return f->ReadFile(real); });
}

Stream* FileSystem::WriteFile(const std::string& path)
{
    std::string real = RealPath(path);
    return FirstNonNull<Stream*>([&](FileFactory* f) { return f->WriteFile(real); }, Order::PackagesFirst);
}

bool FileSystem::CreateFile(const std::string& path)
{
    std::string real = RealPath(path);
    return AnySucceeds([&](FileFactory* f) { return f->CreateFile(real); });
}

bool FileSystem::CreateDir(const std::string& path, bool recursive)
{
    std::string real = RealPath(path);
    if (!recursive) return AnySucceeds([&](FileFactory* f) { return f->CreateDir(real, false); }, Order::PackagesFirst);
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

std::unique_ptr<Directory> FileSystem::LoadDir(const std::string& path)
{
    std::string real = RealPath(path);
    return FirstNonNull<std::unique_ptr<Directory>>([&](FileFactory* f) { return f->LoadDir(real); });
}

int FileSystem::GetFileType(const std::string& path)
{
    std::string real = RealPath(path);
    return FirstAnswer([&](FileFactory* f) { return f->GetFileType(real); }, [](int type) { return type > 0; }, 0);
}

int FileSystem::GetFileSize(const std::string& path)
{
    std::string real = RealPath(path);
    return FirstAnswer([&](FileFactory* f) { return f->GetFileSize(real); }, [](int size) { return size >= 0; }, -1);
}

int FileSystem::GetFileTime(const std::string& path)
{
    std::string real = RealPath(path);
    return FirstAnswer([&](FileFactory* f) { return f->GetFileTime(real); }, [](int time) { return time > 0; }, 0);
}

int FileSystem::GetFileMode(const std::string& path)
{
    std::string real = RealPath(path);
    return FirstAnswer([&](FileFactory* f) { return f->GetFileMode(real); }, [](int mode) { return mode > 0; }, 0);
}

Stream* FileSystem::OpenFile(const std::string& path)
{
    return FirstNonNull<Stream*>([&](FileFactory* f) { return f->OpenFile(path); });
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

bool FileSystem::SetFileMode(const std::string& path, int mode)
{
    return AnySucceeds([&](FileFactory* f) { return f->SetFileMode(path, mode); });
}

bool FileSystem::CopyDir(const std::string& from, const std::string& to)
{
    std::string source = FixPath(from);
    // The whole tree is listed before anything is made: a destination inside
    // the source (at any depth) then never shows up in a listing, so the copy
    // does not copy its own copies ever deeper.
    SourceFolder tree = ListTree(source);
    return CopyTree(tree, source, FixPath(to), to);
}

Bank* FileSystem::LoadBank(const std::string& path)
{
    Ref<Stream> stream = Ref<Stream>::Adopt(ReadFile(path));
    if (stream == nullptr) return nullptr;
    Ref<Bank> bank = Ref<Bank>::Adopt(Bank::Create(stream->GetSize()));
    if (bank->GetSize() > 0) stream->Read(bank->GetBuffer(), bank->GetSize());
    return bank.Detach();
}

std::string FileSystem::LoadFile(const std::string& path)
{
    Stream* stream = ReadFile(path);
    if (stream == nullptr) return "";
    std::string text = stream->ReadAll();
    stream->Release();
    return text;
}
