/*
 * Walks a byte bank through resizing, bounded peeks and pokes, string reads, copying and
 * compression, then does the same for the stream that reads and writes over a bank. The tests
 * build a bank from a literal with BankOf and compare its whole contents with BytesOf, so a
 * misplaced byte shows up. Banks and streams are reference counted: a test releases what it makes,
 * except where a stream created with true has taken over its bank's reference. A stream has one
 * position for reading and writing, so a test seeks back before it reads what it wrote.
 */
#include "core/Bank.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/BankStream.h"
#include "support/TestSupport.h"

namespace {
// A bank holding exactly these bytes.
Bank* BankOf(const std::string& bytes)
{
    Bank* bank = Bank::Create(static_cast<int>(bytes.size()));
    // An empty string leaves a bank of size 0, whose buffer is null, so there is nothing to poke
    // into.
    if (!bytes.empty()) bank->PokeMem(0, bytes.data(), static_cast<int>(bytes.size()));
    return bank;
}

// The length is given explicitly so that zero bytes inside the bank survive the conversion. An
// empty bank has a null buffer, which std::string must not be built from, hence the empty literal.
std::string BytesOf(Bank* bank)
{
    return std::string(bank->GetBuffer() != nullptr ? bank->GetBuffer() : "", static_cast<size_t>(bank->GetSize()));
}
}

TEST(Bank, CreateAndResize)
{
    Bank* empty = Bank::Create(0);
    EXPECT_EQ(0, empty->GetSize());
    EXPECT_EQ(nullptr, empty->GetBuffer());
    EXPECT_EQ("Bank", empty->GetClassName());
    // With size 0 even offset 0 is out of range, since 0 + 1 exceeds 0.
    EXPECT_ENGINE_ERROR(empty->PeekByte(0), "Illegal bank offset.");
    empty->Release();

    EXPECT_ENGINE_ERROR(Bank::Create(-1), "Illegal bank size.");

    Bank* bank = BankOf("abcd");
    EXPECT_TRUE(bank->Resize(6));
    // Growing keeps the old bytes; the two new ones are left out of the comparison, so their
    // content is not promised here.
    EXPECT_EQ("abcd", BytesOf(bank).substr(0, 4));
    EXPECT_TRUE(bank->Resize(2));
    EXPECT_EQ("ab", BytesOf(bank));
    // Shrinking to nothing gives the null buffer again, the same state as Create(0).
    EXPECT_TRUE(bank->Resize(0));
    EXPECT_EQ(nullptr, bank->GetBuffer());
    EXPECT_ENGINE_ERROR(bank->Resize(-5), "Bank resize error.");
    EXPECT_EQ(0, bank->GetSize());
    bank->Release();
}

TEST(Bank, PeekAndPokeAreLittleEndianAndBounded)
{
    Bank* bank = Bank::Create(4);
    // The lowest byte goes first: 0x01020304 is stored as 04 03 02 01.
    bank->PokeInt(0, 0x01020304);
    EXPECT_EQ(std::string("\x04\x03\x02\x01", 4), BytesOf(bank));
    EXPECT_EQ(0x01020304, bank->PeekInt(0));
    bank->PokeShort(2, 0x1ABCD);  // the low 16 bits
    // The short comes back as 0xABCD, not as a negative number, so PeekShort does not extend the
    // sign.
    EXPECT_EQ(0xABCD, bank->PeekShort(2));
    // 0x1FF keeps its low 8 bits, and these read back as 255 rather than -1.
    bank->PokeByte(0, 0x1FF);
    EXPECT_EQ(0xFF, bank->PeekByte(0));
    bank->PokeFloat(0, 1.5f);
    EXPECT_EQ(1.5f, bank->PeekFloat(0));

    // Each access: offset below 0, or offset + width beyond the size.
    EXPECT_ENGINE_ERROR(bank->PeekInt(1), "Illegal bank offset.");
    EXPECT_ENGINE_ERROR(bank->PokeShort(3, 0), "Illegal bank offset.");
    EXPECT_ENGINE_ERROR(bank->PeekByte(-1), "Illegal bank offset.");
    // Offset plus width would not fit an int here, so a check that formed the sum as an int could
    // wrap and let the access through.
    EXPECT_ENGINE_ERROR(bank->PokeFloat(INT_MAX - 1, 0), "Illegal bank offset.");
    EXPECT_ENGINE_ERROR(bank->PokeString(1, "abc"), "Illegal bank offset.");  // 3 characters + zero
    char buffer[8];
    // A negative length is refused even though offset 0 lies inside the bank.
    EXPECT_ENGINE_ERROR(bank->PeekMem(0, buffer, -1), "Illegal bank offset.");
    EXPECT_ENGINE_ERROR(bank->PokeMem(2, buffer, INT_MAX), "Illegal bank offset.");
    EXPECT_ENGINE_ERROR(bank->PeekMem(1, buffer, 4), "Illegal bank offset.");
    // A length of zero is a valid request, not an error.
    bank->PeekMem(0, buffer, 0);
    bank->Release();
}

TEST(Bank, StringsAndAppends)
{
    // A new Bank starts empty, and each Add call grows it at the end: 3 bytes for "ab" and its
    // zero, then 4 for the int, then 4 for the float.
    Bank* bank = new Bank;
    bank->AddString("ab");
    EXPECT_EQ(std::string("ab\0", 3), BytesOf(bank));
    bank->AddInt(1);
    EXPECT_EQ(std::string("ab\0\x01\0\0\0", 7), BytesOf(bank));
    bank->AddFloat(2.0f);
    EXPECT_EQ(11, bank->GetSize());
    // The float begins at offset 7 (3 + 4), so typed access needs no alignment.
    EXPECT_EQ(2.0f, bank->PeekFloat(7));
    EXPECT_EQ("ab", bank->PeekString(0));
    EXPECT_EQ("b", bank->PeekString(1));
    // An offset at the end (11) or beyond it (500) gives an empty string, unlike the other peeks;
    // a negative offset is still an error.
    EXPECT_EQ("", bank->PeekString(11));
    EXPECT_EQ("", bank->PeekString(500));
    EXPECT_ENGINE_ERROR(bank->PeekString(-1), "Illegal bank offset.");
    bank->Release();

    // Without a closing zero the string stops at the bank's end instead of running on past the
    // buffer.
    Bank* unterminated = BankOf("ab");
    EXPECT_EQ("ab", unterminated->PeekString(0));
    unterminated->Release();
}

TEST(Bank, ClearCopyAndCopyTo)
{
    Bank* source = BankOf("wxyz");
    Bank* copy = source->Copy();
    EXPECT_EQ("wxyz", BytesOf(copy));
    // Clearing the copy zeroes its bytes but keeps its size, and the source stays untouched
    // because the two share no buffer.
    copy->Clear();
    EXPECT_EQ(std::string(4, '\0'), BytesOf(copy));
    EXPECT_EQ("wxyz", BytesOf(source));

    Bank* destination = Bank::Create(2);
    // The arguments are source offset, destination, destination offset and count: bytes 2 and 3 of
    // "wxyz" are "yz".
    source->CopyTo(2, destination, 0, 2);
    EXPECT_EQ("yz", BytesOf(destination));
    // Both ranges are checked: first 3 + 2 exceeds the source's 4 bytes, then 1 + 2 exceeds the
    // destination's 2.
    EXPECT_ENGINE_ERROR(source->CopyTo(3, destination, 0, 2), "Illegal bank offset.");
    EXPECT_ENGINE_ERROR(source->CopyTo(0, destination, 1, 2), "Illegal bank offset.");
    EXPECT_ENGINE_ERROR(source->CopyTo(-1, destination, 0, 1), "Illegal bank offset.");
    EXPECT_ENGINE_ERROR(source->CopyTo(0, destination, 0, -1), "Illegal bank offset.");
    EXPECT_ENGINE_ERROR(source->CopyTo(0, nullptr, 0, 1), "Illegal bank offset.");
    // Overlapping copy within one bank.
    source->CopyTo(0, source, 1, 3);
    // The first three bytes move up by one as they were before the copy. A plain forward loop
    // would read bytes it had just overwritten and give "wwww".
    EXPECT_EQ("wwxy", BytesOf(source));

    Bank* empty = new Bank;
    Bank* emptycopy = empty->Copy();
    EXPECT_EQ(0, emptycopy->GetSize());
    emptycopy->Release();
    empty->Release();
    source->Release();
    copy->Release();
    destination->Release();
}

TEST(Bank, CompressRoundTrips)
{
    // The inputs cover no bytes, one byte, a long run that packs well, and bytes with a leading
    // zero and high values, which need the explicit length of 5.
    for (const std::string& bytes : {std::string(), std::string("x"), std::string(100000, 'a'),
                                     std::string("\x00\x01\x02\xff\xfe", 5)})
    {
        Bank* bank = BankOf(bytes);
        Bank* packed = bank->Compress();
        ASSERT_NE(nullptr, packed);
        // The packed bank opens with the unpacked size as a 4-byte int; the damage tests below
        // alter exactly this field.
        EXPECT_EQ(static_cast<int>(bytes.size()), packed->PeekInt(0));
        Bank* unpacked = packed->Decompress();
        ASSERT_NE(nullptr, unpacked);
        EXPECT_EQ(bytes, BytesOf(unpacked));
        bank->Release();
        packed->Release();
        unpacked->Release();
    }
}

TEST(Bank, DecompressRefusesDamagedData)
{
    Bank* bank = BankOf(std::string(5000, 'q'));
    Bank* packed = bank->Compress();
    bank->Release();

    // Takes over the reference to the damaged bank and releases it. A refusal is a null result and
    // exactly one printed line, and a capture made for each call keeps the lines of different
    // cases apart.
    auto expectRefused = [](Bank* damaged) {
        PrintCapture capture;
        EXPECT_EQ(nullptr, damaged->Decompress());
        EXPECT_EQ(std::vector<std::string>{"Error: Failed to decompress bank."}, capture.Lines());
        damaged->Release();
    };

    Bank* shortsize = packed->Copy();  // records more bytes than the data gives
    // The intact data gives 5000 bytes, so 5001 and 4999 each miss by one: the recorded size must
    // match exactly, not merely be large enough.
    shortsize->PokeInt(0, 5001);
    expectRefused(shortsize);

    Bank* longsize = packed->Copy();  // records fewer bytes than the data gives
    longsize->PokeInt(0, 4999);
    expectRefused(longsize);

    Bank* negative = packed->Copy();
    negative->PokeInt(0, -1);
    expectRefused(negative);

    Bank* absurd = packed->Copy();  // far beyond what the data could inflate to
    absurd->PokeInt(0, INT_MAX);
    expectRefused(absurd);

    // The size field survives the cut, so the refusal has to come from the incomplete data.
    Bank* truncated = packed->Copy();
    truncated->Resize(packed->GetSize() / 2);
    expectRefused(truncated);

    Bank* garbage = packed->Copy();
    // Starting at 4 spares the recorded size. PokeByte keeps the low 8 bits, so i = 37 stores 259
    // as 3.
    for (int i = 4; i < garbage->GetSize(); ++i) garbage->PokeByte(i, i * 7);
    expectRefused(garbage);

    // A recorded size of 0 with no data behind it is refused, while a packed empty bank unpacks in
    // the round trip above; its packed form is therefore longer than the size field.
    Bank* headeronly = Bank::Create(4);
    headeronly->PokeInt(0, 0);
    expectRefused(headeronly);

    Bank* tiny = Bank::Create(3);
    // Three bytes cannot hold the size, so this ends in the bank's offset error and not in the
    // printed refusal.
    EXPECT_ENGINE_ERROR(tiny->Decompress(), "Illegal bank offset.");
    tiny->Release();
    packed->Release();
}

TEST(Bank, StreamRecordRoundTrips)
{
    Bank* bank = BankOf("hello");
    // Given no bank, the stream works over one of its own, which goes when the stream is released.
    BankStream* stream = BankStream::Create(nullptr, true);
    bank->Write(stream);
    Bank* empty = new Bank;
    empty->Write(stream);
    empty->Release();
    // A record is a 4-byte count followed by the bytes: 4 + 5 for "hello", then 4 for the empty
    // bank, 13 in all.
    EXPECT_EQ(std::string("\x05\0\0\0hello\0\0\0\0", 13), BytesOf(stream->GetBank()));

    stream->Seek(0);
    Bank* read = new Bank;
    read->Read(stream);
    EXPECT_EQ("hello", BytesOf(read));
    // Reading replaces the content rather than appending, so the empty record takes the bank from
    // 5 bytes to 0.
    read->Read(stream);
    EXPECT_EQ(0, read->GetSize());
    read->Release();
    bank->Release();
    stream->Release();
}

TEST(Bank, StreamRecordWithLyingCountIsRefused)
{
    BankStream* stream = BankStream::Create(nullptr, true);
    // The record claims 1000 bytes where only 4 follow.
    stream->WriteInt(1000);
    stream->WriteInt(7);
    stream->Seek(0);
    Bank* bank = new Bank;
    EXPECT_ENGINE_ERROR(bank->Read(stream), "Bankstream overrun error.");
    stream->Seek(0);
    // Writing at position 0 replaces the count in place; the second seek then puts the stream back
    // in front of it.
    stream->WriteInt(-4);
    stream->Seek(0);
    EXPECT_ENGINE_ERROR(bank->Read(stream), "Bank resize error.");
    EXPECT_EQ(0, bank->GetSize());
    bank->Release();
    stream->Release();
}

TEST(BankStream, PrimitivesOverABank)
{
    Bank* bank = BankOf("ab");
    BankStream* stream = BankStream::Create(bank, false);
    stream->Seek(1);
    stream->Write("WXYZ", 4);
    // A write past the end grows the bank: from position 1, four bytes end at 5, and the old "b"
    // is overwritten.
    EXPECT_EQ(5, bank->GetSize());
    EXPECT_EQ("aWXYZ", BytesOf(bank));
    EXPECT_EQ(5, stream->GetPos());
    EXPECT_TRUE(stream->Eof());
    // The end itself is a valid position, one beyond it is not. ReadUChar raises an error there,
    // whereas the wider typed reads in TypedReadsStopAtTheEnd give 0.
    stream->Seek(5);
    EXPECT_ENGINE_ERROR(stream->ReadUChar(), "Bankstream overrun error.");
    EXPECT_ENGINE_ERROR(stream->Seek(6), "Bankstream overrun error.");
    stream->Seek(-1);  // ignored, as on a file
    EXPECT_EQ(5, stream->GetPos());

    char buffer[8];
    stream->Seek(0);
    EXPECT_ENGINE_ERROR(stream->Read(buffer, -1), "Illegal stream read size.");
    EXPECT_ENGINE_ERROR(stream->Write(buffer, -1), "Illegal stream write size.");
    EXPECT_ENGINE_ERROR(stream->Read(buffer, 6), "Bankstream overrun error.");
    // A refused read or write leaves the position where it was.
    EXPECT_EQ(0, stream->GetPos());
    stream->Seek(3);
    // Position 3 plus INT_MAX does not fit an int. The read fails as an overrun, the write as a
    // resize, and the bank keeps its 5 bytes.
    EXPECT_ENGINE_ERROR(stream->Read(buffer, INT_MAX), "Bankstream overrun error.");
    EXPECT_ENGINE_ERROR(stream->Write(buffer, INT_MAX), "Bank resize error.");
    EXPECT_EQ(5, bank->GetSize());

    // The bank outlives a stream that does not own it.
    stream->Release();
    EXPECT_EQ(1, bank->GetRefCount());
    bank->Release();
}

TEST(BankStream, OwnedBankIsReleasedNotDeletedUnderOtherHolders)
{
    Bank* bank = BankOf("abc");
    // The second reference is the test's own. The stream takes over the first, so its release
    // brings the count from 2 to 1.
    bank->AddRef();
    BankStream* stream = BankStream::Create(bank, true);
    stream->Release();
    EXPECT_EQ(1, bank->GetRefCount());
    EXPECT_EQ("abc", BytesOf(bank));
    bank->Release();
}

TEST(BankStream, TypedReadsStopAtTheEnd)
{
    Bank* bank = BankOf(std::string("\x07\x00\x00\x00\x41\x42\x00", 7));
    BankStream* stream = BankStream::Create(bank, true);
    EXPECT_EQ(7, stream->ReadInt());
    EXPECT_EQ(0, stream->ReadInt());  // three bytes left: 0, position unchanged
    EXPECT_EQ(4, stream->GetPos());
    // The failed ReadInt consumed nothing, so the short still finds 41 42, which is 0x4241 with
    // the low byte first.
    EXPECT_EQ(0x4241, stream->ReadShort());
    EXPECT_EQ(0, stream->ReadUChar());
    EXPECT_TRUE(stream->Eof());
    EXPECT_EQ(0, stream->ReadUShort());
    EXPECT_EQ(0.0f, stream->ReadFloat());
    EXPECT_EQ("", stream->ReadLine());
    stream->Release();
}

// A bank written onto, or read back from, a stream over itself: growing the
// bank moves its block, and the copy reads what the bank held before.
TEST(BankStream, ABankWrittenOntoAStreamOverItselfCopiesItsOldBytes)
{
    struct Case
    {
        int start;             // where the stream stands when the bank is written
        const char* expected;  // the bank afterwards: its bytes then the record at start
    };
    const Case cases[] = {
        {0, "\x06\x00\x00\x00" "abcdef"},
        {2, "ab\x06\x00\x00\x00" "abcdef"},
        {6, "abcdef\x06\x00\x00\x00" "abcdef"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        // Large enough that growing it moves the block rather than extending it in place.
        Bank* bank = BankOf("abcdef");
        BankStream* stream = BankStream::Create(bank, false);
        stream->Seek(c.start);
        bank->Write(stream);
        // The record adds 4 bytes of count and 6 of data after start. From 2 it overwrites "cdef"
        // and ends at 12. The explicit length is needed because the expected text contains zeros.
        EXPECT_EQ(std::string(c.expected, static_cast<size_t>(c.start) + 10), BytesOf(bank));
        stream->Release();
        bank->Release();
    }

    // The bank's own bytes written through the stream: the bank grows (its block
    // moves, always under the address sanitizer) before they are copied.
    Bank* grown = BankOf("abcdef");
    BankStream* onto = BankStream::Create(grown, false);
    onto->Seek(4);
    // The pointer is taken before the write grows the bank from 6 to 10 bytes, so it may name the
    // old block by the time the bytes are copied.
    onto->Write(grown->GetBuffer(), grown->GetSize());
    EXPECT_EQ("abcdabcdef", BytesOf(grown));
    onto->Release();
    grown->Release();

    // Read back over itself, the record replaces the bank with the bytes it held.
    Bank* bank = BankOf(std::string("\x04\x00\x00\x00" "wxyz", 8));
    BankStream* stream = BankStream::Create(bank, false);
    // The record's data sits at offsets 4 to 7, and resizing the bank to the count of 4 cuts off
    // just those bytes, so they have to be kept before the resize.
    bank->Read(stream);
    EXPECT_EQ("wxyz", BytesOf(bank));
    stream->Release();
    bank->Release();
}
