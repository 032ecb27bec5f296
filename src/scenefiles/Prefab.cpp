#include "scenefiles/Prefab.h"

#include <algorithm>
#include <vector>

#include "core/Debug.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "graphics/GraphicsDriver.h"
#include "scene/Entity.h"
#include "scenefiles/PrefabBase.h"

namespace {
// Prefabs that refer to prefabs load inside each other; a chain longer than this is refused.
const size_t MaxPrefabNesting = 32;

// A prefab whose file is being read: its cache key, and whether a prefab it
// contains, directly or through others, turned out to refer back to it.
struct LoadingPrefab
{
    std::string key;
    bool refersToItself = false;
};

std::vector<LoadingPrefab>& LoadingPrefabs()
{
    static std::vector<LoadingPrefab> loading;
    return loading;
}

// False, with an error line, when loading key now would never end: it is
// being read already (every prefab from it on is then refused), or the chain
// of prefabs inside prefabs is too long.
bool MayLoad(const std::string& key, const std::string& real)
{
    std::vector<LoadingPrefab>& loading = LoadingPrefabs();
    auto first = std::find_if(loading.begin(), loading.end(), [&](const LoadingPrefab& p) { return p.key == key; });
    if (first != loading.end())
    {
        for (auto it = first; it != loading.end(); ++it) it->refersToItself = true;
        return Debug::Failure("Prefab \"" + real + "\" refers to itself.");
    }
    if (loading.size() >= MaxPrefabNesting) return Debug::Failure("Prefab \"" + real + "\" is nested too deep.");
    return true;
}

// Reads the prefab's file, noting it as loading meanwhile; false when it
// cannot be read or refers to itself.
bool ReadPrefab(PrefabBase* prefab, const std::string& key, int flags)
{
    LoadingPrefabs().push_back(LoadingPrefab{key, false});
    bool ok = false;
    try
    {
        ok = prefab->Reload(flags);
    }
    catch (...)
    {
        LoadingPrefabs().pop_back();
        throw;
    }
    ok = ok && !LoadingPrefabs().back().refersToItself;
    LoadingPrefabs().pop_back();
    return ok;
}

Entity* Started(Entity* entity, int flags)
{
    if (entity != nullptr && (flags & Prefab::NoStartCall) == 0) entity->CallFunction("Start");
    return entity;
}
}

Entity* Prefab::Load(const std::string& path, int flags)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    std::string real = FileSystem::RealPath(path);
    std::string key = String::Lower(real);
    bool managed = driver != nullptr && (flags & Asset::Unmanaged) == 0;
    if (managed)
    {
        if (PrefabBase* cached = dynamic_cast<PrefabBase*>(driver->FindAsset(key)))
            return Started(cached->Instance(), flags);
    }
    if (!MayLoad(key, real)) return nullptr;

    PrefabBase* prefab = new PrefabBase;
    prefab->driver = driver;
    prefab->path = real;
    // With CreateNew as without it: a failed read leaves no master to place.
    if (!ReadPrefab(prefab, key, flags))
    {
        prefab->path.clear();
        prefab->Release();
        return Debug::Failure("Failed to load prefab \"" + real + "\".");
    }
    if (managed) driver->AddAsset(key, prefab);
    Entity* entity = prefab->Instance();
    // The instance holds the prefab's only reference now (none when its root is not copied).
    prefab->Release();
    if (entity == nullptr) return Debug::Failure("Failed to load prefab \"" + real + "\".");
    Debug::Assert(prefab->GetRefCount() == 1);
    return Started(entity, flags);
}
