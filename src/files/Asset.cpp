#include "files/Asset.h"

namespace {
// Never freed: assets leaked until exit may still be destroyed late.
std::list<Asset*>& LiveAssets()
{
    static std::list<Asset*>* assets = new std::list<Asset*>;
    return *assets;
}
}

Asset::Asset()
{
    LiveAssets().push_front(this);
    listposition = LiveAssets().begin();
}

Asset::~Asset()
{
    LiveAssets().erase(listposition);
    LeaveCache();
    path.clear();
}

void Asset::SetPath(const std::string& newpath)
{
    LeaveCache();
    path = newpath;
}

void Asset::LeaveCache()
{
    if (driver != nullptr)
    {
        // Entries under a key that holds another asset, or none, stay.
        auto forget = [this](const std::string& key) {
            auto entry = driver->cache.find(key);
            if (entry != driver->cache.end() && entry->second == this) driver->cache.erase(entry);
        };
        if (!path.empty()) forget(String::Lower(path));
        for (const std::string& key : cachekeys) forget(key);
    }
    cachekeys.clear();
}

std::string Asset::Debug()
{
    return "{path=\"" + path + "\"}";
}

const std::list<Asset*>& Asset::GetAssets()
{
    return LiveAssets();
}
