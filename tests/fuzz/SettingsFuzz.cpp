// Settings files from arbitrary bytes, read from disk by SettingsFile::Load.
#include "FuzzSupport.h"
#include "core/BankStream.h"
#include "core/Ref.h"
#include "files/SettingsFile.h"

// Lines as the engine's line writer writes them (the settings file's own writer).
std::vector<std::string> FuzzSeeds()
{
    Ref<BankStream> stream = Ref<BankStream>::Adopt(BankStream::Create(nullptr, true));
    for (const char* line : {"screenwidth=1024", "  name = value with blanks ", "novalue=", "=nokey", "a=b=c"})
        stream->WriteLine(line);
    Bank* bank = stream->GetBank();
    return {std::string(bank->GetBuffer(), static_cast<size_t>(bank->GetSize())), "key=value\nother=1\rlast=2"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SettingsFile::Load(FuzzFile("fuzz.cfg", data, size));
    return 0;
}
