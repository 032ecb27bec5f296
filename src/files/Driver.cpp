#include "files/Driver.h"

#include <vector>

#include "core/String.h"
#include "core/System.h"
#include "files/Asset.h"
#include "files/FileSystem.h"

Driver::Driver() = default;

Driver::~Driver()
{
    while (!cache.empty())
    {
        auto entry = cache.begin();
        Asset* asset = entry->second;
        cache.erase(entry);
        // An asset released to 0 waits in the release queue, which deletes it later.
        if (asset != nullptr && asset->GetRefCount() > 0) delete asset;
    }
    // Assets outside the cache (unmanaged, queued) must not reach back into this driver.
    for (Asset* asset : Asset::GetAssets())
        if (asset->driver == this) asset->driver = nullptr;
}

Asset* Driver::FindAsset(const std::string& path)
{
    std::string key = String::Lower(FileSystem::RealPath(path));
    if (key.empty()) return nullptr;
    auto entry = cache.find(key);
    if (entry == cache.end()) return nullptr;
    Asset* asset = entry->second;
    if (asset == nullptr)
    {
        cache.erase(entry);
        return nullptr;
    }
    if (asset->GetRefCount() != 0) return asset;
    // Released while collection was suspended: the queued asset must not come back.
    // The engine's fixed text for this warning, without the "Warning: " prefix.
    System::Print("Possible reference count error for asset \"" + path + "\"");
    entry->second = nullptr;
    return nullptr;
}

void Driver::AddAsset(const std::string& key, Asset* asset)
{
    cache[key] = asset;
    if (asset == nullptr) return;
    asset->driver = this;
    for (const std::string& known : asset->cachekeys)
        if (known == key) return;
    asset->cachekeys.push_back(key);
}
