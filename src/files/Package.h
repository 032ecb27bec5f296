#pragma once
#include <map>
#include <memory>
#include <string>

#include "files/PackageFile.h"

class Bank;

// A zip archive mounted as a read-only folder: its entries appear under the
// archive's path without extension, behind what is on disk. Each read
// decompresses the entry into memory.
class Package
{
public:
    Package(const std::string& path, const std::string& password);
    // Closes the package (rewriting it when modified).
    virtual ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Releases the archive and unmounts every entry. When modified, the
    // archive is first rewritten with every entry stored uncompressed; the
    // original is replaced only when every entry was read and written, else
    // it stays as it was and the answer is false. An archive listed only in
    // part, or with no entries, is never rewritten.
    virtual bool Close();
    // Lists the archive's entries in place of any earlier listing, which
    // leaves the mount map; false, with "Failed to load " + path, when the
    // archive cannot be opened. Only Load mounts. A damaged directory that
    // stops the listing early gives a warning; the entries listed are mounted.
    virtual bool Open();

    // Opens and mounts the archive at path (made real); null when it cannot
    // be opened. The caller owns the package, and deleting it unmounts it; the
    // program keeps its game's packages mounted for the whole run and never
    // deletes them (they are read-only, so nothing is lost at exit).
    static Package* Load(const std::string& path, const std::string& password = "");

    bool modified = false;  // Close rewrites the archive
    bool verified = false;  // an encrypted entry of more than 100 bytes has passed its CRC-32 check
    std::string path;       // real path of the archive, case kept
    std::string password;   // "" for none
    std::map<std::string, std::unique_ptr<PackageFile>> entries;  // lower-case stored name -> entry; the root under ""
    PackageFile* root = nullptr;  // entries[""] while open

private:
    friend class PackageFile;

    // The entry's bytes, checked against its sizes and CRC-32; null on any fault.
    Bank* ReadEntry(const PackageFile* file);
    Bank* ReadEncryptedEntry(unsigned long long compressedsize, unsigned long long size, int method, unsigned long crc,
                             bool timecheck, unsigned long dosdate);
    bool Rewrite();
    // Deletes every entry and its registrations.
    void Unmount();

    void* reader = nullptr;            // minizip unzFile; null when closed
    bool partial = false;              // the directory listed fewer entries than the archive holds
    unsigned long long archivesize = 0;  // bytes of the archive file when opened
};
