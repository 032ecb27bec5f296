#include "files/Package.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "core/Bank.h"
#include "core/Debug.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileFactory.h"
#include "files/FileSystem.h"
#include "files/PackageFactory.h"
#include "files/ZipDecryption.h"

namespace {
// Name buffer of the entry listing.
const int EntryNameBufferSize = 10240;
// Encrypted entries larger than this prove the password once they pass their CRC-32 check.
const unsigned long long VerifyingEntrySize = 100;
// Deflate never expands data by more than about 1032:1; a declared size
// beyond this cannot be genuine.
const unsigned long long MaxInflateRatio = 1040;
const unsigned long long InflateSlack = 64;
// Flag bits of an entry.
const unsigned long EncryptedFlag = 1;
const unsigned long DataDescriptorFlag = 8;
// Compression methods we read.
const int StoredMethod = 0;
const int DeflatedMethod = Z_DEFLATED;

unzFile Reader(void* reader)
{
    return static_cast<unzFile>(reader);
}

// The sizes an entry declares must be possible for its method and archive.
bool PlausibleSizes(int method, unsigned long long compressed, unsigned long long size, unsigned long long archive,
                    bool encrypted)
{
    if (size > INT_MAX || compressed > archive) return false;
    unsigned long long payload = compressed;
    if (encrypted)
    {
        if (payload < static_cast<unsigned long long>(ZipDecryption::HeaderSize)) return false;
        payload -= ZipDecryption::HeaderSize;
    }
    if (method == StoredMethod) return payload == size;
    if (method == DeflatedMethod) return size <= payload * MaxInflateRatio + InflateSlack;
    return false;
}

// Inflates raw deflate data into exactly size bytes.
bool InflateExactly(const unsigned char* input, size_t inputsize, char* output, size_t size)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    unsigned char spare = 0;
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = static_cast<uInt>(inputsize);
    stream.next_out = size > 0 ? reinterpret_cast<Bytef*>(output) : &spare;
    stream.avail_out = static_cast<uInt>(size);
    int status = inflate(&stream, Z_FINISH);
    bool complete = status == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return complete;
}

bool MatchesCrc(const Bank* bank, unsigned long crc)
{
    uLong computed = crc32(0L, Z_NULL, 0);
    if (bank->GetSize() > 0)
        computed = crc32(computed, reinterpret_cast<const Bytef*>(bank->GetBuffer()), static_cast<uInt>(bank->GetSize()));
    return computed == crc;
}
}

Package::Package(const std::string& path, const std::string& password) : path(path), password(password)
{
}

Package::~Package()
{
    Close();
}

Package* Package::Load(const std::string& path, const std::string& password)
{
    auto package = std::make_unique<Package>(FileSystem::RealPath(path), password);
    if (!package->Open()) return nullptr;
    PackageFactory::RegisterPackage(package.get());
    return package.release();
}

bool Package::Open()
{
    if (reader != nullptr)
    {
        unzClose(Reader(reader));
        reader = nullptr;
    }
    std::string disk = FileFactory::ResolveCase(path);
    struct stat info;
    if (::stat(disk.c_str(), &info) == 0 && S_ISREG(info.st_mode)) reader = unzOpen64(disk.c_str());
    if (reader == nullptr)
    {
        // The engine's fixed text for this failure, without the "Error: " prefix.
        System::Print("Failed to load " + path);
        return false;
    }
    archivesize = static_cast<unsigned long long>(info.st_size);

    // An earlier listing, mounted or not, makes way for the new one.
    Unmount();
    entries[""] = std::make_unique<PackageFile>(this, FileSystem::Dir, "");
    root = entries[""].get();

    // The archive's end record says how many entries its directory holds; a
    // damaged directory stops the listing before that.
    unz_global_info64 global;
    unsigned long long declared = unzGetGlobalInfo64(Reader(reader), &global) == UNZ_OK ? global.number_entry : 0;
    unsigned long long listed = 0;
    bool readable = true;

    // Reading an entry finds the first one whose name matches without regard to case.
    std::map<std::string, unz64_file_pos> firstpositions;
    std::vector<char> name(EntryNameBufferSize);
    for (int status = unzGoToFirstFile(Reader(reader)); status == UNZ_OK; status = unzGoToNextFile(Reader(reader)))
    {
        unz_file_info64 entryinfo;
        if (unzGetCurrentFileInfo64(Reader(reader), &entryinfo, name.data(), EntryNameBufferSize - 1, nullptr, 0,
                                    nullptr, 0) != UNZ_OK)
        {
            readable = false;
            break;
        }
        ++listed;
        name[EntryNameBufferSize - 1] = 0;
        std::string stored = name.data();
        // A nameless entry would take the root's key; it cannot be reached anyway.
        if (stored.empty()) continue;
        std::string key = String::Lower(stored);
        unz64_file_pos position{};
        unzGetFilePos64(Reader(reader), &position);
        firstpositions.emplace(key, position);

        auto file = std::make_unique<PackageFile>(this, FileSystem::File, stored);
        file->directoryoffset = firstpositions[key].pos_in_zip_directory;
        file->entrynumber = firstpositions[key].num_of_file;
        // A later name of the same spelling takes the key.
        entries[key] = std::move(file);
    }
    partial = !readable || listed != declared;
    if (partial)
        Debug::Warning("Package \"" + path + "\" is damaged: its directory lists " +
                       String::FromInt64(static_cast<int64_t>(listed)) + " of its " +
                       String::FromInt64(static_cast<int64_t>(declared)) + " entries.");
    return true;
}

Bank* Package::ReadEntry(const PackageFile* file)
{
    if (reader == nullptr) return nullptr;
    unz64_file_pos position{file->directoryoffset, file->entrynumber};
    if (unzGoToFilePos64(Reader(reader), &position) != UNZ_OK) return nullptr;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(Reader(reader), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return nullptr;

    bool encrypted = (info.flag & EncryptedFlag) != 0;
    if (!PlausibleSizes(static_cast<int>(info.compression_method), info.compressed_size, info.uncompressed_size,
                        archivesize, encrypted))
        return nullptr;
    if (encrypted)
        return ReadEncryptedEntry(info.compressed_size, info.uncompressed_size, static_cast<int>(info.compression_method),
                                  info.crc, (info.flag & DataDescriptorFlag) != 0, info.dosDate);

    if (unzOpenCurrentFile(Reader(reader)) != UNZ_OK) return nullptr;
    Ref<Bank> bank = Ref<Bank>::Adopt(new Bank);
    int size = static_cast<int>(info.uncompressed_size);
    bool complete = bank->TryResize(size);
    if (complete && size > 0) complete = unzReadCurrentFile(Reader(reader), bank->GetBuffer(), static_cast<unsigned>(size)) == size;
    // Closing checks the CRC-32 once the whole entry was read.
    complete = unzCloseCurrentFile(Reader(reader)) == UNZ_OK && complete;
    return complete ? bank.Detach() : nullptr;
}

Bank* Package::ReadEncryptedEntry(unsigned long long compressedsize, unsigned long long size, int method,
                                  unsigned long crc, bool timecheck, unsigned long dosdate)
{
    // Raw: minizip hands over the encrypted bytes, header included.
    int rawmethod = 0, level = 0;
    if (unzOpenCurrentFile2(Reader(reader), &rawmethod, &level, 1) != UNZ_OK) return nullptr;
    std::vector<unsigned char> raw(static_cast<size_t>(compressedsize));
    bool complete = unzReadCurrentFile(Reader(reader), raw.data(), static_cast<unsigned>(raw.size())) ==
                    static_cast<int>(raw.size());
    unzCloseCurrentFile(Reader(reader));
    if (!complete) return nullptr;

    ZipDecryption decryption(password);
    decryption.Decrypt(raw.data(), raw.size());
    // The last header byte repeats the top byte of the CRC-32, or of the file
    // time when the sizes follow the data: most wrong passwords stop here.
    unsigned char check = static_cast<unsigned char>(timecheck ? (dosdate >> 8) & 0xff : (crc >> 24) & 0xff);
    if (raw[ZipDecryption::HeaderSize - 1] != check) return nullptr;

    const unsigned char* payload = raw.data() + ZipDecryption::HeaderSize;
    size_t payloadsize = raw.size() - ZipDecryption::HeaderSize;
    Ref<Bank> bank = Ref<Bank>::Adopt(new Bank);
    complete = bank->TryResize(static_cast<int>(size));
    if (complete)
    {
        if (method == StoredMethod)
        {
            if (payloadsize > 0) bank->PokeMem(0, payload, static_cast<int>(payloadsize));
        }
        else
            complete = InflateExactly(payload, payloadsize, bank->GetBuffer(), static_cast<size_t>(size));
    }
    if (!complete || !MatchesCrc(bank, crc)) return nullptr;
    if (size > VerifyingEntrySize) verified = true;
    return bank.Detach();
}

bool Package::Close()
{
    bool result = true;
    if (reader != nullptr)
    {
        if (modified) result = Rewrite();
        if (reader != nullptr) unzClose(Reader(reader));
        reader = nullptr;
    }
    Unmount();
    return result;
}

void Package::Unmount()
{
    auto& mounts = PackageFile::MountMap();
    if (root != nullptr)
    {
        // The root's second registration, under the bare mount path.
        std::string mountpath = String::Lower(FileSystem::StripExt(path));
        auto entry = mounts.find(mountpath);
        if (entry != mounts.end() && entry->second == root) mounts.erase(entry);
    }
    // Each entry leaves the mount map as it is deleted.
    entries.clear();
    root = nullptr;
}

bool Package::Rewrite()
{
    // Rewritten from a partial listing, or with nothing in it, the archive would
    // lose entries that are still there: it stays as it is.
    bool complete = !partial;
    int files = 0;
    for (auto& entry : entries)
    {
        PackageFile* file = entry.second.get();
        if (file->type != FileSystem::File) continue;
        ++files;
        if (file->data != nullptr) continue;
        file->data = Ref<Bank>::Adopt(ReadEntry(file));
        if (file->data == nullptr) complete = false;
    }
    if (files == 0) complete = false;
    unzClose(Reader(reader));
    reader = nullptr;

    // Written beside the archive and moved over it only when whole, so a
    // failure never costs the package.
    std::string disk = FileFactory::ResolveCase(path);
    std::string temporary = disk + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back(0);
    int descriptor = complete ? ::mkstemp(name.data()) : -1;
    if (descriptor >= 0)
    {
        struct stat original;
        if (::stat(disk.c_str(), &original) == 0) ::fchmod(descriptor, original.st_mode & 07777);
        ::close(descriptor);
        temporary = name.data();
        zipFile writer = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
        complete = writer != nullptr;
        for (auto& entry : entries)
        {
            const PackageFile* file = entry.second.get();
            if (!complete) break;
            if (file->data == nullptr) continue;
            complete = zipOpenNewFileInZip(writer, file->name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                           StoredMethod, 0) == ZIP_OK &&
                       zipWriteInFileInZip(writer, file->data->GetBuffer(),
                                           static_cast<unsigned>(file->data->GetSize())) == ZIP_OK &&
                       zipCloseFileInZip(writer) == ZIP_OK;
        }
        if (writer != nullptr) complete = zipClose(writer, nullptr) == ZIP_OK && complete;
        complete = complete && std::rename(temporary.c_str(), disk.c_str()) == 0;
        if (!complete) ::unlink(temporary.c_str());
    }
    else
        complete = false;
    if (!complete) return Debug::Failure("Failed to save package \"" + path + "\".");
    return true;
}
