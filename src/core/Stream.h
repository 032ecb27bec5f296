#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/Object.h"

// The engine's byte and text stream over a file. Memory streams derive from it
// and replace only the six primitives (GetPos, Seek, GetSize, Eof, Read,
// Write); every typed read and write is built on them, little-endian.
class Stream : public Object
{
public:
    // How a file stream was opened.
    static constexpr int ReadMode = 1;       // "rb"
    static constexpr int WriteMode = 2;      // "w+b"
    static constexpr int ReadWriteMode = 3;  // "r+b"

    // Takes ownership of an open file; the size is measured at once.
    Stream(FILE* file, int mode);
    ~Stream() override;

    virtual int GetPos();
    // A negative position is ignored; a file may be positioned past its end.
    virtual void Seek(int position);
    virtual int GetSize();
    virtual bool Eof();
    virtual unsigned char ReadUChar();
    virtual int ReadInt();
    virtual short ReadShort();
    virtual unsigned short ReadUShort();
    virtual unsigned int ReadUInt();
    virtual unsigned long ReadULong();
    virtual long ReadLong();
    virtual float ReadFloat();
    // Up to a zero byte (length 0) or at most length characters.
    virtual std::string ReadString(int length = 0);
    // Up to LF, CR, CR LF or a zero byte.
    virtual std::string ReadLine();
    // Every byte from the position to the end, in one read; "" at or past the end.
    std::string ReadAll();
    virtual void Read(void* buffer, int count);
    virtual void Write(const void* buffer, int count);
    virtual void WriteUChar(int value);
    virtual void WriteInt(int value);
    virtual void WriteFloat(float value);
    // The characters and a zero byte.
    virtual void WriteString(const std::string& text);
    // The characters and CR LF.
    virtual void WriteLine(const std::string& text);
    virtual void WriteUShort(int value);

    // Pushes buffered bytes to the file; false when any write so far fell short.
    bool Flush();

protected:
    // For streams that do not wrap a file.
    Stream() = default;
    // Grows the size to the position after a typed write.
    void RaiseSize();
    void NoteWriteFailure() { writefailed = true; }

    FILE* file = nullptr;
    int pos = 0;
    int mode = 0;
    int size = 0;

private:
    enum class LastAccess : unsigned char { None, Read, Write };
    void PrepareAccess(LastAccess access);

    LastAccess lastaccess = LastAccess::None;  // a read-write file needs a seek between the two
    bool writefailed = false;
};
