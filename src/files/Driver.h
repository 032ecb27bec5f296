#pragma once
#include <map>
#include <string>

#include "core/Object.h"

class Asset;

// Common base of the graphics, physics, sound and network drivers. Each driver
// keeps the cache of the assets it loads, keyed by lower-case real path; the
// entries hold no references.
class Driver : public Object
{
public:
    Driver();
    // Deletes every asset still in the cache.
    ~Driver() override;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    virtual std::string GetName() { return name; }
    // The cached asset for a path (or a key), without adding a reference; null
    // when there is none or it is waiting for deletion.
    virtual Asset* FindAsset(const std::string& path);

    // Enters asset under key, replacing an earlier entry, and records this
    // driver as the asset's driver. The entry leaves with the asset.
    void AddAsset(const std::string& key, Asset* asset);
    // Number of cache entries (tests and statistics).
    int CountCachedAssets() const { return static_cast<int>(cache.size()); }

protected:
    std::string name;  // empty unless a driver class sets it

private:
    friend class Asset;

    std::map<std::string, Asset*> cache;  // key -> asset; null while an entry waits for removal
};
