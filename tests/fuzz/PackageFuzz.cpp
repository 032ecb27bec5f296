// Zip packages (stored, deflated and encrypted entries) from arbitrary bytes:
// mounted, every entry read, then rewritten. A rewrite that reports success
// must keep every entry that could be read, byte for byte.
#include <cstdlib>
#include <map>

#include "FuzzSupport.h"
#include "core/Stream.h"
#include "files/FileSystem.h"
#include "files/Package.h"
#include "files/PackageFile.h"
#include "fixtures/ZipWriter.h"
#include "support/TestSupport.h"

namespace {
const char* const Password = "pw";

// The bytes of every entry that can be read, by lower-case name.
std::map<std::string, std::string> ReadEntries(Package* package)
{
    std::map<std::string, std::string> read;
    for (auto& [key, file] : package->entries)
    {
        if (file->type != FileSystem::File) continue;
        Stream* stream = file->ReadFile();
        if (stream == nullptr) continue;
        read[key] = stream->ReadAll();
        stream->Release();
    }
    return read;
}
}

std::vector<std::string> FuzzSeeds()
{
    const std::vector<std::vector<ZipEntry>> archives = {
        {{"Scripts/App.lua", "function App:Start() return true end"}, {"plain.txt", "stored bytes", "", false}},
        {{"locked.bin", std::string(200, 'x') + "secret", Password}, {"open.txt", "open"}},
        {{"described.bin", "sizes after the data", Password, true, true}, {"Folder/", ""}},
    };
    TempDir folder;
    std::vector<std::string> seeds;
    for (size_t i = 0; i < archives.size(); ++i)
    {
        std::string path = folder / ("seed" + std::to_string(i) + ".zip");
        if (WriteZip(path, archives[i])) seeds.push_back(ReadWholeFile(path));
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = FuzzFile("fuzz.zip", data, size);
    Package* package = Package::Load(path, Password);
    if (package == nullptr) return 0;
    std::map<std::string, std::string> listed = ReadEntries(package);
    package->modified = true;
    bool rewritten = package->Close();
    delete package;
    if (!rewritten) return 0;

    // Rewritten stored and unencrypted: it opens without the password.
    Package* again = Package::Load(path);
    if (again == nullptr) std::abort();
    std::map<std::string, std::string> kept = ReadEntries(again);
    delete again;
    for (const auto& [key, bytes] : listed)
    {
        auto found = kept.find(key);
        if (found == kept.end() || found->second != bytes) std::abort();
    }
    return 0;
}
