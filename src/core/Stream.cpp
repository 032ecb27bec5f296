/*
 * Moves bytes between a C file and the engine's values, keeping its own position and size, on
 * which the end checks rely. The typed reads and writes all pass through Read and Write, which
 * check the count, ready the file for the direction wanted and advance the position. Integers and
 * floats are copied in the machine's own byte order. Reads end in an error or a zero when the data
 * runs out, while write failures are remembered for Flush to report.
 */
#include "core/Stream.h"

#include <climits>
#include <cstring>

#include "core/Debug.h"
#include "core/System.h"

namespace {
template <class T>
T ReadValue(Stream* stream)
{
    // Zeroed first, since Read leaves the tail of the buffer untouched when the stream ends inside
    // it.
    T value{};
    stream->Read(&value, sizeof(T));
    return value;
}

// Positions are 32-bit: a count that would carry one past INT_MAX stops there.
int Advance(int position, int count)
{
    // Summed in 64 bits: 2147483000 + 1000 would overflow an int, and here gives 2147483647.
    long long end = static_cast<long long>(position) + count;
    return end > INT_MAX ? INT_MAX : static_cast<int>(end);
}
}

Stream::Stream(FILE* file, int mode) : file(file), mode(mode)
{
    if (file == nullptr) return;
    std::fseek(file, 0, SEEK_END);
    long end = std::ftell(file);
    // A stream covers at most 2^31-1 bytes.
    size = end > 0 ? static_cast<int>(end > INT_MAX ? INT_MAX : end) : 0;
    std::fseek(file, 0, SEEK_SET);
}

Stream::~Stream()
{
    if (file == nullptr) return;
    // fclose writes out what is still buffered, so a failed write may show up only here.
    if (std::fclose(file) != 0)
    {
        // A destructor cannot raise the error, so the report stops at the printed line.
        System::Print("Error: Error closing file.");
    }
    file = nullptr;
}

// C requires a repositioning between a read and a write on the same file, in either order; seeking
// to pos provides it without moving the stream.
void Stream::PrepareAccess(LastAccess access)
{
    // "w+b" and "r+b" files both read and write.
    if (mode != ReadMode && lastaccess != LastAccess::None && lastaccess != access)
        std::fseek(file, pos, SEEK_SET);
    lastaccess = access;
}

int Stream::GetPos()
{
    return pos;
}

void Stream::Seek(int position)
{
    if (position < 0) return;
    if (std::fseek(file, position, SEEK_SET) == 0)
        pos = position;
    else
        pos = static_cast<int>(std::ftell(file));
    // The fseek above already allows either direction next.
    lastaccess = LastAccess::None;
}

int Stream::GetSize()
{
    return size;
}

bool Stream::Eof()
{
    return GetPos() >= GetSize();
}

void Stream::Read(void* buffer, int count)
{
    if (count < 0) Debug::Error("Illegal stream read size.");
    if (count == 0) return;
    int available = count;
    // A read across the end is cut short: with size 10, pos 8 and count 4, two bytes arrive, yet
    // the position moves to 12.
    if (static_cast<int64_t>(pos) + count > size) available = size - pos;
    if (available <= 0) Debug::Error("Stream read error.");
    PrepareAccess(LastAccess::Read);
    // Asked for as one item, so anything less than all the available bytes counts as failure.
    if (std::fread(buffer, static_cast<size_t>(available), 1, file) != 1) Debug::Error("Stream read error.");
    pos = Advance(pos, count);
}

std::string Stream::ReadAll()
{
    std::string bytes;
    int remaining = GetSize() - GetPos();
    if (remaining <= 0) return bytes;
    bytes.resize(static_cast<size_t>(remaining));
    Read(&bytes[0], remaining);
    return bytes;
}

void Stream::Write(const void* buffer, int count)
{
    if (count < 0) Debug::Error("Illegal stream write size.");
    if (count == 0) return;
    PrepareAccess(LastAccess::Write);
    if (std::fwrite(buffer, static_cast<size_t>(count), 1, file) != 1) NoteWriteFailure();
    pos = Advance(pos, count);
    if (pos > size) size = pos;
}

bool Stream::Flush()
{
    // The failure sticks: a later flush that succeeds still answers false.
    if (file != nullptr && std::fflush(file) != 0) writefailed = true;
    return !writefailed;
}

void Stream::RaiseSize()
{
    int position = GetPos();
    if (position > size) size = position;
}

unsigned char Stream::ReadUChar()
{
    return ReadValue<unsigned char>(this);
}

int Stream::ReadInt()
{
    // With size 10, position 6 reads the last four bytes; position 7 gives 0 and stays put, so a
    // caller cannot tell this from a stored 0.
    if (GetPos() > GetSize() - 4) return 0;
    return ReadValue<int32_t>(this);
}

unsigned int Stream::ReadUInt()
{
    if (GetPos() > GetSize() - 4) return 0;
    return ReadValue<uint32_t>(this);
}

float Stream::ReadFloat()
{
    if (GetPos() > GetSize() - 4) return 0.0f;
    return ReadValue<float>(this);
}

short Stream::ReadShort()
{
    if (GetPos() > GetSize() - 2) return 0;
    return ReadValue<int16_t>(this);
}

unsigned short Stream::ReadUShort()
{
    if (GetPos() > GetSize() - 2) return 0;
    return ReadValue<uint16_t>(this);
}

unsigned long Stream::ReadULong()
{
    Debug::Error("Do not use this function.");
}

long Stream::ReadLong()
{
    Debug::Error("Do not use this function.");
}

std::string Stream::ReadString(int length)
{
    std::string text;
    if (Eof()) return text;
    if (GetPos() > GetSize() - 4) return text;
    while (!Eof())
    {
        unsigned char c = ReadUChar();
        if (c == 0) break;
        text += static_cast<char>(c);
        // A length of 0 or less means no limit. Stopping at the limit leaves a following zero byte
        // unread.
        if (length > 0 && static_cast<int>(text.size()) >= length) break;
    }
    return text;
}

std::string Stream::ReadLine()
{
    std::string text;
    if (Eof()) return text;
    unsigned char c = 0;
    while (!Eof())
    {
        c = ReadUChar();
        if (c == 0 || c == 10 || c == 13) break;
        text += static_cast<char>(c);
    }
    // A 13 may be half of a 13, 10 pair: the next byte is read, and put back by seeking if it
    // belongs to the next line.
    if (c == 13 && !Eof())
    {
        int position = GetPos();
        if (ReadUChar() != 10) Seek(position);
    }
    return text;
}

void Stream::WriteUChar(int value)
{
    // Keeps the low 8 bits: 300 is written as 44.
    unsigned char byte = static_cast<unsigned char>(value);
    Write(&byte, 1);
    RaiseSize();
}

void Stream::WriteUShort(int value)
{
    uint16_t word = static_cast<uint16_t>(value);
    Write(&word, 2);
    RaiseSize();
}

void Stream::WriteInt(int value)
{
    int32_t word = value;
    Write(&word, 4);
    RaiseSize();
}

void Stream::WriteFloat(float value)
{
    Write(&value, 4);
    RaiseSize();
}

void Stream::WriteString(const std::string& text)
{
    // An empty text writes just the terminator. ReadString stops at the first zero, so one inside
    // the text would cut it there.
    Write(text.data(), static_cast<int>(text.size()));
    WriteUChar(0);
    RaiseSize();
}

void Stream::WriteLine(const std::string& text)
{
    Write(text.data(), static_cast<int>(text.size()));
    WriteUChar(13);
    WriteUChar(10);
}
