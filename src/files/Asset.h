#pragma once
#include <list>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/String.h"
#include "core/System.h"
#include "files/Driver.h"
#include "files/FileSystem.h"

// Everything loaded from a file (textures, shaders, models, shapes, sounds...).
// Each kind belongs to a driver whose cache maps the lower-case real path to
// the asset, so loading a file twice shares one asset.
class Asset : public Object
{
public:
    // Load flags.
    static constexpr int Unmanaged = 1;  // neither look in the cache nor enter the new asset
    static constexpr int CreateNew = 2;  // keep the new asset even when reading its file failed
    static constexpr int LoadQuiet = 4;  // the loader prints no "Loading" line

    // Empty path, no driver; joins the front of the list of live assets.
    Asset();
    // Leaves the list and every cache entry that holds it.
    ~Asset() override;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    std::string GetClassName() const override { return "Asset"; }
    // {path="..."}
    std::string Debug() override;

    virtual std::string GetPath() { return path; }
    // A new path: the asset first leaves every cache entry that holds it, so
    // that a load of the old path no longer finds an asset that is elsewhere.
    void SetPath(const std::string& newpath);
    // Reads the asset from its path; true on success.
    virtual bool Reload(int flags) = 0;
    // Back to the empty state.
    virtual void Reset() = 0;
    // A new asset of the same kind and contents (one reference), or null when
    // the kind is not copied.
    virtual Asset* Copy() = 0;

    // Every live asset, newest first.
    static const std::list<Asset*>& GetAssets();

    // The loading pattern of every kind: the cache under the lower-case real
    // path (plus keysuffix, for kinds that extend the key), then an empty
    // asset from create(), its Reload and the cache. On failure prints
    // failureline + the quoted real path + failureend (nothing when
    // failureline is empty) and answers null. A cached asset of another kind counts as a miss.
    template <class Kind, class Create>
    static Kind* LoadCached(Driver* driver, const std::string& path, int flags, Create create,
                            const std::string& failureline, const std::string& keysuffix = "",
                            const std::string& failureend = "");

    std::string path;          // real path it was loaded from, case kept; "" when not from a file
    int filetime = 0;          // the file's modification time when read, seconds since 1970
    Driver* driver = nullptr;  // the driver whose cache holds, or may hold, the asset

private:
    friend class Driver;
    // Takes every cache entry that holds this asset out of its driver's cache.
    void LeaveCache();

    std::list<Asset*>::iterator listposition;  // for constant-time removal
    std::vector<std::string> cachekeys;        // keys Driver::AddAsset entered it under
};

template <class Kind, class Create>
Kind* Asset::LoadCached(Driver* driver, const std::string& path, int flags, Create create,
                        const std::string& failureline, const std::string& keysuffix,
                        const std::string& failureend)
{
    std::string real = FileSystem::RealPath(path);
    std::string key = String::Lower(real + keysuffix);
    bool managed = driver != nullptr && (flags & Unmanaged) == 0;
    if (managed)
    {
        if (Kind* cached = dynamic_cast<Kind*>(driver->FindAsset(key)))
        {
            cached->AddRef();
            return cached;
        }
    }
    Kind* asset = create();
    if (asset == nullptr) return nullptr;
    asset->path = real;
    asset->driver = driver;
    if (asset->Reload(flags) || (flags & CreateNew) != 0)
    {
        if (managed) driver->AddAsset(key, asset);
        return asset;
    }
    if (!failureline.empty()) System::Print(failureline + "\"" + real + "\"" + failureend);
    asset->path.clear();
    asset->Release();
    return nullptr;
}
