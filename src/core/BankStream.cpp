#include "core/BankStream.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "core/Debug.h"

BankStream::BankStream(Bank* bank, bool ownsbank)
{
    // Released rather than deleted with the stream: whoever else took a reference keeps the bank alive.
    if (bank == nullptr)
        ownedbank = Ref<Bank>::Adopt(new Bank);
    else if (ownsbank)
        ownedbank = Ref<Bank>::Adopt(bank);
    this->bank = bank != nullptr ? bank : ownedbank.Get();
}

BankStream* BankStream::Create(Bank* bank, bool ownsbank)
{
    return new BankStream(bank, ownsbank);
}

void BankStream::Seek(int newposition)
{
    if (newposition < 0) return;
    if (newposition > bank->size) Debug::Error("Bankstream overrun error.");
    position = newposition;
}

int BankStream::GetSize()
{
    return bank->size;
}

bool BankStream::Eof()
{
    return position >= bank->size;
}

void BankStream::Read(void* buffer, int count)
{
    if (count < 0) Debug::Error("Illegal stream read size.");
    if (static_cast<long long>(position) + count > bank->size) Debug::Error("Bankstream overrun error.");
    const char* source = bank->data.get() + position;
    // The typed reads move 1, 2 or 4 bytes: fixed sizes copy without a library call.
    switch (count)
    {
    case 0: return;
    case 1: std::memcpy(buffer, source, 1); break;
    case 2: std::memcpy(buffer, source, 2); break;
    case 4: std::memcpy(buffer, source, 4); break;
    // The buffer may lie in this very bank (a bank read from a stream over itself).
    default: std::memmove(buffer, source, static_cast<size_t>(count)); break;
    }
    position += count;
}

void BankStream::Write(const void* buffer, int count)
{
    if (count < 0) Debug::Error("Illegal stream write size.");
    long long end = static_cast<long long>(position) + count;
    if (end > INT_MAX) Debug::Error("Bank resize error.");
    if (count == 0) return;
    // The bytes may lie in this very bank (a bank written onto a stream over
    // itself): growing it may move its block, so they are found again by their offset.
    const char* from = static_cast<const char*>(buffer);
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(buffer);
    std::uintptr_t block = reinterpret_cast<std::uintptr_t>(bank->data.get());
    bool inside =
        bank->data != nullptr && address >= block && address - block < static_cast<std::uintptr_t>(bank->size);
    std::uintptr_t offset = inside ? address - block : 0;
    if (end > bank->size) bank->Resize(static_cast<int>(end));
    if (inside) from = bank->data.get() + offset;
    std::memmove(bank->data.get() + position, from, static_cast<size_t>(count));
    position += count;
}
