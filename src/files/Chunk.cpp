#include "files/Chunk.h"

#include "core/Stream.h"

bool Chunk::Read(Stream* stream)
{
    return Read(stream, 0);
}

bool Chunk::Read(Stream* stream, int depth)
{
    // Every check below keeps the stream moving forward inside its bytes, so
    // a damaged file can neither loop nor make the tree larger than itself.
    if (depth >= MaxDepth) return false;
    long long available = static_cast<long long>(stream->GetSize()) - stream->GetPos();
    if (available < HeaderSize) return false;
    id = stream->ReadInt();
    childcount = stream->ReadInt();
    datasize = stream->ReadInt();
    datapos = stream->GetPos();
    if (datasize < 0 || static_cast<long long>(datapos) + datasize > stream->GetSize()) return false;
    stream->Seek(datapos + datasize);

    if (childcount <= 0) return true;
    long long left = static_cast<long long>(stream->GetSize()) - stream->GetPos();
    if (childcount > left / HeaderSize) return false;
    children.reserve(static_cast<size_t>(childcount));
    for (int i = 0; i < childcount; ++i)
    {
        children.push_back(std::make_unique<Chunk>());
        if (!children.back()->Read(stream, depth + 1)) return false;
    }
    return true;
}
