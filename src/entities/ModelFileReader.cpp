/*
 * Turns a stream of nested chunks into a tree of models and bones whose root ends up in the
 * factory. Read loads the whole chunk tree first, then ReadChunk visits it depth first: it seeks
 * to a chunk's data, sets dataend, lets one handler read that data, and passes the children a
 * Parent saying which node or surface they may fill. All handlers share the one stream and
 * dataend, so each must finish with its own data before it descends, because a child moves both.
 * Next carries the outcome back up: Stop and Damaged both end the walk, but after Stop the nodes
 * and surfaces already begun are still finished.
 */
#include "entities/ModelFileReader.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "entities/Model.h"
#include "entities/ModelFactory.h"
#include "files/Chunk.h"
#include "files/FileSystem.h"
#include "graphics/Color.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Material.h"
#include "graphics/Surface.h"
#include "scene/Bone.h"

namespace {
// Chunk ids.
const int RootChunk = 1;
const int ModelChunk = 2;
// Ids 2 and 3 are handled alike: both make a Model.
const int OtherModelChunk = 3;
const int BoneChunk = 4;
const int VertexArrayChunk = 5;
const int IndexArrayChunk = 6;
const int PropertiesChunk = 7;
const int AnimationChunk = 8;
const int SurfaceChunk = 10;

const int FileVersion = 1;
// A file shorter than this holds no chunk tree worth reading.
const int SmallestFile = 6;
const int MatrixFloats = 16;
// 16 floats of 4 bytes, so 64 bytes for each node matrix or animation key.
const long long MatrixBytes = MatrixFloats * 4;
// An animation key keeps the position and the rotation quaternion.
const int KeyFloats = 7;
// The shortest property pair: two empty texts, each ended by one byte.
const long long SmallestPropertyPair = 2;
// More indices than this, or more than one animation key, make instances cull by occlusion queries.
const int LargeIndexCount = 8000;
// Three floats of 4 bytes; FinishSurface divides by this to get the vertex count.
const int BytesOfPosition = 12;

// Bytes of one value of a file data type.
long long ValueSize(int datatype)
{
    switch (datatype)
    {
    case 2: return 1;
    case 4: return 2;
    case 7:
    case 8: return 4;
    case 9: return 8;
    // An unknown type counts as one byte per value, so the size check still has a number to work
    // with.
    default: return 1;
    }
}

// Bytes per index of an index data type; 0 keeps the surface's own.
int IndexWidth(int datatype)
{
    switch (datatype)
    {
    case 2: return 1;
    case 4: return 2;
    case 7: return 4;
    default: return 0;
    }
}

// One text of a properties chunk from position: up to a zero byte, LF, CR
// or CR LF. False when the data ends before the text does.
bool Text(const std::string& data, size_t& position, std::string& text)
{
    // The length 3 is given explicitly because the set starts with a zero byte, which would
    // otherwise end the literal and leave it empty.
    size_t end = data.find_first_of(std::string("\0\n\r", 3), position);
    if (end == std::string::npos) return false;
    text.assign(data, position, end - position);
    // Steps over the terminator, so the next call starts on the following text. With "a\r\nb" read
    // from 0, the text is "a", position becomes 2, and the next line moves it to 3, onto "b".
    // Without that second step the LF would yield an extra empty text and shift all later keys and
    // values by one.
    position = end + 1;
    if (data[end] == '\r' && position < data.size() && data[position] == '\n') ++position;
    return true;
}
}

ModelFileReader::ModelFileReader(ModelFactory& factory, Stream* stream) : factory(factory), stream(stream)
{
}

// Returns true once a root model exists, even if a nested root of another version stopped the walk
// early. A first chunk that is not a root returns false with no message, while a short file, a
// broken chunk tree or a tree without a model is reported through the factory.
bool ModelFileReader::Read()
{
    if (stream->GetSize() - stream->GetPos() < SmallestFile) return factory.Damaged("it is too short to hold a model");
    Chunk root;
    if (!root.Read(stream)) return factory.Damaged("its chunk tree does not fit in the file");
    if (root.id != RootChunk) return false;
    Next next = ReadChunk(root, Parent());
    if (next == Next::Damaged) return false;
    // A root chunk of another version is refused without a word.
    if (factory.root == nullptr) return next == Next::Stop ? false : factory.Damaged("it holds no model");
    return true;
}

// Reports the message and yields the matching result, so a handler can refuse the file in a single
// return statement.
ModelFileReader::Next ModelFileReader::Damaged(const std::string& what)
{
    factory.Damaged(what);
    return Next::Damaged;
}

// Counts from the current stream position, so the answer shrinks with each read. Handlers compare
// counts from the file with it before they allocate.
long long ModelFileReader::Left() const
{
    return dataend - stream->GetPos();
}

// On failure neither the stream nor value changes.
bool ModelFileReader::ReadInt(int& value)
{
    if (Left() < 4) return false;
    value = stream->ReadInt();
    return true;
}

// A count of zero succeeds without touching the stream or the buffer, so an empty array needs no
// special case. A negative count is refused.
bool ModelFileReader::ReadBytes(char* buffer, long long count)
{
    if (count < 0 || Left() < count) return false;
    if (count > 0) stream->Read(buffer, static_cast<int>(count));
    return true;
}

bool ModelFileReader::ReadFloats(float* values, int count)
{
    return ReadBytes(reinterpret_cast<char*>(values), static_cast<long long>(count) * 4);
}

// Dispatches one chunk. A chunk that has nothing to fill returns Go before its children are
// visited, which skips the whole subtree. Seeking to datapos makes each chunk independent of where
// the previous one left the stream.
ModelFileReader::Next ModelFileReader::ReadChunk(const Chunk& chunk, const Parent& parent)
{
    stream->Seek(chunk.datapos);
    dataend = static_cast<long long>(chunk.datapos) + chunk.datasize;
    // What a chunk that makes neither a node nor a surface hands its children.
    Parent none;
    // Depth is passed on even where node and surface are dropped, so chunks in between do not
    // reset the nesting count.
    none.depth = parent.depth;
    switch (chunk.id)
    {
    case RootChunk:
    {
        int version = 0;
        if (!ReadInt(version)) return Damaged("a root chunk holds no version");
        // Stop rather than Damaged: at the top of the file this leaves no root and Read returns
        // false silently; deeper down it keeps what has been built.
        if (version != FileVersion) return Next::Stop;
        return ReadChildren(chunk, none);
    }
    case ModelChunk:
    case OtherModelChunk:
    case BoneChunk: return ReadNode(chunk, parent);
    case VertexArrayChunk:
    case IndexArrayChunk:
    {
        if (parent.surface == nullptr) return Next::Go;
        Next next = chunk.id == VertexArrayChunk ? ReadVertexArray(parent.surface) : ReadIndexArray(parent.surface);
        return next != Next::Go ? next : ReadChildren(chunk, none);
    }
    case PropertiesChunk:
    {
        if (parent.node == nullptr && parent.surface == nullptr) return Next::Go;
        Next next = ReadProperties(parent);
        return next != Next::Go ? next : ReadChildren(chunk, none);
    }
    case AnimationChunk:
    {
        if (parent.node == nullptr) return Next::Go;
        Next next = ReadAnimation(parent.node);
        return next != Next::Go ? next : ReadChildren(chunk, none);
    }
    case SurfaceChunk:
    {
        // The class check must come before the cast, since a parent node may also be a Bone.
        Model* model = parent.node != nullptr && parent.node->GetClass() == Object::ModelClass
                           ? static_cast<Model*>(parent.node)
                           : nullptr;
        if (model == nullptr) return Next::Go;
        Surface* surface = model->AddSurface();
        if (surface == nullptr) return Damaged("the graphics driver makes no surfaces");
        Parent inside;
        // Only the surface is set, so nodes and animations placed under a surface find no node to
        // attach to and are skipped.
        inside.surface = surface;
        inside.depth = parent.depth;
        Next next = ReadChildren(chunk, inside);
        if (next == Next::Damaged) return next;
        // A surface read so far is finished also when reading stops here.
        Next finished = FinishSurface(surface);
        // Damage found while finishing outranks a Stop from the children; otherwise the children's
        // own result is passed on.
        return finished != Next::Go ? finished : next;
    }
    default:
        System::Print("Unknown chunk in model file.");
        // The children of an unknown chunk are still visited, but with no node or surface to fill.
        return ReadChildren(chunk, none);
    }
}

ModelFileReader::Next ModelFileReader::ReadChildren(const Chunk& chunk, const Parent& parent)
{
    for (const std::unique_ptr<Chunk>& child : chunk.children)
    {
        Next next = ReadChunk(*child, parent);
        // Stop and Damaged leave the loop here and in each enclosing call, so no later sibling is
        // read.
        if (next != Next::Go) return next;
    }
    return Next::Go;
}

// Creates one model or bone, places it from its matrix, then reads its children with itself as
// their parent. The transform is set before the children because they are created under this node,
// and a bone's bind matrix needs both its own global matrix and the root's. Bounding boxes wait
// until the children have supplied surfaces.
ModelFileReader::Next ModelFileReader::ReadNode(const Chunk& chunk, const Parent& parent)
{
    // Nodes stand under nodes; the first one without a parent is the root, and
    // anything else would be a tree no one holds.
    if (parent.surface != nullptr) return Next::Go;
    // Once a root exists, another node without a parent is passed over, not treated as damage.
    if (parent.node == nullptr && factory.root != nullptr) return Next::Go;
    // The root has depth 0, so depths 0 to 255 are accepted and a node with 256 node chunks above
    // it is refused. This also bounds the recursion through nested nodes.
    if (parent.depth >= MaxNodeDepth)
        return Damaged("its nodes nest deeper than " + String::FromInt(MaxNodeDepth) + " levels");
    bool bone = chunk.id == BoneChunk;
    // Later code casts the root to Model, so a bone must never become the root.
    if (bone && factory.root == nullptr) return Damaged("its first node is a bone, not a model");
    float m[MatrixFloats];
    if (!ReadFloats(m, MatrixFloats)) return Damaged("a node's matrix is cut short");
    int boneindex = -1;
    if (bone)
    {
        if (!ReadInt(boneindex)) return Damaged("a bone has no index");
        // The bone table grows to any index it is given.
        if (boneindex < 0 || boneindex > MaxBoneIndex)
            return Damaged("bone index " + String::FromInt(boneindex) + " is outside 0-" +
                           String::FromInt(MaxBoneIndex));
    }

    // The first node is created with a null parent; the others attach to the node whose chunk
    // encloses them.
    Entity* entity = bone ? static_cast<Entity*>(Bone::Create(parent.node))
                          : static_cast<Entity*>(Model::Create(parent.node));
    if (entity == nullptr) return Damaged("the graphics driver makes no models");
    if (parent.node != nullptr)
    {
        entity->limb = true;
        if (parent.node->CountChildren() == 0) System::Print("Error: Entity hierarchy error.");
    }
    // The fourth column carries the node's colour.
    entity->color[Color::Diffuse] = Vec4(1 - m[3], 1 - m[7], 1 - m[11], m[15]);
    // The colour has been taken out, so the column is put back to 0, 0, 0, 1, as an affine
    // transform needs. A plain matrix that already has this column gives the colour (1, 1, 1, 1),
    // while 0.25 in m[3] gives a first component of 0.75.
    m[3] = 0;
    m[7] = 0;
    m[11] = 0;
    m[15] = 1;
    Mat4 local(m);
    entity->loadmat = local;
    entity->position = local.GetTranslation();
    entity->quat = local.GetQuaternion();
    entity->rotation = Vec3(entity->quat);
    entity->scale = local.GetScale();
    // Must run before the bind matrix is computed below, which reads the global matrix mat.
    entity->UpdateGlobalMatrix();
    if (factory.root == nullptr)
    {
        // The factory's reference takes over the new model, so the tree stays owned by the factory
        // even if a later chunk is damaged.
        factory.root = Ref<Model>::Adopt(static_cast<Model*>(entity));
        entity->modelroot = true;
        entity->limb = false;
    }
    if (bone)
    {
        auto* b = static_cast<Bone*>(entity);
        b->boneindex = boneindex;
        // From the root's space into the bone's.
        b->inversebindmatrix = b->mat.Inverse() * factory.root->mat;
    }

    Parent inside;
    inside.node = entity;
    // One level deeper for child nodes; this is the number the MaxNodeDepth check reads.
    inside.depth = parent.depth + 1;
    Next next = ReadChildren(chunk, inside);
    // Only damage skips the steps below. After Stop this node still gets its boxes and its octree
    // place, because the tree is kept.
    if (next == Next::Damaged) return next;
    // After the children: a model's surfaces exist by now.
    entity->UpdateAABB(Entity::LocalAABB);
    entity->UpdateAABB(Entity::GlobalAABB);
    entity->UpdateOctree(false);
    return next;
}

// Reads the header, checks the size it implies, then copies the values unconverted into a new
// array that goes into the slot for its kind. A later array of the same kind replaces the earlier
// one, except for texture coordinates, which have two slots. Agreement between the arrays is left
// to FinishSurface, since they may come in any order.
ModelFileReader::Next ModelFileReader::ReadVertexArray(Surface* surface)
{
    int count = 0;
    int kind = 0;
    int datatype = 0;
    int components = 0;
    if (!ReadInt(count) || !ReadInt(kind) || !ReadInt(datatype) || !ReadInt(components))
        return Damaged("a vertex array's header is cut short");
    if (count < 0 || components < 0) return Damaged("a vertex array has a negative count");
    // For example, 100 vertices of 3 components with data type 7 take 100 * 3 * 4 = 1200 bytes.
    long long bytes = static_cast<long long>(count) * components * ValueSize(datatype);
    if (bytes > Left()) return Damaged("a vertex array counts more values than its chunk holds");

    // The surface's slot and layout of each kind; the file's data type and
    // components only say how many bytes it holds.
    std::unique_ptr<VertexArray>* slot = nullptr;
    int attribute = 0;
    // Three floats suit positions, normals, tangents and binormals; the other kinds override these
    // defaults.
    int type = VertexArray::Float;
    int size = 3;
    switch (kind)
    {
    case 1: slot = &surface->positions; attribute = VertexArray::Position; break;
    case 2: slot = &surface->normals; attribute = VertexArray::Normal; break;
    case 3:
    {
        // The first such array fills set 0 and the next one set 1; a third would replace set 1.
        bool second = surface->texcoords[0] != nullptr;
        slot = &surface->texcoords[second ? 1 : 0];
        attribute = second ? VertexArray::TexCoords1 : VertexArray::TexCoords0;
        size = 2;
        break;
    }
    case 4: slot = &surface->colors; attribute = VertexArray::Color; type = VertexArray::UnsignedByte; size = 4; break;
    case 5: slot = &surface->tangents; attribute = VertexArray::Tangent; break;
    case 6: slot = &surface->binormals; attribute = VertexArray::Binormal; break;
    case 7:
        slot = &surface->boneindices;
        attribute = VertexArray::BoneIndices;
        type = VertexArray::UnsignedByte;
        size = 4;
        break;
    case 8:
        slot = &surface->boneweights;
        attribute = VertexArray::BoneWeights;
        type = VertexArray::UnsignedByte;
        size = 4;
        break;
    default: return Next::Go;  // a kind no surface keeps: its data is passed over
    }
    std::unique_ptr<VertexArray> array(surface->driver->CreateVertexArray(attribute, type, size));
    if (array == nullptr || !array->data->TryResize(static_cast<int>(bytes)))
        return Damaged("a vertex array cannot be held");
    // The result needs no check: bytes was compared with Left() after the header, and nothing has
    // been read since.
    ReadBytes(array->data->GetBuffer(), bytes);
    *slot = std::move(array);
    // New positions make the surface's bounding box out of date.
    if (kind == 1)
    {
        surface->aabbstale = true;
        surface->aabboutgrown = true;
    }
    return Next::Go;
}

// Stores the indices at 2 or 4 bytes each. Their values are not compared with the vertex count
// here, because the position array may come later; FinishSurface does that.
ModelFileReader::Next ModelFileReader::ReadIndexArray(Surface* surface)
{
    int count = 0;
    int primitive = 0;
    int datatype = 0;
    if (!ReadInt(count) || !ReadInt(primitive) || !ReadInt(datatype))
        return Damaged("an index array's header is cut short");
    if (count < 0) return Damaged("an index array has a negative count");
    if (count > LargeIndexCount) factory.occlusionculling = true;
    int width = IndexWidth(datatype);
    // An unknown data type falls back to the width the surface currently has.
    if (width == 0) width = surface->bytesperindex;
    long long bytes = static_cast<long long>(count) * width;
    if (bytes > Left()) return Damaged("an index array counts more indices than its chunk holds");

    std::unique_ptr<IndiceArray> indices(surface->driver->CreateIndiceArray(7, 4));
    if (indices == nullptr) return Damaged("an index array cannot be held");
    // Surfaces keep 2 or 4 bytes per index: single bytes are widened.
    int kept = width == 1 ? 2 : width;
    if (!indices->data->TryResize(static_cast<int>(static_cast<long long>(count) * kept)))
        return Damaged("an index array cannot be held");
    if (width == 1)
    {
        // Single bytes go through a temporary buffer, because the target holds two bytes per
        // index. 300 such indices read 300 bytes and fill 600.
        std::vector<unsigned char> narrow(static_cast<size_t>(count));
        ReadBytes(reinterpret_cast<char*>(narrow.data()), count);
        auto* wide = reinterpret_cast<uint16_t*>(indices->data->GetBuffer());
        for (int i = 0; i < count; ++i) wide[i] = narrow[i];
    }
    else
        ReadBytes(indices->data->GetBuffer(), bytes);
    // The width must change together with the array, since it says how the stored bytes are split
    // into indices.
    surface->bytesperindex = kept;
    surface->indices = std::move(indices);
    return Next::Go;
}

// Loads the rest of the chunk into one string and cuts it into key and value texts. A node
// receives every pair as a key value, while a surface uses a non-empty "material" and ignores
// other keys. Bytes after the last counted pair are ignored.
ModelFileReader::Next ModelFileReader::ReadProperties(const Parent& parent)
{
    int pairs = 0;
    if (!ReadInt(pairs)) return Damaged("a properties chunk holds no count");
    if (pairs < 0) return Damaged("a properties chunk has a negative count");
    // Each pair needs at least two terminators, so a count of 10 needs 20 bytes left. The product
    // is computed in 64 bits and cannot overflow.
    if (pairs * SmallestPropertyPair > Left()) return Damaged("a properties chunk counts more pairs than it holds");
    std::string data(static_cast<size_t>(Left()), '\0');
    ReadBytes(&data[0], Left());
    size_t position = 0;
    for (int n = 0; n < pairs; ++n)
    {
        std::string key;
        std::string value;
        // Key first, then value: both calls advance position, so their order is the file's order.
        if (!Text(data, position, key) || !Text(data, position, value))
            return Damaged("a property text runs past its chunk");
        if (parent.node != nullptr)
            parent.node->SetKeyValue(key, value);
        else if (key == "material" && !value.empty())
            LoadMaterial(parent.surface, value);
    }
    return Next::Go;
}

void ModelFileReader::LoadMaterial(Surface* surface, const std::string& value)
{
    // The value as a path with the extension ".mat", then (for a path of
    // another system) its name alone, beside the model keeping any folder the
    // value names, its name alone beside the model, and last the material
    // files that go with a texture of that name.
    std::string path = String::Replace(value, "\\", "/");
    // A value naming a texture leads to the material beside it: "brick.dds" becomes "brick.mat".
    if (String::Lower(FileSystem::ExtractExt(path)) != "mat") path = FileSystem::StripExt(path) + ".mat";
    Material* material = nullptr;
    if (FileSystem::GetFileType(path) == FileSystem::File) material = Material::Load(path);
    // A drive letter or leading slash marks an absolute path. If nothing was loaded from it,
    // "C:/art/brick.mat" is cut to "brick.mat", so the search below looks in the model's own
    // folder.
    if (material == nullptr && (path.find(':') != std::string::npos || (!path.empty() && path[0] == '/')))
        path = FileSystem::StripAll(path) + ".mat";
    if (material == nullptr)
    {
        std::string folder = FileSystem::ExtractDir(factory.GetPath());
        // With a model in "maps" and the value "walls/brick.mat", path becomes
        // "maps/walls/brick.mat" and alone becomes "maps/brick.mat"; the first that exists is
        // loaded.
        path = folder + "/" + FileSystem::StripExt(path) + ".mat";
        std::string alone = folder + "/" + FileSystem::StripDir(path);
        if (FileSystem::GetFileType(path) == FileSystem::File)
            material = Material::Load(path);
        else if (FileSystem::GetFileType(alone) == FileSystem::File)
            material = Material::Load(alone);
    }
    if (material == nullptr) material = Material::FindForTexture(path);
    // A material that cannot be found is not damage: the surface is left as it was and reading
    // goes on.
    if (material == nullptr) return;
    surface->SetMaterial(material);
    material->Release();
}

// Appends one sequence to the node, 7 floats per key, and makes sure each ancestor has an entry at
// the same index. The scale in a key's matrix is not stored.
ModelFileReader::Next ModelFileReader::ReadAnimation(Entity* node)
{
    int keys = 0;
    if (!ReadInt(keys)) return Damaged("an animation holds no key count");
    if (keys < 0) return Damaged("an animation has a negative key count");
    if (keys * MatrixBytes > Left()) return Damaged("an animation counts more keys than its chunk holds");
    if (keys > 1) factory.occlusionculling = true;

    // Index of the new sequence. The size includes empty sequences added earlier on behalf of
    // descendants.
    size_t s = node->sequences.size();
    // Every entry made here, the ancestors' included, is counted against the
    // file's size: a file of many empty animations deep in a tree would
    // otherwise make far more than it holds.
    long long budget = stream->GetSize();
    std::vector<float> sequence(static_cast<size_t>(keys) * KeyFloats);
    for (int k = 0; k < keys; ++k)
    {
        float m[MatrixFloats];
        // Cannot run short, because the space for all keys was checked above.
        ReadFloats(m, MatrixFloats);
        Mat4 key(m);
        Quat q = key.GetQuaternion();
        // Keys are packed one after another: key 2 starts at float 14.
        float* out = sequence.data() + static_cast<size_t>(k) * KeyFloats;
        out[0] = key.t.x;
        out[1] = key.t.y;
        out[2] = key.t.z;
        out[3] = q.x;
        out[4] = q.y;
        out[5] = q.z;
        out[6] = q.w;
    }
    node->sequences.push_back(std::move(sequence));
    if (node->sequencelengths.size() < s + 1) node->sequencelengths.resize(s + 1, 0);
    node->sequencelengths[s] = keys;
    sequenceslots += 1;
    // An ancestor's length at this index becomes the longest found beneath it. If one child has 10
    // keys and another 25, their parent shows 25, whichever comes first.
    for (Entity* ancestor = node->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        std::vector<int>& lengths = ancestor->sequencelengths;
        if (lengths.size() < s + 1)
        {
            // Counts just the entries added. An ancestor with 1 length and a new index of 3 grows
            // to 4, which adds 3.
            sequenceslots += static_cast<long long>(s + 1 - lengths.size());
            lengths.resize(s + 1, 0);
            lengths[s] = keys;
        }
        else
            lengths[s] = std::max(lengths[s], keys);
        // The ancestor gets empty sequences, so its index s exists without any keys of its own.
        if (ancestor->sequences.size() < s + 1) ancestor->sequences.resize(s + 1);
        if (sequenceslots > budget) return Damaged("its animations make more sequences than the file holds");
    }
    return Next::Go;
}

// Runs after the surface's children, when all its arrays are present in whatever order they came.
// Positions set the vertex count; the other arrays and the indices are checked against it before
// anything is uploaded. Without positions the count is 0, so any index or any other non-empty
// array refuses the file.
ModelFileReader::Next ModelFileReader::FinishSurface(Surface* surface)
{
    int vertices = 0;
    if (surface->positions != nullptr)
    {
        int bytes = surface->positions->data->GetSize();
        // 36 bytes make 3 vertices; 40 would leave part of one and are refused.
        if (bytes % BytesOfPosition != 0) return Damaged("a surface's positions are not whole vertices");
        vertices = bytes / BytesOfPosition;
    }
    for (VertexArray* array : {surface->normals.get(), surface->texcoords[0].get(), surface->texcoords[1].get(),
                               surface->colors.get(), surface->tangents.get(), surface->binormals.get(),
                               surface->boneindices.get(), surface->boneweights.get()})
    {
        if (array == nullptr) continue;
        int stride = array->GetStride();
        int bytes = array->data->GetSize();
        // The division below would drop a partial vertex unnoticed, so the remainder is tested
        // first.
        if (bytes % stride != 0) return Damaged("a surface's vertex array holds part of a vertex");
        if (bytes / stride != vertices) return Damaged("a surface's vertex arrays hold different vertex counts");
    }
    // One pass finds whether any index is outside; only a damaged file is
    // read again, for the first such index its message names.
    int count = surface->CountIndices();
    // The comparison is unsigned, so a very large 4-byte index counts as too large, not as
    // negative.
    if (count > 0 && surface->LargestIndex(count) >= static_cast<unsigned int>(vertices))
        for (int i = 0; i < count; ++i)
        {
            // Read as a signed int, a 4-byte index above 2147483647 turns negative, which is why
            // both ends are tested.
            int index = surface->GetIndice(i);
            if (index < 0 || index >= vertices)
                return Damaged("index " + String::FromInt(index) + " is not below the vertex count " +
                               String::FromInt(vertices));
        }
    surface->Update(false);
    surface->UploadArrays();
    return Next::Go;
}
