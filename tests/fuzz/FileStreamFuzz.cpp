// File streams from arbitrary bytes: a file on disk read through FileSystem
// with every typed read, in an order the file's own bytes choose.
#include "FuzzSupport.h"
#include "core/BankStream.h"
#include "core/Ref.h"
#include "core/Stream.h"
#include "files/FileSystem.h"

// Written by the engine's own stream writer.
std::vector<std::string> FuzzSeeds()
{
    Ref<BankStream> stream = Ref<BankStream>::Adopt(BankStream::Create(nullptr, true));
    stream->WriteLine("first line");
    stream->WriteInt(1234567);
    stream->WriteString("zero-terminated");
    stream->WriteFloat(-2.5f);
    stream->WriteUShort(65535);
    stream->WriteUChar(7);
    Bank* bank = stream->GetBank();
    return {std::string(bank->GetBuffer(), static_cast<size_t>(bank->GetSize())), "a\rb\r\nc\nd\0e"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Stream* stream = FileSystem::ReadFile(FuzzFile("fuzz.bin", data, size));
    if (stream == nullptr) return 0;
    Refusing([&] {
        char buffer[16];
        while (!stream->Eof())
        {
            // Seeks go forward only, so every run ends.
            switch (stream->ReadUChar() % 12)
            {
            case 0: stream->ReadInt(); break;
            case 1: stream->ReadShort(); break;
            case 2: stream->ReadUShort(); break;
            case 3: stream->ReadUInt(); break;
            case 4: stream->ReadFloat(); break;
            case 5: stream->ReadString(); break;
            case 6: stream->ReadString(stream->ReadUChar()); break;
            case 7: stream->ReadLine(); break;
            case 8: stream->ReadLong(); break;
            case 9: stream->Seek(stream->GetPos() + stream->ReadUChar()); break;
            case 10: stream->Read(buffer, stream->ReadUChar() % static_cast<int>(sizeof(buffer) + 1)); break;
            default: stream->ReadAll(); break;
            }
        }
    });
    stream->Release();
    return 0;
}
