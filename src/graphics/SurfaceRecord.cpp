// The surface record of object streams, model files and scene files.
#include <memory>

#include "core/Stream.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Surface.h"
#include "physics/Shape.h"

namespace {
// An array record holds at least its three layout values and its byte count.
const int SmallestArrayRecord = 16;
const int IntBytes = 4;

// Bytes from the stream's position to its end, signed and in 64 bits so that it compares cleanly
// with the int counts read from a record.
long long Remaining(Stream* stream)
{
    return static_cast<long long>(stream->GetSize()) - stream->GetPos();
}
}

// Writes the number of arrays present, the arrays, then a flag and the index list if there is one.
// The count must agree with the second loop, because ReadRecord takes exactly that many array
// records before it expects the flag.
void Surface::Write(Stream* stream)
{
    VertexArray* written[] = {positions.get(), normals.get(), colors.get(), binormals.get(),
                              tangents.get(), texcoords[0].get(), texcoords[1].get()};
    int count = 0;
    for (VertexArray* array : written)
        if (array != nullptr) ++count;
    stream->WriteInt(count);
    for (VertexArray* array : written)
        if (array != nullptr) array->Write(stream);
    stream->WriteInt(indices != nullptr ? 1 : 0);
    if (indices != nullptr)
    {
        // The width goes first: ReadRecord needs it to check that the byte count is a whole number
        // of indices.
        stream->WriteInt(bytesperindex);
        indices->data->Write(stream);
    }
}

void Surface::Read(Stream* stream)
{
    ReadRecord(stream);
}

// Replaces the surface's arrays with those of the record. A refused record leaves the surface
// without vertex arrays and indices, not half filled, and returns false.
bool Surface::ReadRecord(Stream* stream)
{
    DeleteVertexArrays();
    indices.reset();
    pickshape = nullptr;
    auto refuse = [this]() {
        DeleteVertexArrays();
        indices.reset();
        return false;
    };

    if (driver == nullptr || Remaining(stream) < IntBytes) return refuse();
    int count = stream->ReadInt();
    // Dividing the bytes left bounds the count before any array is made: with 100 bytes left, at
    // most 100 / 16 = 6 arrays are believed.
    if (count < 0 || count > Remaining(stream) / SmallestArrayRecord) return refuse();
    for (int n = 0; n < count; ++n)
    {
        std::unique_ptr<VertexArray> array(driver->CreateVertexArray(0, 0, 0));
        if (!array->Read(stream)) return refuse();
        std::unique_ptr<VertexArray>* slot = nullptr;
        switch (array->attribute)
        {
        case VertexArray::Position: slot = &positions; break;
        case VertexArray::Normal: slot = &normals; break;
        case VertexArray::TexCoords0: slot = &texcoords[0]; break;
        case VertexArray::TexCoords1: slot = &texcoords[1]; break;
        case VertexArray::Color: slot = &colors; break;
        case VertexArray::Binormal: slot = &binormals; break;
        case VertexArray::Tangent: slot = &tangents; break;
        default: break;  // bone arrays are not part of the record
        }
        // The slot takes ownership. A second array of the same attribute replaces the first, and
        // one without a slot is freed at the end of this pass, after its bytes have been consumed.
        if (slot != nullptr) *slot = std::move(array);
    }

    int vertices = CountVertices();
    for (int attribute : {VertexArray::Normal, VertexArray::TexCoords0, VertexArray::TexCoords1, VertexArray::Color,
                          VertexArray::Binormal, VertexArray::Tangent})
    {
        VertexArray* array = GetArray(attribute);
        // The arrays are parallel, one entry per vertex, so a differing length would make a vertex
        // number run past the shorter one.
        if (array != nullptr && array->CountVertices() != vertices) return refuse();
    }

    if (Remaining(stream) < IntBytes) return refuse();
    int flag = stream->ReadInt();
    if (flag != 0 && flag != 1) return refuse();
    if (flag == 1)
    {
        indices.reset(driver->CreateIndiceArray(0, 0));
        // Records of the engine's first releases end at the flag: an empty list.
        if (Remaining(stream) > 0)
        {
            if (Remaining(stream) < 2 * IntBytes) return refuse();
            int width = stream->ReadInt();
            int bytes = stream->ReadInt();
            // The size is held against the bytes left before TryResize, so a damaged count cannot
            // ask for more memory than the record could fill. Zero bytes are accepted as an empty
            // list.
            if ((width != 2 && width != 4) || bytes < 0 || bytes % width != 0 || bytes > Remaining(stream))
                return refuse();
            if (!indices->data->TryResize(bytes)) return refuse();
            if (bytes > 0) stream->Read(indices->data->GetBuffer(), bytes);
            // Must be set before the indices are counted and read: 12 bytes are six indices at
            // width 2 but three at width 4.
            bytesperindex = width;
            int total = CountIndices();
            for (int i = 0; i < total; ++i)
            {
                int index = ReadIndex(i);
                // Code such as UpdateNormals uses indices to address the arrays without checking
                // them, so one outside the vertices refuses the whole record.
                if (index < 0 || index >= vertices) return refuse();
            }
        }
    }

    SetArraysModified();
    if (vertices > 0)
    {
        aabbstale = true;
        aabboutgrown = true;
        tangentsstale = true;
    }
    return true;
}
