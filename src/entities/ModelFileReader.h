#pragma once
#include <string>

class Chunk;
class Entity;
class Model;
class ModelFactory;
class Stream;
class Surface;

// Reads a model file, a chunk tree, into a factory's master tree:
//
//   1 root        int32 version (1)
//   2, 3 model    16 float32: the node matrix, rows i, j, k, t; the fourth
//                 column holds the node's colour (1 - i.w, 1 - j.w, 1 - k.w, t.w)
//   4 bone        the node matrix, then int32 bone index (0 to 255)
//   10 surface    no data; a new surface of the model node above
//   5 vertices    int32 count, kind, data type, components, then the values,
//                 in the surface's own storage form
//   6 indices     int32 count, primitive (unused), data type, then the indices
//   7 properties  int32 pair count, then key and value texts, each ended by a
//                 zero byte, LF, CR or CR LF: key values of a node, "material" of a surface
//   8 animation   int32 key count, then 16 float32 per key
//
// The file is untrusted: every read stays inside its chunk's data, counts
// must fit the data they count, a surface's arrays must agree on the vertex
// count and its indices stay below it, the first node must be a model, and
// nodes nest at most MaxNodeDepth deep. A damaged file is refused with the
// factory's error line. Chunks the format never puts where they stand
// (arrays or properties with nothing to fill, a surface outside a model
// node, an animation outside a node, a second top-level node) are skipped
// with their children.
class ModelFileReader
{
public:
    // Node chunks nested deeper than this make a damaged file.
    static constexpr int MaxNodeDepth = 256;
    // Bone indices the skeleton's bone table can take.
    static constexpr int MaxBoneIndex = 255;

    // The factory's path names the file in messages and places its materials.
    ModelFactory& factory;

    ModelFileReader(ModelFactory& factory, Stream* stream);
    ModelFileReader(const ModelFileReader&) = delete;
    ModelFileReader& operator=(const ModelFileReader&) = delete;

    // The whole file; true when it holds a model (the factory's root).
    bool Read();

private:
    // How reading goes on after a chunk.
    enum class Next
    {
        Go,       // on with the next chunk
        Stop,     // a nested root of another version: the tree so far stands, nothing more is read
        Damaged,  // the file is refused (the error line is printed)
    };
    // The place a chunk stands in: the node or the surface its parent chunk made (or neither).
    struct Parent
    {
        Entity* node = nullptr;
        Surface* surface = nullptr;
        int depth = 0;  // node chunks above
    };

    Next ReadChunk(const Chunk& chunk, const Parent& parent);
    Next ReadChildren(const Chunk& chunk, const Parent& parent);
    Next ReadNode(const Chunk& chunk, const Parent& parent);
    Next ReadVertexArray(Surface* surface);
    Next ReadIndexArray(Surface* surface);
    Next ReadProperties(const Parent& parent);
    Next ReadAnimation(Entity* node);
    // A surface whose children are read: its arrays must agree and its indices stay inside.
    Next FinishSurface(Surface* surface);

    // Reads from the current chunk's data: false (nothing read) past its end.
    bool ReadInt(int& value);
    bool ReadFloats(float* values, int count);
    bool ReadBytes(char* buffer, long long count);
    long long Left() const;
    // The "material" value of a surface, resolved beside the model file.
    void LoadMaterial(Surface* surface, const std::string& value);
    Next Damaged(const std::string& what);

    Stream* stream;
    long long dataend = 0;      // stream position after the current chunk's data
    long long sequenceslots = 0;  // animation sequence entries made so far, against the file's size
};
