#include "files/PackageFile.h"

#include "core/Bank.h"
#include "core/BankStream.h"
#include "core/String.h"
#include "files/FileSystem.h"
#include "files/Package.h"

PackageFile::PackageFile(Package* package, int type, const std::string& name)
    : package(package), type(type), name(name)
{
}

PackageFile::~PackageFile()
{
    auto& mounts = MountMap();
    auto entry = mounts.find(mountpath);
    if (entry != mounts.end() && entry->second == this) mounts.erase(entry);
}

std::map<std::string, PackageFile*>& PackageFile::MountMap()
{
    // Never freed: the program's packages stay mounted until the process ends,
    // and their entries leave this map as they are deleted, also during exit.
    static std::map<std::string, PackageFile*>* mounts = new std::map<std::string, PackageFile*>;
    return *mounts;
}

PackageFile* PackageFile::Find(const std::string& path)
{
    if (path.empty()) return nullptr;
    auto& mounts = MountMap();
    auto entry = mounts.find(String::Lower(path));
    return entry != mounts.end() ? entry->second : nullptr;
}

Stream* PackageFile::ReadFile()
{
    if (type != FileSystem::File || package == nullptr) return nullptr;
    Bank* bank = package->ReadEntry(this);
    if (bank == nullptr) return nullptr;
    return BankStream::Create(bank, true);
}
