#include "scenefiles/PrefabBase.h"

#include "core/Ref.h"
#include "core/Stream.h"
#include "core/System.h"
#include "files/InputFile.h"
#include "scene/Entity.h"
#include "scene/World.h"
#include "scenefiles/Map.h"

namespace {
// Makes a world current for the lifetime of a scope, and the previous one again after it.
class ScopedWorld
{
public:
    explicit ScopedWorld(World* world) : previous(World::GetCurrent()) { World::SetCurrent(world); }
    ~ScopedWorld() { World::SetCurrent(previous); }
    ScopedWorld(const ScopedWorld&) = delete;
    ScopedWorld& operator=(const ScopedWorld&) = delete;

private:
    World* previous;
};
}

PrefabBase::~PrefabBase()
{
    if (!path.empty()) System::Print("Deleting prefab \"" + path + "\"");
    Reset();
}

bool PrefabBase::Reload(int flags)
{
    flags |= LoadQuiet;
    System::Print("Loading prefab \"" + path + "\"...");
    Ref<Stream> stream = Ref<Stream>::Adopt(InputFile::Open(path));
    if (stream == nullptr) return false;
    Map map(stream, path);
    map.prefabmode = true;
    // Every entity of the file is made outside any world.
    ScopedWorld noworld(nullptr);
    bool ok = map.Read(flags) && map.root != nullptr;
    // Root-level entities other than the master's root (earlier root records,
    // prefab references, whatever a failed read made) belong to no world and
    // no tree: nothing else would ever delete them.
    for (size_t i = 0; i < map.loadedentities.size(); ++i)
    {
        Entity* entity = map.loadedentities[i];
        if (entity != nullptr && entity->GetParent() == nullptr && (!ok || entity != map.root)) entity->Release();
    }
    if (!ok) return false;
    Reset();
    masterentity.reset(map.root);
    SetPrefabFlag(map.root);
    return true;
}

void PrefabBase::Reset()
{
    // The field is null before the master goes: the scripts its destruction calls find no master to place.
    masterentity.reset();
}

Entity* PrefabBase::Instance()
{
    if (masterentity == nullptr) return nullptr;
    Entity* instance = masterentity->Instance(true);
    if (instance != nullptr) AddRef();
    return instance;
}

void PrefabBase::FreeMaster::operator()(Entity* master) const
{
    master->Free();
}

void PrefabBase::SetPrefabFlag(Entity* entity)
{
    entity->prefab = true;
    for (Entity* child = entity->kids.Front(); child != nullptr; child = Entity::KidList::Next(child))
        SetPrefabFlag(child);
}
