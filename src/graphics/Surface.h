#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/LinkedList.h"
#include "core/Ref.h"
#include "graphics/Batch.h"
#include "graphics/IndiceArray.h"
#include "graphics/VertexArray.h"
#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

class GraphicsDriver;
class Material;
class PickInfo;
class Shape;
class Stream;
class Texture;
struct SkinningPose;

// The engine's mesh: vertices with their attributes, one index list that
// groups them into primitives (as a rule triangles), two extra textures, a
// box, and on demand a collision shape for picking. Each attribute lives in a
// vertex array of its own, made only when a vertex first gets a value other
// than the attribute's default, so attributes left at their defaults cost
// neither memory nor uploads. Made by the graphics driver (Surface::Create).
//
// Vertex and index numbers count from 0; a vertex must exist for every get
// and set (index below CountVertices) unless a check is stated: an access
// outside an array reports "Illegal bank offset.".
class Surface : public Object
{
public:
    // Primitive types.
    static constexpr int Triangles = 1;
    static constexpr int Lines = 2;
    static constexpr int Points = 3;
    static constexpr int Quads = 4;

    // A new empty surface of the current graphics driver (one reference for the caller).
    static Surface* Create();

    explicit Surface(GraphicsDriver* driver);
    // Clear, then out of the list of live surfaces.
    ~Surface() override;

    std::string GetClassName() const override { return "Surface"; }
    // The surface record: the arrays present among position, normal, colour,
    // binormal, tangent and both texture coordinate sets, then the index flag
    // and, when it is 1, the bytes per index and the index bank.
    void Write(Stream* stream) override;
    // ReadRecord, for object streams.
    void Read(Stream* stream) override;
    // Reads a surface record into this fresh surface. The bytes come from
    // outside: a damaged record (an unknown layout, byte counts the stream
    // does not hold, arrays of other vertex counts than the positions, an
    // index not below the vertex count) is refused with false and an empty
    // surface; nothing is reported, the caller says what it was reading.
    bool ReadRecord(Stream* stream) override;

    // Index 0 or 1: the textures drawn on units Texture::Lightmap and the one after; null allowed.
    virtual void SetTexture(Texture* texture, int index);
    virtual AABB GetAABB() { return aabb; }
    // The material, no reference added; null without one.
    virtual Material* GetMaterial() { return material; }
    // Holds material (null allowed) instead of the one held.
    virtual void SetMaterial(Material* material);
    // Appends this surface, transformed by matrix, to target (see SurfaceGeometry.cpp).
    virtual void Add(Surface* target, const Mat4& matrix);
    // Gives target (expected empty) this surface's box, flags, primitive type,
    // bytes per index and copies of its arrays, the bone and skinned arrays
    // excepted; arrays the target held are deleted first.
    virtual void CopyTo(Surface* target);
    virtual int CountPrimitives();
    // 3, 2, 1 or 4 by primitive type; 0 for any other.
    virtual int CountPrimitiveVertices();
    virtual Vec3 GetVertexBinormal(int v);
    virtual Vec3 GetVertexTangent(int v);
    // A polygon-mesh shape of the triangles made by the current physics
    // driver, or null (no driver, not triangles, no triangle). The caller owns it.
    virtual Shape* BuildPickShape(int unused = 0);
    // The segment p0-p1 (swept by radius) against the pick shape, made on demand.
    virtual bool Pick(const Vec3& p0, const Vec3& p1, PickInfo& result, const Vec3& radius = Vec3(),
                      bool closest = false);
    // The box when outgrown (or forced), tangents when stale (or forced); the
    // pick shape is dropped and made again by the next pick or extraction.
    virtual void Update(bool force = false);
    // Reverses every triangle's winding and negates every normal.
    virtual void FlipNormals();
    // Deletes every array and drops the textures and the pick shape; box,
    // flags, primitive type and bytes per index stay.
    virtual void Clear();
    virtual int CountVertices();
    virtual void UploadArrays();
    virtual void SetArraysModified();
    // The box of the positions; both box flags cleared.
    virtual void UpdateAABB();
    // A new surface of the driver's class holding a copy of this one (CopyTo).
    virtual Surface* Copy() = 0;
    // Index count / 3 for triangles, else 0.
    virtual int CountTriangles();
    virtual int CountIndices();
    // The largest of the first count indices (at most CountIndices()), read
    // unsigned at the current width; 0 for none. One pass over the bank, as
    // loading and uploading check every index of a large mesh.
    unsigned int LargestIndex(int count) const;
    // Smooth false: each vertex gets the normalised sum of the normals of the
    // triangles that use it. Smooth true: vertices within tolerance of each
    // other's position share normals, of faces meeting at less than angle
    // degrees (180 or more: all; 0 or less: faceted, each corner its own vertex).
    virtual void UpdateNormals(bool smooth = false, float tolerance = 0.01f, float angle = 180);
    // Three AddIndice; the new triangle's number.
    virtual int AddTriangle(int a, int b, int c);
    // Appends an index; one outside the vertices is the fatal error
    // "Invalid vertex indice.". Past 65535 the list widens to 4 bytes per index
    // for good. Returns the index's position.
    virtual int AddIndice(int index);
    // Returns the new vertex's number. The defaults are the values that add no
    // data to a surface that has none of that attribute yet.
    virtual int AddVertex(const Vec3& position, const Vec3& normal = Vec3(0), const Vec2& texcoords0 = Vec2(0),
                          const Vec2& texcoords1 = Vec2(0), const Vec4& color = Vec4(1));
    virtual int AddVertex(float x, float y, float z, float nx = 0, float ny = 0, float nz = 0, float u0 = 0,
                          float v0 = 0, float u1 = 0, float v1 = 0, float r = 1, float g = 1, float b = 1,
                          float a = 1);
    virtual void SetVertexPosition(int v, const Vec3& position);
    virtual void SetVertexPosition(int v, float x, float y, float z);
    virtual void SetVertexNormal(int v, const Vec3& normal);
    virtual void SetVertexNormal(int v, float x, float y, float z);
    // Sets other than 0 and 1 do not exist: nothing is written.
    virtual void SetVertexTexCoords(int v, float u, float w, int set = 0);
    virtual void SetVertexTexCoords(int v, const Vec2& coords, int set = 0);
    // Red, green and blue are stored inverted, each cut to a byte without clamping.
    virtual void SetVertexColor(int v, float r, float g, float b, float a);
    virtual void SetVertexColor(int v, const Vec4& color);
    // The arrays' own storage, for writers that rewrite many vertices every
    // frame (particle quads) and so write them in place: positions and
    // normals 3 floats a vertex, texture coordinates of set 0 or 1 2 floats,
    // colours 4 bytes (EncodeColor). Each call flags what the one-vertex
    // setter flags (the array modified; for positions the box, tangents and
    // pick shape stale; for texture coordinates the tangents) and makes a
    // missing array as they make it, zeroed (colours white). Positions must
    // exist ("Illegal bank offset." otherwise). The storage holds
    // CountVertices vertices and lasts until the surface next changes size.
    float* WritePositions();
    float* WriteNormals();
    float* WriteTexCoords(int set);
    unsigned char* WriteColors();
    // SetVertexColor's four bytes of a colour.
    static void EncodeColor(float r, float g, float b, float a, unsigned char* bytes)
    {
        bytes[0] = ColorByte(255 - r * 255);
        bytes[1] = ColorByte(255 - g * 255);
        bytes[2] = ColorByte(255 - b * 255);
        bytes[3] = ColorByte(a * 255);
    }
    // A byte of that encoding: the integer part toward zero, cut to its low 8
    // bits (no clamping); a value that is not finite gives 0.
    static unsigned char ColorByte(float value)
    {
        // Colours from 0 to 1 land here; particles write one a frame for each quad.
        if (value >= 0 && value < 256) return static_cast<unsigned char>(value);
        return WrappedColorByte(value);
    }
    virtual void SetVertexTangent(int v, float x, float y, float z);
    virtual void SetVertexBinormal(int v, float x, float y, float z);
    virtual Vec3 GetVertexPosition(int v);
    virtual Vec3 GetVertexNormal(int v);
    // (0, 0) for sets other than 0 and 1.
    virtual Vec2 GetVertexTexCoords(int v, int set = 0);
    virtual Vec4 GetVertexColor(int v);
    // Each vertex takes the tangent and binormal of the first usable triangle
    // that uses it (texture coordinates of set 0). Always true.
    virtual bool UpdateTangentsAndBinormals();
    virtual int GetTriangleVertex(int triangle, int corner);
    virtual Vec3 GetTriangleNormal(int triangle);
    // 0 without an index list.
    virtual int GetIndice(int i);
    // Enables the material (with 1 when flags has bit 2, and the pass mode),
    // then binds the textures and the arrays for drawing.
    virtual void Enable(int flags = 0, int mode = 0);
    // Disables the material, then the arrays.
    virtual void Disable();
    // Only the arrays, for a pass that draws the surface with a program of its own.
    virtual void EnableArrays();
    virtual void DisableArrays();
    // Draws the enabled surface with the current shader: an instance count
    // below 1 is one plain draw, else an instanced draw of that many. Nothing
    // is drawn without a current shader or positions.
    virtual void Draw(int instances = 0) = 0;
    // A new surface of the pick shape's triangles inside the box, or null.
    virtual Surface* Extract(const AABB& box);
    // Every triangle corner becomes a vertex of its own with the triangle's normal.
    virtual void SplitFaces();
    virtual void SetTriangleVertex(int triangle, int corner, int value);
    // Stores the value in the list's width (a 2-byte list keeps its low 16 bits).
    virtual void SetIndice(int i, int value);
    // Merges vertices equal within the tolerance (0: exactly equal) and
    // removes the ones no index uses; the survivors are numbered by first use.
    virtual void Weld(float tolerance);
    // Texture coordinates of a set from the positions in the matrix's space:
    // mode 0 the coordinates through the matrix, 1 planar, 2 box, 3 spherical,
    // 4 cylindrical; scaled by scaleu and scalev.
    virtual void MapTexCoords(int mode, const Mat4& matrix, float scaleu, float scalev, int set);
    // Positions, normals, binormals and tangents by the matrix; the box follows.
    virtual void Transform(const Mat4& matrix);
    // Every index gets a vertex of its own.
    virtual void SplitVertices();
    virtual int GetVertexBoneIndice(int v, int slot);
    virtual float GetVertexBoneWeight(int v, int slot);
    // The bone matrices of the pose into its bone matrix list (OpenGL 4
    // drivers; a number with no bone gets the identity), or the deformed
    // positions and normals into the skinned arrays.
    virtual void UpdateSkinning(const SkinningPose& pose);
    // Slot 0 to 3; a weight is kept at byte precision.
    virtual void SetVertexBoneWeight(int v, int slot, float weight);
    // Slot 0 to 3; the bone number is clamped to 0..255.
    virtual void SetVertexBoneIndice(int v, int slot, int bone);
    virtual void Translate(float x, float y, float z);
    // Degrees.
    virtual void Rotate(float pitch, float yaw, float roll);
    virtual void Scale(float x, float y, float z);

    // The vertex array of an attribute id, or null.
    VertexArray* GetArray(int attribute) const;
    // Whether the vertices carry bone weights and indices: a batch draw skins such a surface.
    bool CarriesBones() const { return boneweights != nullptr && boneindices != nullptr; }

    // Surfaces alive (each joins the list of live surfaces at construction).
    static int CountLive();

    Ref<Shape> pickshape;   // made on demand for picking and extraction; dropped by every vertex or index change
    bool aabbstale = false;  // a vertex was added or moved since the box was computed
    GraphicsDriver* driver = nullptr;  // makes the arrays; not counted
    Ref<Material> material;
    int primitivetype = Triangles;
    Ref<Texture> textures[2];
    std::unique_ptr<VertexArray> positions;
    std::unique_ptr<VertexArray> normals;
    std::unique_ptr<VertexArray> texcoords[2];
    std::unique_ptr<VertexArray> colors;
    std::unique_ptr<VertexArray> binormals;
    std::unique_ptr<VertexArray> tangents;
    std::unique_ptr<VertexArray> boneindices;
    std::unique_ptr<VertexArray> boneweights;
    std::unique_ptr<VertexArray> skinnedpositions;  // positions deformed by processor skinning
    std::unique_ptr<VertexArray> skinnednormals;
    std::unique_ptr<IndiceArray> indices;
    AABB aabb;
    bool aabboutgrown = false;   // a vertex was added outside the box, or moved; Update recomputes it
    bool tangentsstale = false;  // positions or texture coordinates changed; Update recomputes tangents
    ListLink<Surface> link;      // in the list of live surfaces
    int bytesperindex = 2;       // 2 or 4
    // The instances a render draws of this surface; made by the driver's surface class.
    std::unique_ptr<Batch> batch;

protected:
    // Deletes every vertex array, the skinned ones included; the index list stays.
    void DeleteVertexArrays();
    // The array, made through the driver (zero bytes for every vertex so far) when missing.
    VertexArray* Demand(std::unique_ptr<VertexArray>& array, int attribute, int datatype, int components);
    // Whether the driver draws bones on the adapter (OpenGL 4 and up).
    bool DrawsBones() const;
    // The vertex arrays a draw reads, null entries included: the skinned
    // copies in place of positions and normals where they exist, the bone
    // arrays only when the driver draws bones.
    std::vector<VertexArray*> GetDrawnArrays() const;
    // 4 bytes per index from now on (indices kept).
    void WidenIndices();
    // The index at position i of the index bank, by the current width.
    int ReadIndex(int i) const;
    // Every index, for the whole-mesh operations, which then read the arrays
    // directly: an index outside the vertices reports "Illegal bank offset.".
    std::vector<int> ReadIndices();
    // The floats of an array, or null without one.
    static float* Floats(const std::unique_ptr<VertexArray>& array);

private:
    // ColorByte of a value outside 0 to 256.
    static unsigned char WrappedColorByte(float value);
    // Writes three floats of vertex v into a Vec3 array, made when missing
    // unless the value is (0, 0, 0).
    void StoreVec3(std::unique_ptr<VertexArray>& array, int attribute, int v, float x, float y, float z);
    // Writes every vertex normal from 3 floats per vertex (SetVertexNormal's rule: no
    // array made while all are zero).
    void StoreNormals(const float* values);
};
