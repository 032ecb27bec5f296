/*
 * Serves the entries of mounted zip archives as files, finding them by lower-case path in the map
 * that PackageFile holds for the whole process. RegisterPackage fills that map from a package
 * whose entries are already listed, and the reading methods look their paths up there. Calls that
 * would change a file or folder just answer false or null.
 */
#include "files/PackageFactory.h"

#include "core/Debug.h"
#include "core/String.h"
#include "files/Directory.h"
#include "files/FileSystem.h"
#include "files/Package.h"
#include "files/PackageFile.h"

bool PackageFactory::RegisterPackage(Package* package)
{
    auto& mounts = PackageFile::MountMap();
    std::string mountpath = String::Lower(FileSystem::StripExt(package->path));
    // A package at "/game/Data.zip" puts its root under "/game/data" here and under "/game/data/"
    // in the loop, so a folder path is found with or without the final slash.
    if (package->root != nullptr) mounts[mountpath] = package->root;
    // The root comes first, under the empty key, so it is also registered under mountpath + "/".
    for (auto& entry : package->entries)
    {
        Debug::Assert(entry.second != nullptr);
        std::string key = mountpath + "/" + entry.first;
        mounts[key] = entry.second.get();
        // The entry's destructor erases the map key kept here. For the root that is the key with
        // the slash; Package::Unmount removes the bare one.
        entry.second->mountpath = key;
    }
    return true;
}

Stream* PackageFactory::ReadFile(const std::string& path)
{
    PackageFile* file = PackageFile::Find(path);
    return file != nullptr ? file->ReadFile() : nullptr;
}

Stream* PackageFactory::WriteFile(const std::string&) { return nullptr; }
Stream* PackageFactory::OpenFile(const std::string&) { return nullptr; }
bool PackageFactory::DeleteFile(const std::string&) { return false; }
bool PackageFactory::CreateFile(const std::string&) { return false; }
bool PackageFactory::CopyFile(const std::string&, const std::string&) { return false; }
bool PackageFactory::RenameFile(const std::string&, const std::string&) { return false; }
bool PackageFactory::DeleteDir(const std::string&, bool) { return false; }
bool PackageFactory::CreateDir(const std::string&, bool) { return false; }
bool PackageFactory::RenameDir(const std::string&, const std::string&) { return false; }
int PackageFactory::GetFileSize(const std::string&) { return 0; }
int PackageFactory::GetFileTime(const std::string&) { return 0; }
int PackageFactory::GetFileMode(const std::string&) { return 0; }
bool PackageFactory::SetFileMode(const std::string&, int) { return false; }

int PackageFactory::GetFileType(const std::string& path)
{
    PackageFile* file = PackageFile::Find(path);
    return file != nullptr ? file->type : 0;
}

std::unique_ptr<Directory> PackageFactory::LoadDir(const std::string& path)
{
    PackageFile* file = PackageFile::Find(path);
    if (file == nullptr || file->type != FileSystem::Dir) return nullptr;
    auto listing = std::make_unique<Directory>();
    // Nothing fills children, so a mounted root gives an empty listing, while a path that is not
    // mounted gives null.
    for (PackageFile* child : file->children) listing->files.push_back(FileSystem::StripDir(child->name));
    return listing;
}
