#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Bank.h"
#include "core/Ref.h"

class Package;
class Stream;

// One entry of a mounted zip package, registered in the process-wide mount
// map under its lower-case full path. Owned by its package.
class PackageFile
{
public:
    PackageFile(Package* package, int type, const std::string& name);
    // Leaves the mount map when its entry there is still this file.
    virtual ~PackageFile();
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    // The entry mounted under path (any case); null when none or path is "".
    static PackageFile* Find(const std::string& path);
    // A new memory stream over the entry's bytes (owning its bank), or null
    // when the entry cannot be read, is damaged or the password is wrong.
    Stream* ReadFile();

    Package* package;
    int type;                           // FileSystem::File, or FileSystem::Dir for the package root
    std::string name;                   // as stored in the archive, folders included; "" for the root
    Ref<Bank> data;                     // the bytes, held only while the package rewrites its archive
    std::string mountpath;              // lower-case full path it is registered under
    std::vector<PackageFile*> children;  // not filled: archive folders are not file-system folders

private:
    friend class Package;
    friend class PackageFactory;

    // Lower-case full path -> entry; a later registration replaces an earlier one.
    static std::map<std::string, PackageFile*>& MountMap();

    // Where the first archive entry whose name matches without regard to case lies.
    uint64_t directoryoffset = 0;
    uint64_t entrynumber = 0;
};
