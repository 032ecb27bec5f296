// Reading through the engine's file layer against the plain C library, and
// package entries against the same files on disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/Bank.h"
#include "core/BankStream.h"
#include "core/Stream.h"
#include "files/FileSystem.h"
#include "files/Package.h"
#include "fixtures/ZipWriter.h"
#include "support/TestSupport.h"

namespace {
const int BigFileSize = 64 << 20;
const int BlockSize = 64 << 10;
const int BankSize = 16 << 20;
const int EntryCount = 2000;
const int EntrySize = 4096;
// A little more than the disk factory's wait before it keeps a changed folder's listing.
const int SettleSeconds = 3;

// A scratch folder with the test data, made on first use and removed at exit;
// the working folder meanwhile.
class Scratch
{
public:
    static Scratch& Get()
    {
        static Scratch scratch;
        return scratch;
    }

    // Waits until the folders made here count as unchanged for a while (their
    // change times cannot be dated back), so that their listings are kept.
    void WaitUntilSettled() { std::this_thread::sleep_until(made + std::chrono::seconds(SettleSeconds)); }

    TempDir folder;

private:
    ScopedWorkingFolder working{folder.Path()};
    std::chrono::steady_clock::time_point made;

    Scratch()
    {
        WriteBigFile();
        WriteEntries();
        // An installed game's folders are not changing while it runs: date
        // them back so the disk factory's folder listings count as settled.
        struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        for (const char* place : {"", "/Loose", "/Loose/Models"})
            ::utimensat(AT_FDCWD, (folder.Path() + place).c_str(), past, 0);
        Package::Load("Assets.zip");
        made = std::chrono::steady_clock::now();
    }

    void WriteBigFile()
    {
        std::vector<char> block(BlockSize);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 13);
        FILE* file = std::fopen((folder / "big.bin").c_str(), "wb");
        for (int written = 0; written < BigFileSize; written += BlockSize) std::fwrite(block.data(), 1, block.size(), file);
        std::fclose(file);
    }

    // The same files in Assets.zip (mounted as Assets/) and in Loose/ on disk.
    void WriteEntries()
    {
        std::vector<ZipEntry> entries;
        std::string bytes(EntrySize, '\0');
        for (int i = 0; i < EntryCount; ++i)
        {
            for (int j = 0; j < EntrySize; ++j) bytes[j] = static_cast<char>("abcdefgh"[(i + j / 7) % 8] + (j % 3));
            std::string name = "Models/entry" + std::to_string(i) + ".mdl";
            entries.emplace_back(name, bytes);
            folder.Write("Loose/" + name, bytes);
        }
        WriteZip(folder / "Assets.zip", entries);
    }
};

void StreamReadBlocks(benchmark::State& state)
{
    std::string path = Scratch::Get().folder / "big.bin";
    std::vector<char> buffer(BlockSize);
    for (auto _ : state)
    {
        Stream* stream = FileSystem::ReadFile(path);
        while (!stream->Eof()) stream->Read(buffer.data(), BlockSize);
        stream->Release();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BigFileSize));
}
BENCHMARK(StreamReadBlocks)->Unit(benchmark::kMillisecond);

void FreadBlocks(benchmark::State& state)
{
    std::string path = Scratch::Get().folder / "big.bin";
    std::vector<char> buffer(BlockSize);
    for (auto _ : state)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        while (std::fread(buffer.data(), 1, buffer.size(), file) == buffer.size())
        {
        }
        std::fclose(file);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BigFileSize));
}
BENCHMARK(FreadBlocks)->Unit(benchmark::kMillisecond);

void BankStreamReadInt(benchmark::State& state)
{
    Bank* bank = Bank::Create(BankSize);
    bank->Clear();
    BankStream* stream = BankStream::Create(bank, true);
    const int count = BankSize / 4;
    for (auto _ : state)
    {
        stream->Seek(0);
        int sum = 0;
        for (int i = 0; i < count; ++i) sum += stream->ReadInt();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
    stream->Release();
}
BENCHMARK(BankStreamReadInt)->Unit(benchmark::kMillisecond);

// Every entry opened by name and read whole, from "Assets" (package) or "Loose" (disk).
void ReadAllEntries(benchmark::State& state, const std::string& place, const std::string& folder = "/Models/entry",
                    const std::string& extension = ".mdl")
{
    Scratch::Get();
    std::vector<std::string> paths;
    for (int i = 0; i < EntryCount; ++i) paths.push_back(place + folder + std::to_string(i) + extension);
    std::vector<char> buffer(EntrySize);
    for (auto _ : state)
    {
        for (const std::string& path : paths)
        {
            Stream* stream = FileSystem::ReadFile(path);
            stream->Read(buffer.data(), stream->GetSize());
            stream->Release();
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

void PackageReadAll(benchmark::State& state)
{
    ReadAllEntries(state, "Assets");
}
BENCHMARK(PackageReadAll)->Unit(benchmark::kMillisecond);

void DiskReadAll(benchmark::State& state)
{
    ReadAllEntries(state, "Loose");
}
BENCHMARK(DiskReadAll)->Unit(benchmark::kMillisecond);

// The same disk files named in another case: each level is found through the
// case-insensitive fallback.
void DiskReadAllOtherCase(benchmark::State& state)
{
    Scratch::Get().WaitUntilSettled();
    ReadAllEntries(state, "loose", "/MODELS/Entry", ".MDL");
}
BENCHMARK(DiskReadAllOtherCase)->Unit(benchmark::kMillisecond);
}
