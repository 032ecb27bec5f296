#pragma once
#include <map>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Ref.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

class Brush;
class Entity;
class Model;
class Object;
class OctreeNode;
class Stream;
class Texture;
class World;

// The reader of scene files ("SCEN"): the string table, the lightmaps and
// environment, the tree of entity records, the entities' scripts with their
// property values and connections, the terrain and the navigation tiles. A
// Map lives for one load; prefabs use the same reader in prefab mode, which
// reads only the strings, the records and the scripts.
//
// Every byte is untrusted: counts, lengths and offsets are checked against
// the stream (a record may not end past its parent) before anything is read
// or allocated by them. Damage that leaves the rest of the file unreadable
// prints an error line and fails the load; damage confined to a lightmap, the
// terrain or a navigation tile skips that part.
class Map
{
public:
    // Load flags beside the Asset flags: attach the entities' scripts and connections.
    static constexpr int LoadScripts = 16;
    // Oldest and newest versions read; 6 and 13 are not among them.
    static constexpr int OldestVersion = 3;
    static constexpr int NewestVersion = 23;

    // Called for every loaded entity that remains after the load.
    using Callback = void (*)(Entity* entity, void* extra);

    // Loads the file into the current world; prints "Loading map" unless LoadQuiet.
    static bool Load(const std::string& path, int flags = LoadScripts);
    // The same, and calls the Lua global hookname(entity, hookobject) for every
    // loaded entity; an empty name calls nothing.
    static bool Load(const std::string& path, const std::string& hookname, Object* hookobject = nullptr,
                     int flags = LoadScripts);
    static bool Load(const std::string& path, Callback callback, void* extra, int flags);
    // Reads an open stream; path is the real path the lightmaps read again from.
    static bool LoadFromStream(Stream* stream, Callback callback, void* extra, int flags, const std::string& path);
    // The callback behind the hook form: calls the container's Lua global with the entity and its user data.
    static void LuaHookCallback(Entity* entity, void* container);

    // Whether a file version is read.
    static bool AcceptsVersion(int version);
    // The n-th child of parent (from 0, in its kids order) that is a prefab part:
    // prefab set and no prefab path. Null when there are fewer.
    static Entity* FindPrefabPart(Entity* parent, int n);
    // The order of a record's children: a's record index is greater than b's.
    static bool CompareRecordIndex(Entity* a, Entity* b);

    // A file stream's bytes are read into memory at once and the map reads
    // them there (a memory stream is read as it is): the passes go back and
    // forth through the file, and each seek of a file stream is a system call.
    // The reading starts where the stream stands.
    Map(Stream* stream, const std::string& path);
    // Frees the tables; no entity and no texture is released.
    virtual ~Map();
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    // Reads the whole file from its header; false, after an error line, when
    // the header is refused or the file is damaged beyond a skippable part.
    virtual bool Read(int flags);
    // An entity id: the entity of the record with that id, null when none had it.
    virtual Entity* ReadEntityReference();
    // A string-table index: -1 and any index into an empty table give ""; any
    // other index outside the table fails the load ("String index out of range.").
    virtual std::string ReadString();
    // One record and its children (null when it yields no entity); index is
    // its child index, prefabindex the number of earlier sibling prefab parts.
    virtual Entity* ReadEntityRecord(Entity* parent, int index, int prefabindex);
    // The model that takes in the static brushes of the brush's settings
    // (collision type, navigation mode, shadow mode) in the brush's octree node.
    virtual Model* GetBrushModel(Brush* brush);
    // Kind data; each answers the new entity, or null.
    virtual Entity* ReadBrush();
    virtual Entity* ReadJoint();
    virtual Entity* ReadCamera();
    virtual Entity* ReadEmitter();
    virtual Entity* ReadAttractor();

    Entity* root = nullptr;  // the entity of the last root-level entity description
    int version = 0;
    Stream* stream = nullptr;  // the bytes being read: a memory stream, the map's own or the one given
    std::vector<std::string> strings;
    std::unordered_map<int, Entity*> entitiesbyid;
    // Where an entity's script block, then its connection block, lies in the stream.
    struct Block
    {
        int start = 0;
        int end = 0;  // nothing of the block is read at or past it
    };
    // What the reader keeps of a loaded entity: its last record's script block
    // and, once that is read, the connection block after it.
    struct Blocks
    {
        std::optional<Block> script;
        std::optional<Block> connection;
    };
    // Every entity a record made or matched, in reading order; a deleted one becomes null.
    std::vector<Entity*> loadedentities;
    std::vector<Ref<Texture>> lightmaps;   // null where a lightmap could not be made
    std::vector<Ref<Texture>> lightmaps2;  // the second lightmap of each index (version 14 on)
    bool prefabmode = false;  // set by the prefab loader: no environment, terrain, navigation or "Start"
    std::string path;         // the real path of the file
    std::string posteffects;  // the environment's post-effect line (version 23 on)
    // The models static brushes merge into: without a world, and per octree node.
    std::vector<Model*> models;
    std::map<OctreeNode*, std::vector<Model*>> nodemodels;

    // Thrown by the reading steps when the file is damaged beyond a skippable
    // part; Read catches it, prints the line and fails.
    struct Damage
    {
        std::string what;  // the error text, without "Error: "
    };
    // Thrown when a record of a file older than version 10 yields no entity:
    // there is no length to skip it by, so the entity section ends there.
    struct EntitySectionEnd
    {
    };

protected:
    [[noreturn]] void Damaged(const std::string& what);
    // Bytes between the position and the end of the part being read.
    long long Left();
    // A count read from the stream, refused (Damaged) when negative or when
    // count items of at least itembytes each cannot fit in what is left.
    int ReadCount(long long itembytes, const std::string& what);
    // Seeks within the stream; an offset outside it is damage.
    void SeekTo(long long position, const std::string& what);

    // The sections.
    void ReadHeader();
    void ReadStrings(int offset);
    void ReadEnvironment(int offset);
    // A lightmap chain of size x size at the position, as a texture (null
    // when the adapter refuses it); the stream ends past the chain.
    Texture* ReadLightmap(int size);
    void ReadEntities(int offset);
    void ReadScripts();
    void ReadConnections();
    void ReadTerrain(int offset);
    void ReadNavigation(int offset);
    void CallStart();
    // A static brush (a brush without script or mass that is neither trigger
    // nor fluid) gives its faces to the brush models, its children to the
    // world, and is released: true. False for every other entity.
    bool MergeStaticBrush(Entity* entity);
    // Every brush model's surfaces, collision mesh, boxes and octree place.
    void FinishBrushModels();

public:
    // The common part of a record up to the prefab flag.
    struct RecordHead
    {
        int start = 0;             // the position after the record length (the record's start before version 10)
        long long end = 0;         // start + record length; the parent's end before version 10
        int kind = 0;
        int id = 0;
        int shadowmode = 0;
        Vec3 position, rotation, scale;  // versions up to 20
        Mat4 matrix;                     // version 21 on
        bool prefabreference = false;
    };
    // The settings of an entity description (the fields before its script block).
    struct Description
    {
        std::string name;
        Vec4 color[3];
        float intensity[2]{1, 1};  // colour modes 0 and 1; 1 before version 12
        std::string material;
        bool hidden = false;
        bool navigation = false;
        int physicsmode = 1;  // rigid body before version 5
        float mass = 0;
        int shapetype = 0;
        Vec3 shapeposition, shaperotation, shapesize;
        std::string shapefile;
        bool swept = false;
        int collisiontype = 0;
        float characterangle = 0;  // degrees; 0 before version 8
        bool occlusion = false;
    };
protected:
    // Record steps.
    Description ReadDescription();
    // The record's settings on its new or matched entity, in their fixed order.
    void Apply(Entity* entity, Entity* parent, const RecordHead& head, const Description& d, const Block& block);
    Entity* ReadPrefabReference(Entity* parent, int prefabindex, const RecordHead& head);
    void ReadChildren(Entity* entity);
    // Reads a v <= 9 script block and connection block field by field and drops the values.
    void SkipScriptBlock();
    Entity* ReadModel(Entity* parent, int index);
    Entity* ReadBone(Entity* parent, int index);
    Entity* ReadLight(int kind);
    // The entity section could not go on past a record that yields nothing.
    Entity* NoEntity(long long end);
    // Enters a record's entity in the tables and watches it for deletion; its blocks.
    Blocks& Loaded(Entity* entity, int id);
    // Whether an entity a record made or matched still lives.
    bool IsLoaded(Entity* entity) const;
    // Released to nothing by a script during the load: it waits for the load's
    // end to be deleted and takes part in nothing more.
    static bool Released(Object* object);

    // Script values.
    // The connection block after the script block; none when running the class deleted the entity.
    std::optional<Block> ReadScriptBlock(Entity* entity, const Block& block);
    void ReadConnectionBlock(Entity* entity, const Block& block);

    // The end of the record (or section) being read: nothing is read past it.
    long long partend = 0;
    int depth = 0;  // records nested around the one being read
    bool limbrecord = false;  // the kind data just read names a limb of the parent

private:
    friend struct MapDeleteWatch;
    // A loaded entity is being deleted (its delete hook): every table forgets it.
    void Forget(Object* object);
    World* world = nullptr;  // current when the read began
    Ref<Stream> copy;        // the given file stream's bytes, when it was not a memory stream
    // The reader's own tables live for one load and go at its end all at once:
    // their entries come from one arena rather than an allocation each.
    std::pmr::monotonic_buffer_resource arena;
    // Every loaded entity, each carrying the delete hook, with its blocks.
    std::pmr::unordered_map<Object*, Blocks> loaded{&arena};
    // The blocks of each entry of loadedentities, so that the passes look up
    // nothing; valid while that entry is not null.
    std::vector<Blocks*> loadedblocks;
};
