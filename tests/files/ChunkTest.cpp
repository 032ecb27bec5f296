/*
 * Checks the reading of chunk trees from memory and from a file. A chunk is a 12-byte header with
 * id, child count and data size, then its data, then its children one after another. The tests
 * build such bytes, let Chunk::Read walk them, and compare the recorded positions and the place
 * where the stream stopped. Damaged input must make Read return false without moving beyond the
 * end.
 */
#include "files/Chunk.h"

#include <string>

#include "core/Bank.h"
#include "core/BankStream.h"
#include "files/FileSystem.h"
#include "fixtures/ChunkWriter.h"
#include "support/TestSupport.h"

namespace {
BankStream* StreamOf(const std::string& bytes)
{
    Bank* bank = Bank::Create(static_cast<int>(bytes.size()));
    // Empty input gives a bank of size 0, with nothing to copy into it.
    if (!bytes.empty()) bank->PokeMem(0, bytes.data(), static_cast<int>(bytes.size()));
    return BankStream::Create(bank, true);
}

// Reads a tree from bytes; the result and where the stream stopped.
struct ReadResult
{
    bool ok = false;
    int endpos = 0;
};

// The end position is taken before the stream is released. The tree stays usable afterwards
// because root belongs to the caller.
ReadResult ReadTree(const std::string& bytes, Chunk& root)
{
    BankStream* stream = StreamOf(bytes);
    ReadResult result;
    result.ok = root.Read(stream);
    result.endpos = stream->GetPos();
    stream->Release();
    return result;
}
}

TEST(Chunk, EmptyChunkIsTwelveBytes)
{
    Chunk chunk;
    ReadResult result = ReadTree(WriteChunk({7, "", {}}), chunk);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(7, chunk.id);
    // The position counts from the start of the stream and points just past the header, even when
    // no data follows.
    EXPECT_EQ(12, chunk.datapos);
    EXPECT_EQ(0, chunk.datasize);
    EXPECT_TRUE(chunk.children.empty());
    EXPECT_EQ(12, result.endpos);
}

TEST(Chunk, ChildrenFollowTheParentsData)
{
    TestChunk tree{1, "rootdata", {{2, "AAAA", {}}, {3, "BBBB", {{4, "x", {}}}}}};
    std::string bytes = "pad" + WriteChunk(tree);
    BankStream* stream = StreamOf(bytes);
    // Starting at 3 shows that positions are absolute: the root's data begins at 3 + 12 = 15.
    stream->Seek(3);
    Chunk root;
    ASSERT_TRUE(root.Read(stream));
    EXPECT_EQ(15, root.datapos);
    EXPECT_EQ(8, root.datasize);
    EXPECT_EQ(2, root.childcount);
    ASSERT_EQ(2u, root.children.size());
    // 15 + 8 bytes of data + 12 for the child's header = 35.
    EXPECT_EQ(root.datapos + root.datasize + 12, root.children[0]->datapos);
    // 35 + 4 + 12 = 51. The grandchild's data then starts at 67 and is one byte long, so the
    // stream ends at 68.
    EXPECT_EQ(root.children[0]->datapos + 4 + 12, root.children[1]->datapos);
    EXPECT_EQ(3, root.children[1]->id);
    ASSERT_EQ(1u, root.children[1]->children.size());
    EXPECT_EQ(4, root.children[1]->children[0]->id);
    EXPECT_EQ(static_cast<int>(bytes.size()), stream->GetPos());

    // The data is where the tree says.
    stream->Seek(root.children[1]->datapos);
    EXPECT_EQ("BBBB", stream->ReadString(4));
    stream->Release();
}

TEST(Chunk, ReadsFromFiles)
{
    TempDir folder;
    folder.Write("model.mdl", WriteChunk({1, "abc", {{2, "", {}}}}));
    Stream* stream = FileSystem::ReadFile(folder / "model.mdl");
    ASSERT_NE(nullptr, stream);
    Chunk root;
    EXPECT_TRUE(root.Read(stream));
    EXPECT_EQ(1u, root.children.size());
    EXPECT_EQ(stream->GetSize(), stream->GetPos());
    stream->Release();
}

TEST(Chunk, NegativeChildCountReadsNoChildren)
{
    Chunk chunk;
    // The count is kept as read but treated as no children, so the chunk that follows stays unread
    // and the stream stops at 12.
    ReadResult result = ReadTree(ChunkHeader(5, -3, 0) + WriteChunk({6, "", {}}), chunk);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(-3, chunk.childcount);
    EXPECT_TRUE(chunk.children.empty());
    EXPECT_EQ(12, result.endpos);
}

TEST(Chunk, DamagedTreesFailCleanly)
{
    struct DamagedCase
    {
        const char* what;
        std::string bytes;
    };
    // 12 + 4 + 12 = 28 bytes; the case that cuts one byte off breaks the child's header, not the
    // root's.
    std::string good = WriteChunk({1, "data", {{2, "", {}}}});
    std::string deep;
    // Each header claims one child, so every further header lies one level deeper.
    for (int i = 0; i < Chunk::MaxDepth + 5; ++i) deep += ChunkHeader(i, 1, 0);
    // A size of -12 would lead from position 12 back to 0, where the header would be read as its
    // own child again and again. The huge counts and sizes must fail for want of bytes.
    std::vector<DamagedCase> cases = {
        {"nothing", ""},
        {"header cut short", ChunkHeader(1, 0, 0).substr(0, 11)},
        {"negative data size", ChunkHeader(1, 0, -12)},
        {"negative size pointing back at the header", ChunkHeader(1, 1, -12)},
        {"data beyond the end", ChunkHeader(1, 0, 5) + "abcd"},
        {"absurd data size", ChunkHeader(1, 0, 0x7fffffff)},
        {"huge child count", ChunkHeader(1, 0x7fffffff, 0)},
        {"more children than bytes", ChunkHeader(1, 3, 0) + ChunkHeader(2, 0, 0) + ChunkHeader(3, 0, 0)},
        {"child cut short", good.substr(0, good.size() - 1)},
        {"nesting too deep", deep},
    };
    for (const DamagedCase& test : cases)
    {
        Chunk root;
        ReadResult result = ReadTree(test.bytes, root);
        EXPECT_FALSE(result.ok) << test.what;
        EXPECT_LE(result.endpos, static_cast<int>(test.bytes.size())) << test.what;
    }

    // Nesting just within the limit reads.
    std::string limit;
    // These headers and the leaf after them make exactly MaxDepth chunks in a single line, the
    // root included.
    for (int i = 0; i < Chunk::MaxDepth - 1; ++i) limit += ChunkHeader(i, 1, 0);
    limit += ChunkHeader(0, 0, 0);
    Chunk root;
    EXPECT_TRUE(ReadTree(limit, root).ok);
}
