// The scene file reader: the load forms, the header, the string table, the
// environment with its lightmaps, the order of the passes and the watch that
// keeps the reader's tables free of entities that scripts delete meanwhile.
#include "scenefiles/Map.h"

#include <algorithm>
#include <cstring>

#include "core/Bank.h"
#include "core/BankStream.h"
#include "core/Debug.h"
#include "core/GCSuspension.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "files/Asset.h"
#include "files/FileSystem.h"
#include "files/InputFile.h"
#include "graphics/Texture.h"
#include "scene/Entity.h"
#include "scene/LuaHookContainer.h"
#include "scene/World.h"
#include "scenefiles/MapFormat.h"
#include "scripting/ScriptCall.h"

namespace {
const char Identifier[] = "SCEN";
const int IdentifierBytes = 4;
using namespace MapFormat;
// Bytes of the environment values read past after gravity: 2 ints, then 4 x (2 ints, 7 floats).
const int IgnoredEnvironmentBytes = 2 * 4 + 4 * (2 * 4 + 7 * 4);
const int LightmapPixelBytes = 4;
// A side beyond this gives a chain larger than any stream holds.
const long long LargestLightmapSide = 1 << 15;
// The smallest entity record: its kind, id and ignored int.
const long long SmallestRecordBytes = 12;
}

// Every map being read; a loaded entity's delete hook tells each of them.
struct MapDeleteWatch
{
    // Holds more than one map when a script run by one load starts another load; each Map enters
    // in its constructor and leaves in its destructor.
    static std::vector<Map*>& Reading()
    {
        static std::vector<Map*> maps;
        return maps;
    }
    // Called while the object is destroyed: it is no entity any more, only its address is compared.
    static void EntityDeleted(Object* object)
    {
        for (Map* map : Reading()) map->Forget(object);
    }
    static HookFunction Hook() { return reinterpret_cast<HookFunction>(&EntityDeleted); }
};

bool Map::AcceptsVersion(int version)
{
    // Two numbers inside the range are refused as well: 6 and 13.
    return version >= OldestVersion && version <= NewestVersion && version != 6 && version != 13;
}

bool Map::Load(const std::string& path, int flags)
{
    return Load(path, static_cast<Callback>(nullptr), nullptr, flags);
}

bool Map::Load(const std::string& path, const std::string& hookname, Object* hookobject, int flags)
{
    // Without a function name there is nothing to call, so hookobject is ignored too.
    if (hookname.empty()) return Load(path, flags);
    // Lives on the stack: LoadFromStream uses the callback and its extra pointer only until it
    // returns.
    LuaHookContainer container;
    container.function = hookname;
    container.SetUserData(hookobject);
    return Load(path, LuaHookCallback, &container, flags);
}

bool Map::Load(const std::string& path, Callback callback, void* extra, int flags)
{
    std::string real = FileSystem::RealPath(path);
    if ((flags & Asset::LoadQuiet) == 0) System::Print("Loading map \"" + real + "\"...");
    Ref<Stream> stream = Ref<Stream>::Adopt(InputFile::Open(real));
    if (stream == nullptr) return false;
    return LoadFromStream(stream, callback, extra, flags, real);
}

bool Map::LoadFromStream(Stream* stream, Callback callback, void* extra, int flags, const std::string& path)
{
    // The scripts a load runs ("Start", the hook, the script files themselves)
    // may release or clear what it still works on (its entities, the models it
    // merges brushes into, the world, the hook's object): nothing is deleted
    // before the load ends. Made before the map, so that it ends after it.
    GCSuspension suspension(GCSuspension::DeletionsPostponed);
    Map map(stream, path);
    // A failed read does not stop here: entities loaded before the damage still go through the
    // loop below and reach the callback, and only the result tells of the failure.
    bool ok = map.Read(flags);
    for (size_t i = 0; i < map.loadedentities.size(); ++i)
    {
        Entity* entity = map.loadedentities[i];
        // Null marks an entity destroyed meanwhile (see Forget); a released one is still in memory
        // because its deletion is postponed, but must not be worked on.
        if (entity == nullptr || Released(entity)) continue;
        if (map.MergeStaticBrush(entity))
        {
            // A merged brush gets no shape of its own and is not given to the callback.
            map.loadedentities[i] = nullptr;
            continue;
        }
        if (entity->GetClass() == Object::BrushClass) entity->BuildShape(false, false);
        if (callback != nullptr) callback(entity, extra);
    }
    // Has to wait until the loop has offered every loaded entity to MergeStaticBrush.
    map.FinishBrushModels();
    return ok;
}

void Map::LuaHookCallback(Entity* entity, void* container)
{
    LuaHookContainer* hook = static_cast<LuaHookContainer*>(container);
    Object* object = static_cast<Object*>(hook->GetUserData());
    // An earlier call of the hook may have released the object; the function then gets null in its
    // place.
    if (object != nullptr && Released(object)) object = nullptr;
    ScriptCall call;
    if (call.Global(hook->function)) call.Push(entity).Push(object).Run();
}

Entity* Map::FindPrefabPart(Entity* parent, int n)
{
    if (parent == nullptr) return nullptr;
    for (Entity* child = parent->kids.Front(); child != nullptr; child = Entity::KidList::Next(child))
    {
        if (!child->prefab || !child->prefabpath.empty()) continue;
        // Counts from 0 over direct kids that are prefab parts without a path of their own; others
        // are passed over uncounted. With n = 1 and kids part, part with path, part: the first
        // lowers n to 0, the second is skipped, the third is returned.
        if (n-- == 0) return child;
    }
    return nullptr;
}

bool Map::CompareRecordIndex(Entity* a, Entity* b)
{
    // As a sort order this puts the highest record index first: 7 comes before 3.
    return a->recordindex > b->recordindex;
}

Map::Map(Stream* given, const std::string& path) : stream(given), path(path)
{
    MapDeleteWatch::Reading().push_back(this);
    // A stream already in memory is read directly; any other is copied whole into a bank first.
    if (dynamic_cast<BankStream*>(given) != nullptr) return;
    int position = given->GetPos();
    Ref<Bank> bytes = Ref<Bank>::Adopt(Bank::Create(given->GetSize()));
    given->Seek(0);
    if (bytes->GetSize() > 0) given->Read(bytes->GetBuffer(), bytes->GetSize());
    // The given stream ends where it stood before, since all further reading is done on the copy.
    given->Seek(position);
    copy = Ref<Stream>::Adopt(BankStream::Create(bytes.Detach(), true));
    // A file may stand past its end, memory may not: there every read finds nothing all the same.
    copy->Seek(std::min(position, copy->GetSize()));
    stream = copy.Get();
}

Map::~Map()
{
    std::vector<Map*>& reading = MapDeleteWatch::Reading();
    reading.erase(std::find(reading.begin(), reading.end(), this));
    // Entities destroyed during the load have left the table through Forget, so every key here is
    // still a living object.
    for (auto& entry : loaded) entry.first->RemoveHook(Object::DeleteHook, MapDeleteWatch::Hook());
}

Map::Blocks& Map::Loaded(Entity* entity, int id)
{
    // An entity registered twice keeps one table entry and one hook, though it gets a second place
    // in the lists below.
    auto entry = loaded.try_emplace(static_cast<Object*>(entity));
    if (entry.second) entity->AddHook(Object::DeleteHook, MapDeleteWatch::Hook());
    loadedentities.push_back(entity);
    // Pushed together with the entity, so equal indexes belong together. The address ends with the
    // table entry: once Forget has nulled the entity at an index, the blocks there must not be
    // used.
    loadedblocks.push_back(&entry.first->second);
    // A repeated id refers to the entity loaded last.
    entitiesbyid[id] = entity;
    return entry.first->second;
}

void Map::Forget(Object* object)
{
    // Objects this map did not load are ignored; the hook tells every map being read.
    if (loaded.erase(object) == 0) return;
    auto same = [object](Entity* entity) { return static_cast<Object*>(entity) == object; };
    // Entries are nulled, not erased: a loop over the list may be running the very script that
    // caused the deletion, and its index must stay right.
    std::replace_if(loadedentities.begin(), loadedentities.end(), same, static_cast<Entity*>(nullptr));
    // Goes through the whole table, since one entity may stand under several ids.
    for (auto it = entitiesbyid.begin(); it != entitiesbyid.end();)
        it = same(it->second) ? entitiesbyid.erase(it) : std::next(it);
    if (same(root)) root = nullptr;
}

bool Map::Released(Object* object)
{
    // Meaningful only while the object's memory remains, which the suspension in LoadFromStream
    // provides by postponing deletions.
    return object->GetRefCount() == 0;
}

bool Map::IsLoaded(Entity* entity) const
{
    return loaded.count(static_cast<Object*>(entity)) != 0;
}

void Map::Damaged(const std::string& what)
{
    // Does not return: the exception ends the reading and is turned into a failure in Read, so
    // code after a check can rely on it.
    throw Damage{what};
}

long long Map::Left()
{
    // Negative once the position is past partend, so that tests such as Left() < 4 hold there as
    // well.
    return partend - stream->GetPos();
}

int Map::ReadCount(long long itembytes, const std::string& what)
{
    if (Left() < 4) Damaged("Map file cut short in " + what + ".");
    int count = stream->ReadInt();
    // The product is taken in 64 bits so that a huge count cannot wrap around. With 12 bytes an
    // item and 100 bytes left after the count, 8 passes (96) and 9 fails (108).
    if (count < 0 || static_cast<long long>(count) * itembytes > Left())
        Damaged("Map file " + what + " " + String::FromInt(count) + " out of range.");
    return count;
}

void Map::SeekTo(long long position, const std::string& what)
{
    // The very end is accepted; a count read from there then fails as cut short.
    if (position < 0 || position > stream->GetSize())
        Damaged("Map file " + what + " offset " + std::to_string(position) + " out of range.");
    stream->Seek(static_cast<int>(position));
}

bool Map::Read(int flags)
{
    world = World::GetCurrent();
    try
    {
        partend = stream->GetSize();
        char identifier[IdentifierBytes] = {};
        // With fewer than four bytes the array stays zero and the comparison below fails.
        if (Left() >= IdentifierBytes) stream->Read(identifier, IdentifierBytes);
        if (std::memcmp(identifier, Identifier, IdentifierBytes) != 0)
            return Debug::Failure("Map file identifier not found.");
        version = stream->ReadInt();
        if (!AcceptsVersion(version))
            return Debug::Failure("Map file version " + String::FromInt(version) + " not supported.");
        int stringsoffset = stream->ReadInt();
        int entitiesoffset = stream->ReadInt();
        int environmentoffset = stream->ReadInt();
        // Older files hold no such offset; the 0 is not used, because the terrain and navigation
        // passes ask for the same version.
        int terrainoffset = version >= SectionsVersion ? stream->ReadInt() : 0;
        int navigationoffset = version >= SectionsVersion ? stream->ReadInt() : 0;

        // Comes first because ReadString looks its indexes up in this table.
        ReadStrings(stringsoffset);
        // A prefab leaves the world's environment, terrain and navigation as they are, and its
        // entities get no "Start" call from here.
        if (!prefabmode)
        {
            posteffects.clear();
            ReadEnvironment(environmentoffset);
        }
        ReadEntities(entitiesoffset);
        if ((flags & LoadScripts) != 0) ReadScripts();
        if ((flags & LoadScripts) != 0 && version >= ConnectionsVersion) ReadConnections();
        if (version >= SectionsVersion && !prefabmode)
        {
            ReadTerrain(terrainoffset);
            ReadNavigation(navigationoffset);
        }
        // Last of the passes, so scripts start with all sections read, but still before
        // LoadFromStream merges brushes and calls the hook.
        if (!prefabmode) CallStart();
    }
    catch (const Damage& damage)
    {
        // Only the lightmap lists are dropped; the entities loaded so far stay for LoadFromStream.
        lightmaps.clear();
        lightmaps2.clear();
        return Debug::Failure(damage.what);
    }
    // The faces that use the lightmaps hold their own references.
    lightmaps.clear();
    lightmaps2.clear();
    return true;
}

std::string Map::ReadString()
{
    int index = stream->ReadInt();
    // -1 stands for no text, and with an empty table any index from 0 up does too. Otherwise, with
    // 3 strings, 0 to 2 are valid while 3 or -2 count as damage.
    if (index == -1 || (strings.empty() && index >= 0)) return "";
    if (index < -1 || index >= static_cast<int>(strings.size())) Damaged("String index out of range.");
    return strings[static_cast<size_t>(index)];
}

Entity* Map::ReadEntityReference()
{
    auto entry = entitiesbyid.find(stream->ReadInt());
    // Null for an id not registered yet, or one whose entity was deleted meanwhile.
    return entry != entitiesbyid.end() ? entry->second : nullptr;
}

void Map::ReadStrings(int offset)
{
    SeekTo(offset, "string section");
    partend = stream->GetSize();
    // Each text holds at least its zero byte.
    int count = ReadCount(1, "string count");
    // ReadCount has held the count to the bytes left, which bounds this allocation.
    strings.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) strings.push_back(stream->ReadString(0));
}

void Map::ReadEnvironment(int offset)
{
    SeekTo(offset, "environment section");
    partend = stream->GetSize();
    if (Left() < 8) Damaged("Map file cut short in the environment.");
    int size = stream->ReadInt();
    int count = stream->ReadInt();
    if (count < 0) Damaged("Map file lightmap count " + String::FromInt(count) + " out of range.");
    if (count > 0 && size < 1)
    {
        // No chain of such a size reaches size 1: the lightmaps are left out, their bytes taken as none.
        Debug::Failure("Map lightmap size " + String::FromInt(size) + " out of range.");
        count = 0;
    }
    long long perindex = 0;
    if (count > 0)
    {
        // Checked before the sum: at the limit of 32768 the first level alone takes 4294967296
        // bytes, which needs the 64-bit arithmetic.
        if (size > LargestLightmapSide) Damaged("Map lightmap size " + String::FromInt(size) + " out of range.");
        long long chain = 0;
        // Sums all levels down to side 1: size 4 gives 64 + 16 + 4 = 84 bytes, or 168 an index
        // when each has a second lightmap.
        for (long long side = size; side >= 1; side /= 2) chain += side * side * LightmapPixelBytes;
        perindex = version >= SecondLightmapVersion ? 2 * chain : chain;
        // Dividing avoids a product that could overflow: with 400 bytes left and 168 an index, 2
        // fit and a count of 3 is damage. Passing this also keeps the int sizes in ReadLightmap in
        // range.
        if (perindex > Left() || count > Left() / perindex)
            Damaged("Map lightmaps run past the end of the file.");
    }
    for (int i = 0; i < count; ++i)
    {
        // The two lightmaps of an index lie next to each other in the file. A texture that could
        // not be made is kept as null, so later indexes do not shift.
        lightmaps.push_back(Ref<Texture>::Adopt(ReadLightmap(size)));
        if (version >= SecondLightmapVersion) lightmaps2.push_back(Ref<Texture>::Adopt(ReadLightmap(size)));
    }

    if (version >= AmbientVersion)
    {
        float r = stream->ReadFloat();
        float g = stream->ReadFloat();
        float b = stream->ReadFloat();
        float a = stream->ReadFloat();
        float worldsize = stream->ReadFloat();
        float gravity = stream->ReadFloat();
        // The values are read even without a world, to keep the stream position right for what
        // follows.
        if (world != nullptr)
        {
            world->SetAmbientLight(r, g, b, a);
            // Files before this version carry both numbers, but they are not applied.
            if (version >= WorldSizeVersion)
            {
                world->SetSize(worldsize);
                world->SetGravity(0, gravity, 0);
            }
        }
        // When too little is left the position goes to the end, and the line reads below start
        // from there.
        if (Left() > IgnoredEnvironmentBytes) stream->Seek(stream->GetPos() + IgnoredEnvironmentBytes);
        else stream->Seek(static_cast<int>(partend));
    }
    // Read and dropped, so that the next line read is the one with the post effects.
    if (version >= IgnoredLineVersion) stream->ReadLine();
    if (version >= PostEffectsVersion) posteffects = stream->ReadLine();
}

Texture* Map::ReadLightmap(int size)
{
    int start = stream->GetPos();
    long long chain = 0;
    for (long long side = size; side >= 1; side /= 2) chain += side * side * LightmapPixelBytes;
    Texture* texture = Texture::Create(size, size, Texture::RGBA, 0, 1, 0);
    if (texture == nullptr)
    {
        // Steps over the whole chain, so that the next lightmap is read from its own start.
        stream->Seek(static_cast<int>(start + chain));
        return nullptr;
    }
    texture->SetFilter(Texture::Smooth);
    texture->path = path;
    // Together with path this records where the raw levels begin in the file.
    texture->rawchainoffset = start;
    // Sized for the largest level and used again for each smaller one.
    Ref<Bank> bank = Ref<Bank>::Adopt(Bank::Create(size * size * LightmapPixelBytes));
    int level = 0;
    // Size 4 fills levels 0, 1 and 2 with sides 4, 2 and 1.
    for (int side = size; side >= 1; side /= 2, ++level)
    {
        stream->Read(bank->GetBuffer(), side * side * LightmapPixelBytes);
        texture->SetPixels(bank->GetBuffer(), level, 0, 0);
    }
    return texture;
}

void Map::ReadEntities(int offset)
{
    SeekTo(offset, "entity section");
    partend = stream->GetSize();
    int count = ReadCount(SmallestRecordBytes, "entity count");
    // EntitySectionEnd only ends the records early: those already read stay and Read goes on with
    // its next pass. Damage is not caught here and fails the whole read.
    try
    {
        for (int i = 0; i < count; ++i)
        {
            // Every top-level record starts with the full stream as its limit, whatever the one
            // before left in partend.
            partend = stream->GetSize();
            ReadEntityRecord(nullptr, i, 0);
        }
    }
    catch (const EntitySectionEnd&)
    {
    }
}

void Map::CallStart()
{
    // Scripts may delete loaded entities meanwhile: their entries become null.
    for (size_t i = 0; i < loadedentities.size(); ++i)
    {
        // Fetched anew at each turn, as the "Start" of an earlier entity may have nulled this
        // entry.
        Entity* entity = loadedentities[i];
        if (entity != nullptr && !Released(entity)) entity->CallFunction("Start");
    }
}
