#pragma once
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Object.h"

class Stream;

// A resizable block of bytes with typed little-endian access at byte offsets.
// Vertex data, pixels, samples, network messages and package entries live in
// banks. Every access outside the block reports "Illegal bank offset.".
class Bank : public Object
{
public:
    // An empty bank: size 0, no block.
    Bank();
    ~Bank() override;
    Bank(const Bank&) = delete;
    Bank& operator=(const Bank&) = delete;

    // A bank of size bytes, not cleared (one reference for the caller).
    static Bank* Create(int size);

    std::string GetClassName() const override { return "Bank"; }

    // Sets every byte to 0; the size stays.
    virtual void Clear();
    virtual int GetSize() const { return size; }
    // Keeps the bytes up to the smaller size; new bytes are not cleared.
    virtual bool Resize(int newsize);
    virtual void PokeByte(int offset, int value);
    virtual void PokeShort(int offset, int value);
    virtual void PokeInt(int offset, int value);
    virtual void PokeFloat(int offset, float value);
    // The characters and a zero byte.
    virtual void PokeString(int offset, const std::string& text);
    // Append at the end, growing the bank.
    virtual void AddInt(int value);
    virtual void AddFloat(float value);
    virtual void AddString(const std::string& text);
    virtual unsigned char PeekByte(int offset);
    virtual unsigned short PeekShort(int offset);
    virtual int PeekInt(int offset);
    virtual float PeekFloat(int offset);
    // Up to a zero byte or the end of the bank; "" at or past the end.
    virtual std::string PeekString(int offset);
    // A new bank: the size (4 bytes) and the zlib data. Null, with an error
    // line, when compression fails.
    virtual Bank* Compress();
    // A new bank from the output of Compress. Null, with an error line, when
    // the data is damaged or does not give exactly the recorded size.
    virtual Bank* Decompress();
    // A new bank with the same bytes.
    virtual Bank* Copy();
    virtual void CopyTo(int sourceoffset, Bank* destination, int destinationoffset, int count);
    virtual void PokeMem(int offset, const void* source, int count);
    virtual void PeekMem(int offset, void* destination, int count);

    // The size as an int, then the bytes.
    void Write(Stream* stream) override;
    // Replaces the contents with a record written by Write.
    void Read(Stream* stream) override;

    // The block itself, for code that fills or uploads it; null when the size is 0.
    char* GetBuffer() { return data.get(); }
    const char* GetBuffer() const { return data.get(); }

    // Resize that answers false instead of reporting when the block cannot be
    // had (sizes that come from untrusted data); the bank is unchanged then.
    bool TryResize(int newsize);

private:
    friend class BankStream;

    // Reports "Illegal bank offset." unless [offset, offset + width) lies in the bank.
    void CheckRange(int offset, long long width) const;

    // Frees a block of the C allocator, which Resize grows in place where it can.
    struct FreeBlock
    {
        void operator()(char* block) const { std::free(block); }
    };

    int size = 0;
    int capacity = 0;                         // bytes of the block, at least size
    std::unique_ptr<char[], FreeBlock> data;  // capacity bytes; null when the size is 0
};
