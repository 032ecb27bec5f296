// Banks and streams over them from arbitrary bytes: the zlib data that
// Bank::Decompress inflates, the bank record Bank::Read reads, and every
// typed read of a bank stream.
#include "FuzzSupport.h"
#include "core/Bank.h"
#include "core/BankStream.h"
#include "core/Ref.h"

namespace {
std::string BytesOf(Bank* bank)
{
    return std::string(bank->GetBuffer() != nullptr ? bank->GetBuffer() : "", static_cast<size_t>(bank->GetSize()));
}
}

// Written by the engine's own writers of these formats.
std::vector<std::string> FuzzSeeds()
{
    Ref<Bank> bank = Ref<Bank>::Adopt(Bank::Create(96));
    for (int i = 0; i < bank->GetSize(); ++i) bank->PokeByte(i, (i * 7) ^ (i >> 2));
    Ref<Bank> packed = Ref<Bank>::Adopt(bank->Compress());
    Ref<BankStream> record = Ref<BankStream>::Adopt(BankStream::Create(nullptr, true));
    bank->Write(record);
    record->WriteInt(-1);
    record->WriteFloat(1.5f);
    record->WriteString("text");
    record->WriteLine("line");
    return {BytesOf(packed), BytesOf(record->GetBank())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BankStream* stream = FuzzStream(data, size);
    Bank* bank = stream->GetBank();
    Refusing([&] {
        Bank* unpacked = bank->Decompress();
        if (unpacked != nullptr) unpacked->Release();
    });
    Refusing([&] {
        Bank record;
        record.Read(stream);
    });
    stream->Seek(0);
    Refusing([&] {
        while (!stream->Eof())
        {
            switch (stream->ReadUChar() % 6)
            {
            case 0: stream->ReadInt(); break;
            case 1: stream->ReadFloat(); break;
            case 2: stream->ReadString(); break;
            case 3: stream->ReadLine(); break;
            case 4: stream->ReadUShort(); break;
            default: stream->Seek(stream->GetPos() + stream->ReadUChar()); break;
            }
        }
    });
    stream->Release();
    return 0;
}
