#pragma once
#include <memory>

#include "core/Bank.h"

class GraphicsDriver;
class Stream;

// One attribute of every vertex of a surface, tightly packed vertex after
// vertex in a bank on the processor side; the driver's class uploads it to
// the adapter and binds it for drawing. Made only by the graphics driver's
// CreateVertexArray; the surface that holds it owns it.
class VertexArray
{
public:
    // Attribute ids, also the shader attribute locations (4 is not used).
    static constexpr int Position = 0;
    static constexpr int Normal = 1;
    static constexpr int TexCoords0 = 2;
    static constexpr int TexCoords1 = 3;
    static constexpr int Color = 5;
    static constexpr int Binormal = 6;
    static constexpr int Tangent = 7;
    static constexpr int BoneWeights = 8;
    static constexpr int BoneIndices = 9;

    // Data types.
    static constexpr int UnsignedByte = 2;
    static constexpr int Float = 8;

    // Whether the attribute is one of the ids above and the data type and
    // components are the ones it always has (floats for positions, normals,
    // tangents, binormals and texture coordinates; four bytes for colours and bones).
    static bool IsKnownLayout(int attribute, int datatype, int components);
    // Bytes per value of a data type: 1 for UnsignedByte, 4 for Float, 0 for any other.
    static int GetTypeSize(int datatype);

    VertexArray(int attribute, int datatype, int components);
    virtual ~VertexArray();
    VertexArray(const VertexArray&) = delete;
    VertexArray& operator=(const VertexArray&) = delete;

    // A new array of the same class and layout with a copy of the data, modified.
    virtual VertexArray* Copy() = 0;
    // Attribute, components and data type (int32 each), then the bank's own
    // record (int32 byte count, the bytes).
    virtual void Write(Stream* stream);
    // Reads what Write wrote, into this array, which is flagged modified. The
    // bytes come from outside: a layout not in the table above, a byte count the
    // stream does not hold or one that is not whole vertices is refused (false,
    // nothing reported, the array left as it was).
    virtual bool Read(Stream* stream);
    // Empties the data.
    virtual void Clear();
    // Copies the data to the adapter.
    virtual void Upload() = 0;
    virtual void SetModified() { modified = true; }
    // Uploads when needed and binds the array to its attribute for drawing.
    virtual void Enable() = 0;
    virtual void Disable() = 0;

    // Bytes per vertex; 0 for an unknown data type.
    int GetStride() const { return components * GetTypeSize(datatype); }
    // Whole vertices in the bank.
    int CountVertices() const;

    std::unique_ptr<Bank> data;  // never null
    int attribute = 0;
    int datatype = 0;
    int components = 0;
    bool dynamic = false;   // contents change every frame: dynamic buffer usage
    bool modified = true;   // changed since the last upload
    GraphicsDriver* driver = nullptr;  // the driver that made the array; not counted
};
