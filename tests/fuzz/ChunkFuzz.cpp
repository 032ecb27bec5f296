// Chunk trees (the model file's structure) from arbitrary bytes.
#include "FuzzSupport.h"
#include "core/BankStream.h"
#include "files/Chunk.h"
#include "fixtures/ChunkWriter.h"

std::vector<std::string> FuzzSeeds()
{
    TestChunk leaf{2, "leaf data", {}};
    // Three levels deep, with a chunk that has children but no data of its own.
    TestChunk root{1, "root", {leaf, TestChunk{3, "", {leaf, leaf}}}};
    return {WriteChunk(root), WriteChunk(leaf), ChunkHeader(1, 1, 0) + ChunkHeader(2, 0, 4)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BankStream* stream = FuzzStream(data, size);
    Chunk root;
    // Nothing is checked afterwards: the run fails only if reading crashes or trips a sanitizer.
    root.Read(stream);
    stream->Release();
    return 0;
}
