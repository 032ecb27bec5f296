// Surface: creation, the editing of single vertices and indices, counting,
// the box, textures and the arrays' upload and binding. The whole-mesh
// operations are in SurfaceGeometry.cpp, SurfaceNormals.cpp and
// SurfaceSkinning.cpp; the stream record in SurfaceRecord.cpp.
#include "graphics/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/Debug.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Material.h"
#include "graphics/Texture.h"
#include "math/Math.h"
#include "physics/Shape.h"

namespace {
// Widths of one vertex's entry in each array.
// The Enable flag bit that passes 1 to the material's Enable.
const int EnableFlag = 2;
const int Vec3Bytes = 12;
const int Vec2Bytes = 8;
// Colours, bone weights and bone indices each take four single bytes per vertex.
const int ByteQuad = 4;
// Index lists start 2 bytes wide and widen past this index.
const int LargestShortIndex = 65535;
// What the index-list factory is given: first made, widened to 32-bit indices
// (OpenGL's GL_UNSIGNED_INT), read from a stream.
const int FirstIndiceArray[2] = {1, 4};
const int WideIndiceArray[2] = {4, 5125};
// The inverted colour bytes of white: red, green and blue 0 read as 1.
const unsigned char WhiteColorBytes[4] = {0, 0, 0, 255};

// The list is made on first use, so a surface constructed during static initialisation still finds
// it ready.
LinkedList<Surface, &Surface::link>& LiveSurfaces()
{
    static LinkedList<Surface, &Surface::link> list;
    return list;
}

// Resizes a bank and clears the bytes it gained.
void GrowZeroed(Bank* bank, int newsize)
{
    // Read before the resize, since afterwards the old end is lost. When the bank shrinks nothing
    // is cleared.
    int oldsize = bank->GetSize();
    bank->Resize(newsize);
    if (newsize > oldsize) std::memset(bank->GetBuffer() + oldsize, 0, static_cast<size_t>(newsize - oldsize));
}

// A byte of AddVertex's colour encoding: rounded, clamped to 0..255.
int RoundedByte(float value)
{
    // Scaling comes before the clamp: 2.0 becomes 510 and then 255, and a negative value ends as
    // 0.
    return static_cast<int>(Math::Clamp(Math::Round(value * 255), 0, 255));
}

// The largest of count indices, in lanes the compiler keeps in vector
// registers: a plain running maximum would carry one compare per index.
template <class Index>
unsigned int LargestOf(const Index* indices, size_t count)
{
    // Lane k holds the largest of the indices at k, k + 32, k + 64 and so on. With 70 indices two
    // blocks of 32 go through the lanes and the last 6 are compared singly. Starting from 0 is
    // correct because the index types are unsigned, and it makes an empty list give 0.
    const size_t Lanes = 32;
    Index lanes[Lanes] = {};
    size_t i = 0;
    for (; i + Lanes <= count; i += Lanes)
        for (size_t k = 0; k < Lanes; ++k) lanes[k] = lanes[k] > indices[i + k] ? lanes[k] : indices[i + k];
    Index largest = 0;
    for (size_t k = 0; k < Lanes; ++k) largest = largest > lanes[k] ? largest : lanes[k];
    for (; i < count; ++i) largest = largest > indices[i] ? largest : indices[i];
    return largest;
}

// Takes over the corners alone and then runs the box's own Update, as UpdateAABB does after it
// sets them.
void CopyBox(AABB& to, const AABB& from)
{
    to.min = Vec3(from.min.x, from.min.y, from.min.z);
    to.max = Vec3(from.max.x, from.max.y, from.max.z);
    to.Update();
}
}

Surface* Surface::Create()
{
    GraphicsDriver* current = GraphicsDriver::GetCurrent();
    return current != nullptr ? current->CreateSurface() : nullptr;
}

int Surface::CountLive()
{
    return LiveSurfaces().Size();
}

Surface::Surface(GraphicsDriver* driver) : driver(driver)
{
    SetClass(SurfaceClass);
    // Paired with the Erase in the destructor, so CountLive counts the surfaces that exist now.
    LiveSurfaces().PushFront(this);
}

Surface::~Surface()
{
    // Clear leaves the material in place, so it is released separately.
    Clear();
    SetMaterial(nullptr);
    LiveSurfaces().Erase(this);
}

// The surface keeps ownership. The result is null for an array that was not made yet, and it
// dangles once DeleteVertexArrays has run. The copies skinned on the processor cannot be reached
// this way.
VertexArray* Surface::GetArray(int attribute) const
{
    switch (attribute)
    {
    case VertexArray::Position: return positions.get();
    case VertexArray::Normal: return normals.get();
    case VertexArray::TexCoords0: return texcoords[0].get();
    case VertexArray::TexCoords1: return texcoords[1].get();
    case VertexArray::Color: return colors.get();
    case VertexArray::Binormal: return binormals.get();
    case VertexArray::Tangent: return tangents.get();
    case VertexArray::BoneWeights: return boneweights.get();
    case VertexArray::BoneIndices: return boneindices.get();
    default: return nullptr;
    }
}

// Makes a missing array on first need, sized for the vertices present and filled with the
// attribute's default. With 10 vertices, an array of three floats starts as 120 zero bytes. An
// existing array is returned as it is, so the type and component count matter only when it is
// made.
VertexArray* Surface::Demand(std::unique_ptr<VertexArray>& array, int attribute, int datatype, int components)
{
    if (array == nullptr)
    {
        Debug::Assert(driver != nullptr);
        array.reset(driver->CreateVertexArray(attribute, datatype, components));
        GrowZeroed(array->data.get(), CountVertices() * array->GetStride());
        // Zero bytes would read as white with alpha 0, because red, green and blue are stored
        // inverted and alpha is not. The pattern makes the vertices already present opaque white.
        if (attribute == VertexArray::Color)
        {
            char* bytes = array->data->GetBuffer();
            for (int offset = 0; offset < array->data->GetSize(); offset += ByteQuad)
                std::memcpy(bytes + offset, WhiteColorBytes, ByteQuad);
        }
    }
    return array.get();
}

// The one test that decides whether bone arrays take part in marking, uploading, enabling and
// disabling, so these stay in step. A surface without a driver answers false.
bool Surface::DrawsBones() const
{
    return driver != nullptr && driver->apilevel >= 400;
}

// The index list is not included, so Clear and CopyTo drop it themselves. With the positions gone,
// CountVertices gives 0.
void Surface::DeleteVertexArrays()
{
    positions.reset();
    normals.reset();
    texcoords[0].reset();
    texcoords[1].reset();
    colors.reset();
    binormals.reset();
    tangents.reset();
    boneindices.reset();
    boneweights.reset();
    skinnedpositions.reset();
    skinnednormals.reset();
}

void Surface::Clear()
{
    textures[0] = nullptr;
    textures[1] = nullptr;
    DeleteVertexArrays();
    indices.reset();
    // The pick shape stands for geometry that no longer exists. Methods that change positions or
    // indices drop it for the same reason.
    pickshape = nullptr;
}

void Surface::CopyTo(Surface* target)
{
    // Copying a surface onto itself would delete its arrays before they could be copied.
    if (target == nullptr || target == this) return;
    target->driver = driver;
    target->SetMaterial(material);
    CopyBox(target->aabb, aabb);
    target->primitivetype = primitivetype;
    target->aabboutgrown = aabboutgrown;
    target->tangentsstale = tangentsstale;
    // Must go with the index list: CountIndices and ReadIndex interpret the copied bytes by this
    // width.
    target->bytesperindex = bytesperindex;
    target->DeleteVertexArrays();
    target->indices.reset();
    target->pickshape = nullptr;
    // An array the source lacks gives null, so it is absent in the target too.
    auto copy = [](const std::unique_ptr<VertexArray>& array) {
        return std::unique_ptr<VertexArray>(array != nullptr ? array->Copy() : nullptr);
    };
    target->positions = copy(positions);
    target->normals = copy(normals);
    target->texcoords[0] = copy(texcoords[0]);
    target->texcoords[1] = copy(texcoords[1]);
    target->colors = copy(colors);
    target->tangents = copy(tangents);
    target->binormals = copy(binormals);
    if (indices != nullptr) target->indices.reset(indices->Copy());
}

void Surface::SetMaterial(Material* newmaterial)
{
    if (newmaterial == material) return;
    material.Reset(newmaterial);
}

// An index other than 0 or 1 is ignored. Enable binds the two slots to Texture::Lightmap and the
// unit after it.
void Surface::SetTexture(Texture* texture, int index)
{
    if (index == 0 || index == 1) textures[index].Reset(texture);
}

// The position array alone defines the vertex count, and Demand sizes new arrays by it. 120 bytes
// of positions are 10 vertices.
int Surface::CountVertices()
{
    return positions != nullptr ? positions->data->GetSize() / Vec3Bytes : 0;
}

// The result depends on the index width: 12 bytes are six 2-byte indices or three 4-byte ones. The
// bank and bytesperindex therefore have to change together.
int Surface::CountIndices()
{
    return indices != nullptr ? indices->data->GetSize() / bytesperindex : 0;
}

// Looks at the first count indices. A missing or empty list gives 0, the same answer as a list
// that names vertex 0 alone.
unsigned int Surface::LargestIndex(int count) const
{
    if (indices == nullptr || count <= 0) return 0;
    // Asking for more indices than the list holds must not read past its end.
    count = std::min(count, indices->data->GetSize() / bytesperindex);
    const char* bytes = indices->data->GetBuffer();
    if (bytesperindex == 4) return LargestOf(reinterpret_cast<const uint32_t*>(bytes), static_cast<size_t>(count));
    return LargestOf(reinterpret_cast<const uint16_t*>(bytes), static_cast<size_t>(count));
}

int Surface::CountPrimitiveVertices()
{
    switch (primitivetype)
    {
    case Triangles: return 3;
    case Lines: return 2;
    case Points: return 1;
    case Quads: return 4;
    default: return 0;
    }
}

int Surface::CountPrimitives()
{
    int corners = CountPrimitiveVertices();
    // An unknown primitive type has 0 corners, and the test keeps that from becoming a division by
    // zero. An incomplete primitive at the end is not counted: 7 indices of triangles give 2.
    return corners != 0 ? CountIndices() / corners : 0;
}

int Surface::CountTriangles()
{
    return primitivetype == Triangles ? CountIndices() / 3 : 0;
}

int Surface::AddVertex(const Vec3& position, const Vec3& normal, const Vec2& texcoords0, const Vec2& texcoords1,
                       const Vec4& color)
{
    return AddVertex(position.x, position.y, position.z, normal.x, normal.y, normal.z, texcoords0.x, texcoords0.y,
                     texcoords1.x, texcoords1.y, color.x, color.y, color.z, color.w);
}

// Appends one vertex and returns its index. The positions grow first, because Demand sizes any
// array it makes from their count; the other arrays then follow to the same length.
int Surface::AddVertex(float x, float y, float z, float nx, float ny, float nz, float u0, float v0, float u1,
                       float v1, float r, float g, float b, float a)
{
    SetArraysModified();
    aabbstale = true;
    // Taken before the positions grow, so n is the new vertex's index. From the resize below
    // onwards CountVertices gives n + 1.
    int n = CountVertices();
    VertexArray* position = Demand(positions, VertexArray::Position, VertexArray::Float, 3);
    position->data->Resize((n + 1) * Vec3Bytes);
    position->data->PokeFloat(n * Vec3Bytes, x);
    position->data->PokeFloat(n * Vec3Bytes + 4, y);
    position->data->PokeFloat(n * Vec3Bytes + 8, z);

    // The box itself is not enlarged here, only flagged for Update to rebuild. The first vertex
    // sets the flag wherever it lies, because the box has no earlier vertex to describe.
    if (n == 0 || x < aabb.min.x || y < aabb.min.y || z < aabb.min.z || x > aabb.max.x || y > aabb.max.y ||
        z > aabb.max.z)
        aabboutgrown = true;
    tangentsstale = true;

    // The parameters carry no values for these four, so the new vertex gets zeros in those that
    // exist. This keeps them as long as the positions.
    for (VertexArray* array : {binormals.get(), tangents.get(), boneindices.get(), boneweights.get()})
        if (array != nullptr) GrowZeroed(array->data.get(), (n + 1) * array->GetStride());

    // Each attribute array grows (or is made, zero for the earlier vertices)
    // only when it exists or this vertex has a value other than the default.
    auto store = [&](std::unique_ptr<VertexArray>& array, int attribute, int count, const float* values,
                     bool isdefault) {
        if (array == nullptr && isdefault) return;
        VertexArray* target = Demand(array, attribute, VertexArray::Float, count);
        // Changes the size only of an array that existed before; one just made by Demand already
        // covers n + 1 vertices.
        GrowZeroed(target->data.get(), (n + 1) * count * 4);
        // For vertex 2 of a two-float attribute, the values land at bytes 16 and 20.
        for (int k = 0; k < count; ++k) target->data->PokeFloat((n * count + k) * 4, values[k]);
    };
    const float normal[3] = {nx, ny, nz};
    const float coords0[2] = {u0, v0};
    const float coords1[2] = {u1, v1};
    store(normals, VertexArray::Normal, 3, normal, nx == 0 && ny == 0 && nz == 0);
    store(texcoords[0], VertexArray::TexCoords0, 2, coords0, u0 == 0 && v0 == 0);
    store(texcoords[1], VertexArray::TexCoords1, 2, coords1, u1 == 0 && v1 == 0);

    // While every vertex is opaque white no colour array is made, since GetVertexColor reads a
    // missing one as white.
    if (colors != nullptr || r != 1 || g != 1 || b != 1 || a != 1)
    {
        VertexArray* color = Demand(colors, VertexArray::Color, VertexArray::UnsignedByte, ByteQuad);
        color->data->Resize((n + 1) * ByteQuad);
        // Red, green and blue are stored inverted and alpha is stored plainly, so opaque white
        // becomes 0, 0, 0, 255. GetVertexColor reverses this.
        color->data->PokeByte(n * ByteQuad, 255 - RoundedByte(r));
        color->data->PokeByte(n * ByteQuad + 1, 255 - RoundedByte(g));
        color->data->PokeByte(n * ByteQuad + 2, 255 - RoundedByte(b));
        color->data->PokeByte(n * ByteQuad + 3, RoundedByte(a));
    }

    pickshape = nullptr;
    return n;
}

// Returns the new triangle's number, provided the list held whole triangles before. For a
// primitive type other than Triangles the result is -1, because CountTriangles then gives 0.
int Surface::AddTriangle(int a, int b, int c)
{
    AddIndice(a);
    AddIndice(b);
    AddIndice(c);
    return CountTriangles() - 1;
}

int Surface::AddIndice(int index)
{
    // Vertices have to be added before the indices that name them.
    if (index < 0 || index > CountVertices() - 1) Debug::Error("Invalid vertex indice.");
    int n = CountIndices();
    if (indices == nullptr)
    {
        Debug::Assert(driver != nullptr);
        indices.reset(driver->CreateIndiceArray(FirstIndiceArray[0], FirstIndiceArray[1]));
    }
    indices->SetModified();

    // Widening comes before the resize, because the new size and offset use the width in force.
    // Adding index 70000 to six short indices turns 12 bytes into 24, then grows them to 28 and
    // writes at byte 24. The count n stays correct, since widening keeps the number of indices.
    if (index > LargestShortIndex) WidenIndices();
    indices->data->Resize((n + 1) * bytesperindex);
    if (bytesperindex == 2)
        indices->data->PokeShort(n * 2, index);
    else if (bytesperindex == 4)
        indices->data->PokeInt(n * 4, index);
    pickshape = nullptr;
    return n;
}

void Surface::WidenIndices()
{
    if (bytesperindex != 2 || indices == nullptr) return;
    // For good: a surface never narrows back to 2 bytes.
    int n = CountIndices();
    // The wide copy is filled while bytesperindex is still 2, because GetIndice reads the old list
    // by that width. Only then do the width and the array change over.
    std::unique_ptr<Bank> wide(new Bank);
    wide->Resize(n * 4);
    for (int i = 0; i < n; ++i) wide->PokeInt(i * 4, GetIndice(i));
    bytesperindex = 4;
    indices.reset(driver->CreateIndiceArray(WideIndiceArray[0], WideIndiceArray[1]));
    // The new array takes ownership of the filled bank, so it is marked modified below.
    indices->data = std::move(wide);
    indices->SetModified();
}

// The caller makes sure that the list exists and i lies inside it. A width other than 2 is read as
// 4, so GetIndice checks the width first.
int Surface::ReadIndex(int i) const
{
    if (bytesperindex == 2) return indices->data->PeekShort(i * 2);
    return indices->data->PeekInt(i * 4);
}

// Gives the whole list as int whatever its stored width, and reports an index that names no
// existing vertex.
std::vector<int> Surface::ReadIndices()
{
    int count = CountIndices();
    int vertices = CountVertices();
    std::vector<int> result(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        result[i] = ReadIndex(i);
        if (result[i] < 0 || result[i] >= vertices) Debug::Error("Illegal bank offset.");
    }
    return result;
}

// A view into the bank, not a copy; use it only until the array is resized or replaced.
float* Surface::Floats(const std::unique_ptr<VertexArray>& array)
{
    return array != nullptr ? reinterpret_cast<float*>(array->data->GetBuffer()) : nullptr;
}

int Surface::GetIndice(int i)
{
    // A surface without indices reads as 0 here, whereas SetIndice reports a failure.
    if (indices == nullptr) return 0;
    if (bytesperindex != 2 && bytesperindex != 4)
    {
        Debug::Failure("Invalid bytes per indice value.");
        return 0;
    }
    return ReadIndex(i);
}

// Overwrites an existing entry and leaves the width as it is, so a value above 65535 needs the
// list widened beforehand.
void Surface::SetIndice(int i, int value)
{
    if (indices == nullptr)
    {
        Debug::Failure("Indice array does not exist.");
        return;
    }
    indices->SetModified();
    if (bytesperindex == 2)
        indices->data->PokeShort(i * 2, value);
    else if (bytesperindex == 4)
        indices->data->PokeInt(i * 4, value);
    else
        Debug::Failure("Invalid bytes per indice value.");
    pickshape = nullptr;
}

int Surface::GetTriangleVertex(int triangle, int corner)
{
    // Corners lie in groups of three: corner 1 of triangle 2 is entry 7 of the list.
    return GetIndice(triangle * 3 + corner);
}

void Surface::SetTriangleVertex(int triangle, int corner, int value)
{
    SetIndice(triangle * 3 + corner, value);
}

void Surface::SetVertexPosition(int v, const Vec3& position)
{
    SetVertexPosition(v, position.x, position.y, position.z);
}

void Surface::SetVertexPosition(int v, float x, float y, float z)
{
    aabbstale = true;
    // Set without comparing against the box, unlike in AddVertex: the vertex may have been the one
    // that held an edge, so the box may have to shrink.
    aabboutgrown = true;
    tangentsstale = true;
    if (positions == nullptr) Debug::Error("Illegal bank offset.");
    positions->data->PokeFloat(v * Vec3Bytes, x);
    positions->data->PokeFloat(v * Vec3Bytes + 4, y);
    positions->data->PokeFloat(v * Vec3Bytes + 8, z);
    positions->SetModified();
    pickshape = nullptr;
}

void Surface::StoreVec3(std::unique_ptr<VertexArray>& array, int attribute, int v, float x, float y, float z)
{
    // Demand fills a new array with zeros, so a zero vector needs no array. Once the array exists
    // zeros are written, which lets an earlier value be cleared.
    if (array == nullptr && x == 0 && y == 0 && z == 0) return;
    VertexArray* target = Demand(array, attribute, VertexArray::Float, 3);
    target->data->PokeFloat(v * Vec3Bytes, x);
    target->data->PokeFloat(v * Vec3Bytes + 4, y);
    target->data->PokeFloat(v * Vec3Bytes + 8, z);
    target->SetModified();
}

namespace {
Vec3 ReadVec3(const std::unique_ptr<VertexArray>& array, int v)
{
    if (array == nullptr) return Vec3();
    return Vec3(array->data->PeekFloat(v * Vec3Bytes), array->data->PeekFloat(v * Vec3Bytes + 4),
                array->data->PeekFloat(v * Vec3Bytes + 8));
}
}

void Surface::SetVertexNormal(int v, const Vec3& normal)
{
    SetVertexNormal(v, normal.x, normal.y, normal.z);
}

void Surface::SetVertexNormal(int v, float x, float y, float z)
{
    StoreVec3(normals, VertexArray::Normal, v, x, y, z);
}

void Surface::SetVertexTangent(int v, float x, float y, float z)
{
    StoreVec3(tangents, VertexArray::Tangent, v, x, y, z);
}

void Surface::SetVertexBinormal(int v, float x, float y, float z)
{
    StoreVec3(binormals, VertexArray::Binormal, v, x, y, z);
}

void Surface::SetVertexTexCoords(int v, const Vec2& coords, int set)
{
    SetVertexTexCoords(v, coords.x, coords.y, set);
}

void Surface::SetVertexTexCoords(int v, float u, float w, int set)
{
    if (set != 0 && set != 1) return;
    // The tangents and binormals are flagged for Update even when the value turns out to need no
    // array.
    tangentsstale = true;
    std::unique_ptr<VertexArray>& array = texcoords[set];
    if (array == nullptr && u == 0 && w == 0) return;
    VertexArray* target = Demand(array, set == 0 ? VertexArray::TexCoords0 : VertexArray::TexCoords1,
                                 VertexArray::Float, 2);
    target->data->PokeFloat(v * Vec2Bytes, u);
    target->data->PokeFloat(v * Vec2Bytes + 4, w);
    target->SetModified();
}

void Surface::SetVertexColor(int v, const Vec4& color)
{
    SetVertexColor(v, color.x, color.y, color.z, color.w);
}

void Surface::SetVertexColor(int v, float r, float g, float b, float a)
{
    // A missing colour array already stands for opaque white. Any other colour makes the array,
    // with the remaining vertices white.
    if (colors == nullptr && r == 1 && g == 1 && b == 1 && a == 1) return;
    VertexArray* color = Demand(colors, VertexArray::Color, VertexArray::UnsignedByte, ByteQuad);
    unsigned char bytes[ByteQuad];
    EncodeColor(r, g, b, a, bytes);
    color->data->PokeMem(v * ByteQuad, bytes, ByteQuad);
    color->SetModified();
}

// Keeps the low byte of the truncated value: 300.7 becomes 300 and then 44, and -1 becomes 255.
// Infinities and NaN give 0.
unsigned char Surface::WrappedColorByte(float value)
{
    // Cut without a conversion to int, which values from scripts could overflow.
    if (!std::isfinite(value)) return 0;
    double low = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
    // fmod keeps the sign of its first argument, so a negative remainder is moved up into 0..255.
    if (low < 0) low += 256;
    return static_cast<unsigned char>(low);
}

// Sets the flags before handing out the pointer, because writes through it cannot be noticed. Call
// it again for a new round of changes after Update or an upload, rather than keeping the pointer.
float* Surface::WritePositions()
{
    if (positions == nullptr) Debug::Error("Illegal bank offset.");
    aabbstale = true;
    aabboutgrown = true;
    tangentsstale = true;
    pickshape = nullptr;
    positions->SetModified();
    return Floats(positions);
}

float* Surface::WriteNormals()
{
    VertexArray* array = Demand(normals, VertexArray::Normal, VertexArray::Float, 3);
    array->SetModified();
    return Floats(normals);
}

// Makes the array if it is missing, so null comes back only for a set other than 0 or 1.
float* Surface::WriteTexCoords(int set)
{
    if (set != 0 && set != 1) return nullptr;
    tangentsstale = true;
    VertexArray* array =
        Demand(texcoords[set], set == 0 ? VertexArray::TexCoords0 : VertexArray::TexCoords1, VertexArray::Float, 2);
    array->SetModified();
    return Floats(texcoords[set]);
}

// The caller writes stored bytes, four per vertex: red, green and blue inverted, alpha plain. Full
// red is therefore byte 0.
unsigned char* Surface::WriteColors()
{
    VertexArray* array = Demand(colors, VertexArray::Color, VertexArray::UnsignedByte, ByteQuad);
    array->SetModified();
    return reinterpret_cast<unsigned char*>(array->data->GetBuffer());
}

void Surface::SetVertexBoneWeight(int v, int slot, float weight)
{
    Debug::Assert(v < CountVertices());
    if (boneweights == nullptr && weight == 0) return;
    VertexArray* array = Demand(boneweights, VertexArray::BoneWeights, VertexArray::UnsignedByte, ByteQuad);
    // The slot has to be 0 to 3, since a larger one falls into the next vertex's entry. A weight
    // of 1 is stored as 255, and GetVertexBoneWeight divides by 255 again.
    array->data->PokeByte(v * ByteQuad + slot, RoundedByte(weight));
    array->SetModified();
}

void Surface::SetVertexBoneIndice(int v, int slot, int bone)
{
    Debug::Assert(v < CountVertices());
    if (boneindices == nullptr && bone == 0) return;
    VertexArray* array = Demand(boneindices, VertexArray::BoneIndices, VertexArray::UnsignedByte, ByteQuad);
    // One byte holds the bone number, so it is limited rather than wrapped: 300 is stored as 255
    // and -1 as 0.
    array->data->PokeByte(v * ByteQuad + slot, bone < 0 ? 0 : bone > 255 ? 255 : bone);
    array->SetModified();
}

Vec3 Surface::GetVertexPosition(int v)
{
    if (positions == nullptr) Debug::Error("Illegal bank offset.");
    return ReadVec3(positions, v);
}

Vec3 Surface::GetVertexNormal(int v)
{
    return ReadVec3(normals, v);
}

Vec3 Surface::GetVertexTangent(int v)
{
    return ReadVec3(tangents, v);
}

Vec3 Surface::GetVertexBinormal(int v)
{
    return ReadVec3(binormals, v);
}

Vec2 Surface::GetVertexTexCoords(int v, int set)
{
    if ((set != 0 && set != 1) || texcoords[set] == nullptr) return Vec2();
    Bank* bank = texcoords[set]->data.get();
    return Vec2(bank->PeekFloat(v * Vec2Bytes), bank->PeekFloat(v * Vec2Bytes + 4));
}

Vec4 Surface::GetVertexColor(int v)
{
    if (colors == nullptr) return Vec4(1, 1, 1, 1);
    Bank* bank = colors->data.get();
    // Reverses the stored form: a red byte of 0 gives 1 and 255 gives 0, while alpha is just
    // divided by 255.
    return Vec4(1 - bank->PeekByte(v * ByteQuad) / 255.0f, 1 - bank->PeekByte(v * ByteQuad + 1) / 255.0f,
                1 - bank->PeekByte(v * ByteQuad + 2) / 255.0f, bank->PeekByte(v * ByteQuad + 3) / 255.0f);
}

int Surface::GetVertexBoneIndice(int v, int slot)
{
    if (boneindices == nullptr) return 0;
    return boneindices->data->PeekByte(v * ByteQuad + slot);
}

float Surface::GetVertexBoneWeight(int v, int slot)
{
    if (boneweights == nullptr) return 0;
    return boneweights->data->PeekByte(v * ByteQuad + slot) / 255.0f;
}

void Surface::UpdateAABB()
{
    int count = CountVertices();
    // Without vertices the corners keep their earlier values, though the flags are still cleared.
    if (count > 0)
    {
        const float* p = reinterpret_cast<const float*>(positions->data->GetBuffer());
        // Starting from the first vertex instead of zero keeps the origin out of the box when the
        // mesh lies away from it.
        Vec3 low(p[0], p[1], p[2]);
        Vec3 high(p[0], p[1], p[2]);
        for (int v = 1; v < count; ++v)
        {
            for (int q = 0; q < 3; ++q)
            {
                float value = p[v * 3 + q];
                if (value < low[q]) low[q] = value;
                if (value > high[q]) high[q] = value;
            }
        }
        aabb.min = low;
        aabb.max = high;
    }
    aabb.Update();
    aabbstale = false;
    aabboutgrown = false;
}

void Surface::Update(bool force)
{
    // Tests aabboutgrown, not aabbstale, so a vertex added inside the box does not cost a scan of
    // all positions.
    if (force || aabboutgrown) UpdateAABB();
    if (force || tangentsstale) UpdateTangentsAndBinormals();
    // The pick shape's tree costs more than reading the arrays; most surfaces
    // are never picked, so the first pick makes it.
    pickshape = nullptr;
}

// Names the same arrays as UploadArrays; a new attribute has to be added to both, and to
// GetDrawnArrays and DisableArrays.
void Surface::SetArraysModified()
{
    for (VertexArray* array : {positions.get(), normals.get(), texcoords[0].get(), texcoords[1].get(), colors.get(),
                               binormals.get(), tangents.get()})
        if (array != nullptr) array->SetModified();
    if (indices != nullptr) indices->SetModified();
    if (DrawsBones())
        for (VertexArray* array : {boneweights.get(), boneindices.get()})
            if (array != nullptr) array->SetModified();
}

void Surface::UploadArrays()
{
    for (VertexArray* array : {positions.get(), normals.get(), texcoords[0].get(), texcoords[1].get(), colors.get(),
                               binormals.get(), tangents.get()})
        if (array != nullptr) array->Upload();
    if (indices != nullptr) indices->Upload();
    if (DrawsBones())
        for (VertexArray* array : {boneweights.get(), boneindices.get()})
            if (array != nullptr) array->Upload();
}

void Surface::Enable(int flags, int mode)
{
    // Only the bit of value 2 counts: flags 3 pass 1 to the material, flags 1 pass 0.
    if (material != nullptr) material->Enable((flags & EnableFlag) != 0 ? 1 : 0, mode);
    // Bound after the material, so on these two units the surface's own textures have the last
    // word.
    for (int k = 0; k < 2; ++k)
        if (textures[k] != nullptr) textures[k]->Bind(Texture::Lightmap + k);
    EnableArrays();
}

void Surface::EnableArrays()
{
    for (VertexArray* array : GetDrawnArrays())
        if (array != nullptr) array->Enable();
    if (indices != nullptr) indices->Enable();
}

// Entries are null for attributes the surface lacks, so callers have to test each one. The bone
// arrays are appended only when DrawsBones allows them, which makes the length 7 or 9.
std::vector<VertexArray*> Surface::GetDrawnArrays() const
{
    // A surface skinned on the processor draws its deformed copy; its own arrays keep the rest pose.
    std::vector<VertexArray*> arrays = {skinnedpositions != nullptr ? skinnedpositions.get() : positions.get(),
                                        skinnednormals != nullptr ? skinnednormals.get() : normals.get(),
                                        texcoords[0].get(),
                                        texcoords[1].get(),
                                        colors.get(),
                                        tangents.get(),
                                        binormals.get()};
    if (DrawsBones())
    {
        arrays.push_back(boneindices.get());
        arrays.push_back(boneweights.get());
    }
    return arrays;
}

// Releases the material and the arrays; the textures that Enable bound stay on their units.
void Surface::Disable()
{
    if (material != nullptr) material->Disable();
    DisableArrays();
}

void Surface::DisableArrays()
{
    for (VertexArray* array : {positions.get(), normals.get(), texcoords[0].get(), texcoords[1].get(), colors.get(),
                               tangents.get(), binormals.get()})
        if (array != nullptr) array->Disable();
    if (DrawsBones())
        for (VertexArray* array : {boneindices.get(), boneweights.get()})
            if (array != nullptr) array->Disable();
    if (indices != nullptr) indices->Disable();
}
