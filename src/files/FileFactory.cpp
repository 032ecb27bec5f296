#include "files/FileFactory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/Stream.h"
#include "core/String.h"
#include "files/Directory.h"
#include "files/FileSystem.h"

namespace {
// Block size of CopyFile.
const int CopyBlockSize = 65536;
// Folder listings kept for case-insensitive lookups; all are dropped when full.
const size_t MaxCachedFolders = 256;
// A folder changed more recently than this is listed afresh each time.
const time_t FolderSettleSeconds = 2;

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

// Join in place, so that a path built level by level costs its length, not its length squared.
void Append(std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += name;
}

// The entry names of a folder as they are on disk, without "." and "..";
// false when it cannot be listed.
bool ListFolder(const std::string& folder, std::vector<std::string>& names)
{
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return false;
    while (struct dirent* entry = ::readdir(listing))
    {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(listing);
    return true;
}

// Lower-case entry names of one folder -> the smallest real name of that
// spelling (so the answer does not depend on the listing order).
using CaseIndex = std::unordered_map<std::string, std::string>;

CaseIndex ListIgnoringCase(const std::string& folder)
{
    CaseIndex index;
    std::vector<std::string> names;
    ListFolder(folder, names);
    for (const std::string& name : names)
    {
        std::string& known = index[String::Lower(name)];
        if (known.empty() || name < known) known = name;
    }
    return index;
}

// Listings kept while their folder is unchanged (same inode, modification and
// change times), so that repeated lookups -- every package read asks the disk
// first -- cost one status query instead of a listing.
struct CachedFolder
{
    dev_t device;
    ino_t inode;
    struct timespec modified;
    struct timespec changed;
    CaseIndex index;
};

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::mutex folderlock;

// Guarded by folderlock. Never freed, so lookups during static destruction stay safe.
std::unordered_map<std::string, CachedFolder>& CachedFolders()
{
    static auto* folders = new std::unordered_map<std::string, CachedFolder>;
    return *folders;
}

// The entry of folder whose name equals name without regard to case; "" when
// none does. info is the folder's status, just taken.
std::string FindEntryIgnoringCase(const std::string& folder, const struct stat& info, const std::string& name)
{
    std::string place = folder.empty() ? "." : folder;
    if (!S_ISDIR(info.st_mode)) return "";
    std::string wanted = String::Lower(name);
    std::lock_guard<std::mutex> guard(folderlock);
    auto& cachedfolders = CachedFolders();
    auto cached = cachedfolders.find(place);
    if (cached == cachedfolders.end() || cached->second.device != info.st_dev || cached->second.inode != info.st_ino ||
        !SameTime(cached->second.modified, info.st_mtim) || !SameTime(cached->second.changed, info.st_ctim))
    {
        CachedFolder fresh{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim, ListIgnoringCase(place)};
        // Timestamps are coarse: a folder changed within the last moments may
        // change again without a new time, so its listing is not kept.
        time_t now = std::time(nullptr);
        bool settled = info.st_mtim.tv_sec < now - FolderSettleSeconds && info.st_ctim.tv_sec < now - FolderSettleSeconds;
        if (!settled)
        {
            if (cached != cachedfolders.end()) cachedfolders.erase(cached);
            auto match = fresh.index.find(wanted);
            return match != fresh.index.end() ? match->second : "";
        }
        if (cachedfolders.size() >= MaxCachedFolders) cachedfolders.clear();
        cached = cachedfolders.insert_or_assign(place, std::move(fresh)).first;
    }
    auto match = cached->second.index.find(wanted);
    return match != cached->second.index.end() ? match->second : "";
}

// A caller's path fixed and found on disk; a path of separators alone is the
// root, which FixPath would leave empty.
std::string DiskPath(const std::string& path)
{
    std::string fixed = FileSystem::FixPath(path);
    if (fixed.empty() && !path.empty()) fixed = "/";
    return FileFactory::ResolveCase(fixed);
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
// The names come from the disk and are used as they are, never fixed again.
bool DeleteTree(const std::string& folder)
{
    std::vector<std::string> names;
    if (!ListFolder(folder, names)) return ::rmdir(folder.c_str()) == 0;
    for (const std::string& name : names)
    {
        std::string entry = folder + "/" + name;
        struct stat info;
        if (::lstat(entry.c_str(), &info) != 0) continue;
        bool removed = S_ISDIR(info.st_mode) ? DeleteTree(entry) : ::unlink(entry.c_str()) == 0;
        if (!removed) return false;
    }
    return ::rmdir(folder.c_str()) == 0;
}
}

std::string FileFactory::ResolveCase(const std::string& path)
{
    return Resolve(path, nullptr);
}

std::string FileFactory::Resolve(const std::string& path, bool* exists)
{
    if (exists != nullptr) *exists = true;
    if (path.empty() || Exists(path)) return path;
    std::string fixed = FileSystem::FixPath(path);
    if (fixed.empty()) return path;
    bool absolute = fixed[0] == '/';
    std::vector<std::string> segments = String::Split(absolute ? fixed.substr(1) : fixed, "/");
    // The first count levels are the start of the fixed path: ends[count] long.
    std::vector<size_t> ends(segments.size() + 1, absolute ? 1 : 0);
    for (size_t count = 1; count <= segments.size(); ++count)
        ends[count] = ends[count - 1] + (count > 1 ? 1 : 0) + segments[count - 1].size();
    auto prefix = [&](size_t count) { return fixed.substr(0, ends[count]); };

    // Usually only the last levels are missing (a packaged file, a file about
    // to be written): find the deepest level that exists as written, trying
    // the deepest first. A level exists only when every level above it does,
    // so the search goes up in steps that double and then halves the range
    // left: a long path below a missing folder costs a few status queries,
    // not one (of a path as long) for each of its levels.
    size_t existing = 0;
    size_t missing = (fixed == path && !segments.empty() ? segments.size() - 1 : segments.size()) + 1;
    struct stat info;
    bool found = false;
    auto probe = [&](size_t level) {
        struct stat status;
        if (::stat(prefix(level).c_str(), &status) != 0)
        {
            missing = level;
            return false;
        }
        existing = level;
        info = status;
        found = true;
        return true;
    };
    for (size_t step = 1; missing > 1; step *= 2)
        if (probe(missing > step ? missing - step : 1)) break;
    while (missing - existing > 1) probe(existing + (missing - existing) / 2);
    std::string resolved = prefix(existing);
    if (!found && ::stat(resolved.empty() ? "." : resolved.c_str(), &info) != 0) info.st_mode = 0;
    if (existing == segments.size()) return resolved;  // only the separators differed

    for (size_t i = existing; i < segments.size(); ++i)
    {
        const std::string& segment = segments[i];
        // Below a level found in another case the name may exist as written, and then it wins.
        struct stat exact;
        if (i > existing && ::stat(Join(resolved, segment).c_str(), &exact) == 0)
        {
            Append(resolved, segment);
            info = exact;
            continue;
        }
        std::string match = segment == "." || segment == ".." ? segment : FindEntryIgnoringCase(resolved, info, segment);
        if (match.empty())
        {
            // Nothing below a missing level can exist: the rest stays as written.
            for (size_t j = i; j < segments.size(); ++j) Append(resolved, segments[j]);
            if (exists != nullptr) *exists = false;
            return resolved;
        }
        Append(resolved, match);
        if (i + 1 < segments.size() && ::stat(resolved.c_str(), &info) != 0) info.st_mode = 0;
    }
    return resolved;
}

Stream* FileFactory::ReadFile(const std::string& path)
{
    bool exists = false;
    std::string real = Resolve(path, &exists);
    if (!exists || TypeOf(real) != FileSystem::File) return nullptr;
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
    std::string source = DiskPath(from);
    std::string destination = DiskPath(to);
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
    std::string source = DiskPath(from);
    std::string destination = DiskPath(to);
    return std::rename(source.c_str(), destination.c_str()) == 0;
}

bool FileFactory::DeleteDir(const std::string& path, bool recursive)
{
    std::string real = DiskPath(path);
    struct stat info;
    // A link to a folder is not a folder here: it is never entered.
    if (real.empty() || ::lstat(real.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // The root folder is never emptied, however the path names it ("/", "../..").
    struct stat root;
    if (::stat("/", &root) == 0 && info.st_dev == root.st_dev && info.st_ino == root.st_ino) return false;
    if (recursive) return DeleteTree(real);
    return ::rmdir(real.c_str()) == 0;
}

bool FileFactory::CreateDir(const std::string& path, bool)
{
    std::string real = DiskPath(path);
    return !real.empty() && ::mkdir(real.c_str(), 0777) == 0;
}

bool FileFactory::RenameDir(const std::string& from, const std::string& to)
{
    return RenameFile(from, to);
}

int FileFactory::GetFileSize(const std::string& path)
{
    struct stat info;
    if (!Status(DiskPath(path), info)) return -1;
    return info.st_size > INT32_MAX ? INT32_MAX : static_cast<int>(info.st_size);
}

int FileFactory::GetFileType(const std::string& path)
{
    bool exists = false;
    std::string real = Resolve(path, &exists);
    return exists ? TypeOf(real) : 0;
}

int FileFactory::GetFileTime(const std::string& path)
{
    struct stat info;
    if (!Status(DiskPath(path), info)) return -1;
    // A time a 32-bit count cannot hold is no time at all, rather than a wrapped one.
    if (info.st_mtime < 0 || info.st_mtime > INT32_MAX) return -1;
    return static_cast<int>(info.st_mtime);
}

int FileFactory::GetFileMode(const std::string& path)
{
    struct stat info;
    if (!Status(DiskPath(path), info)) return -1;
    return static_cast<int>(info.st_mode);
}

bool FileFactory::SetFileMode(const std::string& path, int mode)
{
    std::string real = DiskPath(path);
    return !real.empty() && ::chmod(real.c_str(), static_cast<mode_t>(mode) & 07777) == 0;
}

std::unique_ptr<Directory> FileFactory::LoadDir(const std::string& path)
{
    std::string real = DiskPath(path);
    if (real.empty()) return nullptr;
    auto listing = std::make_unique<Directory>();
    if (!ListFolder(real, listing->files)) return nullptr;
    return listing;
}
