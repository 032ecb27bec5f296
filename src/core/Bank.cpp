#include "core/Bank.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/BankStream.h"
#include "core/Debug.h"
#include "core/Ref.h"
#include "core/Stream.h"

namespace {
// Bytes of the size header in front of compressed data.
const int CompressedHeaderSize = 4;
// zlib's deflate never expands data by more than this factor (about 1032:1),
// so a recorded size beyond it cannot be genuine.
const long long MaxInflateRatio = 1040;
const long long InflateSlack = 64;
const char* const CompressFailure = "Failed to compress bank.";
const char* const DecompressFailure = "Failed to decompress bank.";
// A bank shrunk below this fraction of its block gives the rest back.
const int ShrinkDivisor = 2;
// No block is smaller: small banks filled entry by entry (the vertex arrays
// of a brush face, a few vertices each) grow without a realloc per entry.
const long long SmallestBlock = 64;

void StoreLittleEndian(char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xff);
}
}

Bank::Bank() = default;

Bank::~Bank() = default;

Bank* Bank::Create(int size)
{
    if (size < 0) Debug::Error("Illegal bank size.");
    Bank* bank = new Bank;
    if (size > 0 && !bank->TryResize(size))
    {
        delete bank;
        Debug::Error("Memory allocation error.");
    }
    return bank;
}

bool Bank::TryResize(int newsize)
{
    if (newsize < 0) return false;
    if (newsize == 0)
    {
        data.reset();
        size = 0;
        capacity = 0;
        return true;
    }
    if (newsize > capacity || (newsize < capacity / ShrinkDivisor && capacity > SmallestBlock))
    {
        // A bank that grows past its block takes half as much again: banks
        // filled entry by entry (vertex arrays) then cost linear time in all.
        long long wanted = newsize;
        if (newsize > capacity && size > 0) wanted = std::max<long long>(newsize, capacity + capacity / 2);
        wanted = std::min<long long>(std::max(wanted, SmallestBlock), INT_MAX);
        char* block = static_cast<char*>(std::realloc(data.get(), static_cast<size_t>(wanted)));
        if (block == nullptr && wanted > newsize)
        {
            wanted = newsize;
            block = static_cast<char*>(std::realloc(data.get(), static_cast<size_t>(wanted)));
        }
        if (block == nullptr) return false;
        // realloc has moved or kept the old block: the new one replaces it without a free.
        data.release();
        data.reset(block);
        capacity = static_cast<int>(wanted);
    }
    size = newsize;
    return true;
}

bool Bank::Resize(int newsize)
{
    if (!TryResize(newsize)) Debug::Error("Bank resize error.");
    return true;
}

void Bank::Clear()
{
    if (size > 0) std::memset(data.get(), 0, static_cast<size_t>(size));
}

void Bank::CheckRange(int offset, long long width) const
{
    // Widened so that a count near INT_MAX cannot wrap into the bank.
    if (offset < 0 || width < 0 || static_cast<long long>(offset) + width > size)
        Debug::Error("Illegal bank offset.");
}

void Bank::PokeByte(int offset, int value)
{
    CheckRange(offset, 1);
    data[offset] = static_cast<char>(value);
}

void Bank::PokeShort(int offset, int value)
{
    CheckRange(offset, 2);
    uint16_t word = static_cast<uint16_t>(value);
    std::memcpy(data.get() + offset, &word, 2);
}

void Bank::PokeInt(int offset, int value)
{
    CheckRange(offset, 4);
    int32_t word = value;
    std::memcpy(data.get() + offset, &word, 4);
}

void Bank::PokeFloat(int offset, float value)
{
    CheckRange(offset, 4);
    std::memcpy(data.get() + offset, &value, 4);
}

void Bank::PokeString(int offset, const std::string& text)
{
    CheckRange(offset, static_cast<long long>(text.size()) + 1);
    std::memcpy(data.get() + offset, text.c_str(), text.size() + 1);
}

void Bank::PokeMem(int offset, const void* source, int count)
{
    CheckRange(offset, count);
    // The source may be this bank's own bytes.
    if (count > 0) std::memmove(data.get() + offset, source, static_cast<size_t>(count));
}

unsigned char Bank::PeekByte(int offset)
{
    CheckRange(offset, 1);
    return static_cast<unsigned char>(data[offset]);
}

unsigned short Bank::PeekShort(int offset)
{
    CheckRange(offset, 2);
    uint16_t word;
    std::memcpy(&word, data.get() + offset, 2);
    return word;
}

int Bank::PeekInt(int offset)
{
    CheckRange(offset, 4);
    int32_t word;
    std::memcpy(&word, data.get() + offset, 4);
    return word;
}

float Bank::PeekFloat(int offset)
{
    CheckRange(offset, 4);
    float value;
    std::memcpy(&value, data.get() + offset, 4);
    return value;
}

std::string Bank::PeekString(int offset)
{
    if (offset < 0) CheckRange(offset, 1);
    if (offset >= size) return "";
    const char* start = data.get() + offset;
    const void* zero = std::memchr(start, 0, static_cast<size_t>(size - offset));
    size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - start)
                                    : static_cast<size_t>(size - offset);
    return std::string(start, length);
}

void Bank::PeekMem(int offset, void* destination, int count)
{
    CheckRange(offset, count);
    if (count > 0) std::memcpy(destination, data.get() + offset, static_cast<size_t>(count));
}

void Bank::AddInt(int value)
{
    int end = size;
    if (end > INT_MAX - 4) Debug::Error("Bank resize error.");
    Resize(end + 4);
    PokeInt(end, value);
}

void Bank::AddFloat(float value)
{
    int end = size;
    if (end > INT_MAX - 4) Debug::Error("Bank resize error.");
    Resize(end + 4);
    PokeFloat(end, value);
}

void Bank::AddString(const std::string& text)
{
    int end = size;
    long long grown = static_cast<long long>(end) + static_cast<long long>(text.size()) + 1;
    if (grown > INT_MAX) Debug::Error("Bank resize error.");
    Resize(static_cast<int>(grown));
    PokeString(end, text);
}

Bank* Bank::Copy()
{
    Bank* bank = Create(size);
    CopyTo(0, bank, 0, size);
    return bank;
}

void Bank::CopyTo(int sourceoffset, Bank* destination, int destinationoffset, int count)
{
    if (destination == nullptr) Debug::Error("Illegal bank offset.");
    CheckRange(sourceoffset, count);
    destination->CheckRange(destinationoffset, count);
    if (count > 0)
        std::memmove(destination->data.get() + destinationoffset, data.get() + sourceoffset, static_cast<size_t>(count));
}

Bank* Bank::Compress()
{
    int n = size;
    long long bound = static_cast<long long>(n) + n / 10 + 32;
    if (bound + CompressedHeaderSize > INT_MAX) return Debug::Failure(CompressFailure);
    Ref<Bank> result = Ref<Bank>::Adopt(new Bank);
    if (!result->TryResize(static_cast<int>(bound) + CompressedHeaderSize)) return Debug::Failure(CompressFailure);
    StoreLittleEndian(result->data.get(), static_cast<uint32_t>(n));
    uLongf packed = static_cast<uLongf>(bound);
    const Bytef* source = reinterpret_cast<const Bytef*>(data != nullptr ? data.get() : "");
    if (compress2(reinterpret_cast<Bytef*>(result->data.get() + CompressedHeaderSize), &packed, source,
                  static_cast<uLong>(n), Z_DEFAULT_COMPRESSION) != Z_OK)
        return Debug::Failure(CompressFailure);
    result->TryResize(CompressedHeaderSize + static_cast<int>(packed));
    return result.Detach();
}

Bank* Bank::Decompress()
{
    // Read byte by byte so that a bank too short for the header reports an illegal offset.
    uint32_t recorded = 0;
    for (int i = 0; i < CompressedHeaderSize; ++i) recorded |= static_cast<uint32_t>(PeekByte(i)) << (8 * i);
    long long n = static_cast<int32_t>(recorded);
    long long packed = size - CompressedHeaderSize;
    if (n < 0 || n > packed * MaxInflateRatio + InflateSlack) return Debug::Failure(DecompressFailure);
    Ref<Bank> result = Ref<Bank>::Adopt(new Bank);
    if (!result->TryResize(static_cast<int>(n))) return Debug::Failure(DecompressFailure);
    // zlib wants a real address even for an empty output.
    Bytef spare = 0;
    Bytef* output = result->data != nullptr ? reinterpret_cast<Bytef*>(result->data.get()) : &spare;
    uLongf produced = static_cast<uLongf>(n);
    int status = uncompress(output, &produced, reinterpret_cast<const Bytef*>(data.get() + CompressedHeaderSize),
                            static_cast<uLong>(packed));
    if (status != Z_OK || static_cast<long long>(produced) != n) return Debug::Failure(DecompressFailure);
    return result.Detach();
}

void Bank::Write(Stream* stream)
{
    // Onto a stream over this very bank, the record still holds the bank as it
    // stands now, not the bytes the record itself overwrites while it is written.
    auto* onitself = dynamic_cast<BankStream*>(stream);
    if (onitself != nullptr && onitself->GetBank() == this)
    {
        std::vector<char> bytes(data.get(), data.get() + size);
        stream->WriteInt(static_cast<int>(bytes.size()));
        if (!bytes.empty()) stream->Write(bytes.data(), static_cast<int>(bytes.size()));
        return;
    }
    stream->WriteInt(size);
    if (size != 0) stream->Write(data.get(), size);
}

void Bank::Read(Stream* stream)
{
    int n = stream->ReadInt();
    if (n < 0) Debug::Error("Bank resize error.");
    // A count beyond the stream's end is refused before the block is allocated.
    if (n > 0 && static_cast<long long>(n) > static_cast<long long>(stream->GetSize()) - stream->GetPos())
    {
        if (dynamic_cast<BankStream*>(stream) != nullptr) Debug::Error("Bankstream overrun error.");
        Debug::Error("Stream read error.");
    }
    // From a stream over this very bank the bytes are read before the bank is resized under them.
    auto* fromitself = dynamic_cast<BankStream*>(stream);
    if (fromitself != nullptr && fromitself->GetBank() == this)
    {
        std::vector<char> bytes(static_cast<size_t>(n));
        if (n != 0) stream->Read(bytes.data(), n);
        Resize(n);
        if (n != 0) std::memcpy(data.get(), bytes.data(), bytes.size());
        return;
    }
    Resize(n);
    if (n != 0) stream->Read(data.get(), n);
}
