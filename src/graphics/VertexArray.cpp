/*
 * Saves and restores one vertex attribute as its layout followed by the bank's record, and derives
 * the vertex count from that layout. Reading gathers everything in locals and a separate bank and
 * changes the members only after the last check, so a refused record leaves the array intact
 * although the stream may have advanced.
 */
#include "graphics/VertexArray.h"

#include "core/Stream.h"

namespace {
// Attribute, components and data type.
const int HeaderSize = 12;
}

bool VertexArray::IsKnownLayout(int attribute, int datatype, int components)
{
    switch (attribute)
    {
    case Position:
    case Normal:
    case Binormal:
    case Tangent: return datatype == Float && components == 3;
    case TexCoords0:
    case TexCoords1: return datatype == Float && components == 2;
    case Color:
    case BoneWeights:
    case BoneIndices: return datatype == UnsignedByte && components == 4;
    default: return false;
    }
}

int VertexArray::GetTypeSize(int datatype)
{
    if (datatype == UnsignedByte) return 1;
    if (datatype == Float) return 4;
    return 0;
}

VertexArray::VertexArray(int attribute, int datatype, int components)
    : data(new Bank), attribute(attribute), datatype(datatype), components(components)
{
}

VertexArray::~VertexArray() = default;

int VertexArray::CountVertices() const
{
    int stride = GetStride();
    // An unknown data type gives stride 0, which must not reach the division.
    return stride > 0 ? data->GetSize() / stride : 0;
}

void VertexArray::Write(Stream* stream)
{
    stream->WriteInt(attribute);
    stream->WriteInt(components);
    stream->WriteInt(datatype);
    data->Write(stream);
}

bool VertexArray::Read(Stream* stream)
{
    long long available = static_cast<long long>(stream->GetSize()) - stream->GetPos();
    if (available < HeaderSize + 4) return false;
    int readattribute = stream->ReadInt();
    int readcomponents = stream->ReadInt();
    int readtype = stream->ReadInt();
    // Known layouts have strides of 4, 8 or 12, so the remainder below never divides by zero.
    if (!IsKnownLayout(readattribute, readtype, readcomponents)) return false;
    int bytes = stream->ReadInt();
    int stride = readcomponents * GetTypeSize(readtype);
    // The available count was taken before the header, so 16 bytes come off it: with 100
    // available, positions (stride 12) may fill at most 84 bytes, 7 vertices.
    if (bytes < 0 || bytes % stride != 0 || bytes > available - HeaderSize - 4) return false;
    std::unique_ptr<Bank> bank(new Bank);
    if (!bank->TryResize(bytes)) return false;
    if (bytes > 0) stream->Read(bank->GetBuffer(), bytes);
    SetModified();
    attribute = readattribute;
    components = readcomponents;
    datatype = readtype;
    data = std::move(bank);
    return true;
}

void VertexArray::Clear()
{
    data->Resize(0);
}
