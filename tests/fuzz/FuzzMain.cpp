// Start-up shared by the fuzz programs: quiet printing, the game program's
// defaults, and the seed writer. With ORVANTESK_FUZZ_SEEDS=<folder> in the
// environment a fuzz program writes its seeds there and exits, so that
// scripts/sanitize can hand libFuzzer a corpus made by the format writers.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "app/Defaults.h"
#include "core/Bank.h"
#include "core/BankStream.h"
#include "core/System.h"
#include "support/TestSupport.h"

BankStream* FuzzStream(const uint8_t* data, size_t size)
{
    Bank* bank = Bank::Create(static_cast<int>(size));
    if (size > 0) bank->PokeMem(0, data, static_cast<int>(size));
    return BankStream::Create(bank, true);
}

const std::string& FuzzFolder()
{
    // Made on first use: the seed-writing run makes none.
    static std::unique_ptr<TempDir> folder = std::make_unique<TempDir>();
    return folder->Path();
}

std::string FuzzFile(const std::string& name, const uint8_t* data, size_t size)
{
    std::string path = FuzzFolder() + "/" + name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterDefaults();
    if (const char* folder = std::getenv("ORVANTESK_FUZZ_SEEDS"))
    {
        int number = 0;
        for (const std::string& seed : FuzzSeeds())
        {
            std::ofstream file(std::string(folder) + "/seed-" + std::to_string(number++), std::ios::binary);
            file.write(seed.data(), static_cast<std::streamsize>(seed.size()));
        }
        std::exit(0);
    }
    // Readers print an error line per damaged input; millions of them say nothing.
    System::SetPrintEnabled(false);
    return 0;
}
