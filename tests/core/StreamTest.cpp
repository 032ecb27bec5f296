/*
 * Runs Stream through its reads, writes and seeks, on real files in a temporary folder and, for
 * text reads, on memory banks too. The fixture's Open stores the given bytes and hands back a
 * stream, while BothKinds yields a file stream and a bank stream over equal bytes so that one loop
 * can hold both to the same results. Tests release each stream they get, and those that check
 * written bytes read the file back only after that release.
 */
#include "core/Stream.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/Bank.h"
#include "core/BankStream.h"
#include "files/FileSystem.h"
#include "support/TestSupport.h"

namespace {
// A file holding bytes, read through FileSystem::ReadFile.
class FileStream : public ::testing::Test
{
protected:
    // The caller must release the stream. A null is reported but still returned, because
    // googletest's ASSERT macros cannot be used in a function that returns a value.
    Stream* Open(const std::string& bytes)
    {
        folder.Write("data.bin", bytes);
        Stream* stream = FileSystem::ReadFile(folder / "data.bin");
        EXPECT_NE(nullptr, stream);
        return stream;
    }

    TempDir folder;
};

// The same bytes as a file stream and as a memory stream: text reads behave alike.
std::vector<Stream*> BothKinds(TempDir& folder, const std::string& bytes)
{
    folder.Write("both.bin", bytes);
    Bank* bank = Bank::Create(static_cast<int>(bytes.size()));
    // An empty text leaves the bank at size zero with nothing copied in.
    if (!bytes.empty()) bank->PokeMem(0, bytes.data(), static_cast<int>(bytes.size()));
    return {FileSystem::ReadFile(folder / "both.bin"), BankStream::Create(bank, true)};
}
}

TEST_F(FileStream, ThreeByteFile)
{
    Stream* stream = Open("\x01\x02\x03");
    EXPECT_EQ(3, stream->GetSize());
    // Four-byte reads with only three bytes left give zero and leave the position alone, so the
    // short below still starts at the first byte: 01 02 makes 0x0201.
    EXPECT_EQ(0, stream->ReadInt());
    EXPECT_EQ(0u, stream->ReadUInt());
    EXPECT_EQ(0.0f, stream->ReadFloat());
    EXPECT_EQ(0, stream->GetPos());
    EXPECT_EQ(0x0201, stream->ReadShort());
    // The refused short consumes nothing either, which is why the next single-byte read still
    // finds the 3.
    EXPECT_EQ(0, stream->ReadUShort());  // one byte left
    EXPECT_EQ(3, stream->ReadUChar());
    EXPECT_TRUE(stream->Eof());
    // A single-byte read at the end raises an error, unlike the wider typed reads, which quietly
    // give zero.
    EXPECT_ENGINE_ERROR(stream->ReadUChar(), "Stream read error.");
    stream->Release();
}

TEST_F(FileStream, ReadOverTheEndDeliversTheRest)
{
    Stream* stream = Open("0123456789");
    char buffer[16];
    std::memset(buffer, 'x', sizeof(buffer));
    // Ten bytes arrive and the last six of the buffer keep their 'x', yet the position moves by
    // the full 16 asked for, beyond the file's size.
    stream->Read(buffer, 16);
    EXPECT_EQ("0123456789xxxxxx", std::string(buffer, 16));
    EXPECT_EQ(16, stream->GetPos());
    EXPECT_TRUE(stream->Eof());
    EXPECT_ENGINE_ERROR(stream->ReadUChar(), "Stream read error.");
    EXPECT_ENGINE_ERROR(stream->Read(buffer, -1), "Illegal stream read size.");
    stream->Read(buffer, 0);  // nothing, no error
    stream->Release();
}

TEST_F(FileStream, LongAndULongAreRefused)
{
    Stream* stream = Open("12345678");
    EXPECT_ENGINE_ERROR(stream->ReadLong(), "Do not use this function.");
    EXPECT_ENGINE_ERROR(stream->ReadULong(), "Do not use this function.");
    // The refusal comes without consuming anything, although eight bytes were available.
    EXPECT_EQ(0, stream->GetPos());
    stream->Release();
}

TEST_F(FileStream, TypedValuesAreLittleEndian)
{
    Stream* stream = FileSystem::WriteFile(folder / "typed.bin");
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(0, stream->GetSize());
    stream->WriteInt(1);
    EXPECT_EQ(4, stream->GetSize());
    // Only the low byte is stored, so 0x1AB becomes AB.
    stream->WriteUChar(0x1AB);
    stream->WriteUShort(-2);
    stream->WriteFloat(-0.5f);
    // WriteString ends the text with a zero byte, so an empty string still takes one byte.
    // WriteLine ends with CR LF instead.
    stream->WriteString("");
    stream->WriteString("hi");
    stream->WriteLine("");
    stream->WriteLine("ok");
    EXPECT_TRUE(stream->Flush());
    stream->Release();
    // The length is spelled out because the data holds zero bytes, at which a plain literal would
    // be cut off. It adds up as 4 + 1 + 2 + 4 for the numbers, 1 + 3 for the strings and 2 + 4 for
    // the lines, 21 in all.
    EXPECT_EQ(std::string("\x01\0\0\0\xAB\xFE\xFF\0\0\0\xBF\0hi\0\r\nok\r\n", 21), folder.Read("typed.bin"));

    stream = FileSystem::ReadFile(folder / "typed.bin");
    EXPECT_EQ(1, stream->ReadInt());
    EXPECT_EQ(0xAB, stream->ReadUChar());
    // The same two bytes, FE FF, were written as unsigned and are read as signed here, giving -2
    // back.
    EXPECT_EQ(-2, stream->ReadShort());
    EXPECT_EQ(-0.5f, stream->ReadFloat());
    // ReadString needs at least four bytes ahead of it. The lines written last provide them: 10
    // bytes remain here and 9 before the next call.
    EXPECT_EQ("", stream->ReadString());
    EXPECT_EQ("hi", stream->ReadString());
    EXPECT_EQ("", stream->ReadLine());
    EXPECT_EQ("ok", stream->ReadLine());
    EXPECT_TRUE(stream->Eof());
    stream->Release();
}

TEST_F(FileStream, SeekPastTheEndThenWrite)
{
    folder.Write("seek.bin", "ab");
    Stream* stream = FileSystem::OpenFile(folder / "seek.bin");
    ASSERT_NE(nullptr, stream);
    // A negative target is clamped to the start.
    stream->Seek(-1);
    EXPECT_EQ(0, stream->GetPos());
    // Seeking past the end moves the position but does not grow the file; only the write below
    // does. The gap at offsets 2 to 4 is then filled with zeros and 'z' lands at offset 5, making
    // the size 6.
    stream->Seek(5);
    EXPECT_EQ(5, stream->GetPos());
    EXPECT_EQ(2, stream->GetSize());
    EXPECT_TRUE(stream->Eof());
    stream->WriteUChar('z');
    EXPECT_EQ(6, stream->GetSize());
    stream->Release();
    EXPECT_EQ(std::string("ab\0\0\0z", 6), folder.Read("seek.bin"));
}

TEST_F(FileStream, ReadThenWriteWithoutSeekLandsAtThePosition)
{
    folder.Write("rw.bin", "abcdef");
    // The "open" round must come first, as it relies on the contents written above. The "write"
    // round puts the same six bytes in again and rewinds.
    for (const char* kind : {"open", "write"})
    {
        Stream* stream = std::string(kind) == "open" ? FileSystem::OpenFile(folder / "rw.bin")
                                                     : FileSystem::WriteFile(folder / "rw.bin");
        ASSERT_NE(nullptr, stream);
        if (std::string(kind) == "write")
        {
            stream->Write("abcdef", 6);
            stream->Seek(0);
        }
        EXPECT_EQ('a', stream->ReadUChar());
        // No Seek separates the read, the write and the next read, so all three must share one
        // position: 'a' is read at 0, 'X' replaces 'b' at 1, and 'c' is read at 2.
        stream->WriteUChar('X');
        EXPECT_EQ('c', stream->ReadUChar());
        stream->Release();
        EXPECT_EQ("aXcdef", folder.Read("rw.bin")) << kind;
    }
}

TEST_F(FileStream, ShortWritesAreReported)
{
    // /dev/full accepts the open and refuses every byte.
    Stream* stream = FileSystem::WriteFile("/dev/full");
    if (stream == nullptr) GTEST_SKIP() << "no /dev/full";
    stream->WriteLine("lost");
    // The refused bytes come to light at Flush, so its result has to be checked to notice the
    // loss.
    EXPECT_FALSE(stream->Flush());
    stream->Release();

    // Unflushed bytes fail at closing: the destructor prints the error instead of raising it.
    stream = FileSystem::WriteFile("/dev/full");
    stream->WriteLine("lost");
    {
        // The capture has to exist before Release, since the error is printed while the stream is
        // being destroyed.
        PrintCapture capture;
        stream->Release();
        EXPECT_EQ(std::vector<std::string>{"Error: Error closing file."}, capture.Lines());
    }

    Stream* good = FileSystem::WriteFile(folder / "fine.txt");
    good->WriteLine("kept");
    EXPECT_TRUE(good->Flush());
    good->Release();
}

TEST_F(FileStream, TextReadsOnFilesAndBanksAlike)
{
    struct TextCase
    {
        std::string bytes;
        std::vector<std::string> lines;  // ReadLine until Eof
    };
    // CR LF counts as one line end, and a line end at the very end of the data does not start
    // another line: "A\nB\n" gives two lines, "\n\n" two empty ones, and no bytes give no lines.
    std::vector<TextCase> cases = {
        {"AB\r\nD", {"AB", "D"}},
        {"A\rD", {"A", "D"}},  // the byte after a lone CR is read again
        {"A\r", {"A"}},
        {"A\nB\n", {"A", "B"}},
        {"\n\n", {"", ""}},
        {"", {}},
    };
    for (const TextCase& test : cases)
    {
        for (Stream* stream : BothKinds(folder, test.bytes))
        {
            std::vector<std::string> lines;
            while (!stream->Eof()) lines.push_back(stream->ReadLine());
            EXPECT_EQ(test.lines, lines) << test.bytes;
            stream->Release();
        }
    }
    // A zero byte ends a line too.
    for (Stream* stream : BothKinds(folder, std::string("A\0B", 3)))
    {
        EXPECT_EQ("A", stream->ReadLine());
        EXPECT_EQ("B", stream->ReadLine());
        stream->Release();
    }
}

TEST_F(FileStream, ReadStringOnFilesAndBanksAlike)
{
    for (Stream* stream : BothKinds(folder, std::string("ab\0c", 4)))
    {
        EXPECT_EQ("ab", stream->ReadString());
        // The terminating zero is consumed along with the text, so the position is 3 rather than
        // 2.
        EXPECT_EQ(3, stream->GetPos());
        stream->Release();
    }
    for (Stream* stream : BothKinds(folder, "abcd"))
    {
        // With a length given, just that many bytes are taken and no terminator is needed, so the
        // position stops at 2.
        EXPECT_EQ("ab", stream->ReadString(2));
        EXPECT_EQ(2, stream->GetPos());
        stream->Release();
    }
    for (Stream* stream : BothKinds(folder, std::string("a\0\0", 3)))
    {
        // Fewer than four bytes left: nothing, even though a text is there.
        EXPECT_EQ("", stream->ReadString());
        EXPECT_EQ(0, stream->GetPos());
        stream->Release();
    }
    for (Stream* stream : BothKinds(folder, "abcdef"))
    {
        EXPECT_EQ("abcdef", stream->ReadString());  // unterminated: stops at the end
        EXPECT_TRUE(stream->Eof());
        stream->Release();
    }
}

TEST_F(FileStream, ReadAllTakesTheRestOnFilesAndBanksAlike)
{
    struct RestCase
    {
        std::string bytes;
        int position;  // sought before ReadAll
        std::string rest;
    };
    // ReadAll starts at the current position, not at the beginning: from 4 in "abcdef" it gives
    // "ef", and from 6 nothing.
    std::vector<RestCase> cases = {
        {"", 0, ""},
        {std::string("a\0b\r\n", 5), 0, std::string("a\0b\r\n", 5)},  // every byte, zeros and line ends kept
        {"abcdef", 4, "ef"},
        {"abcdef", 6, ""},
    };
    for (const RestCase& test : cases)
    {
        for (Stream* stream : BothKinds(folder, test.bytes))
        {
            stream->Seek(test.position);
            EXPECT_EQ(test.rest, stream->ReadAll()) << test.position;
            EXPECT_TRUE(stream->Eof());
            stream->Release();
        }
    }
    // A file may be positioned past its end: there is nothing left to read.
    Stream* stream = Open("abc");
    stream->Seek(10);
    EXPECT_EQ("", stream->ReadAll());
    // The position stays where it was sought and is not pulled back to the file's size of 3.
    EXPECT_EQ(10, stream->GetPos());
    stream->Release();
}
