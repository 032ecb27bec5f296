#pragma once
#include <memory>
#include <vector>

class Stream;

// One node of a chunk tree (the model file's structure). Reading records
// where each chunk's data lies without reading it, so a format reader can
// later seek to the chunks it understands.
//
// Layout of a chunk, 32-bit little-endian: id, child count, data size, the
// data, then the children one after another, each laid out the same way.
class Chunk
{
public:
    // Deepest nesting a tree may have.
    static constexpr int MaxDepth = 1024;
    // Bytes of a chunk's header.
    static constexpr int HeaderSize = 12;

    Chunk() = default;
    virtual ~Chunk() = default;
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    // Reads this chunk and its subtree from the stream's position and leaves
    // the stream after the subtree. False for a damaged tree (a header cut
    // short, data that does not lie inside the stream, more children than
    // the bytes left can hold, nesting deeper than MaxDepth); what was read
    // stays in the tree. A negative child count reads no children.
    bool Read(Stream* stream);

    int id = 0;
    int datapos = 0;      // stream position of the chunk's first data byte
    int datasize = 0;     // bytes of data
    int childcount = 0;   // as the header gives it
    std::vector<std::unique_ptr<Chunk>> children;  // in file order

private:
    bool Read(Stream* stream, int depth);
};
