#pragma once
#include <memory>
#include <string>

#include "files/Asset.h"

class Entity;

// The cached asset of a prefab file: the master tree read from it, which
// belongs to no world. Every instance adds a reference that nothing gives
// back, so a prefab once placed stays cached until its driver goes.
class PrefabBase : public Asset
{
public:
    PrefabBase() = default;
    // Prints "Deleting prefab" with the path (no full stop) for a loaded prefab, then deletes the master.
    ~PrefabBase() override;

    std::string GetClassName() const override { return "PrefabBase"; }
    // Reads the file at the path, in prefab mode and outside any world, into a
    // new master; prints "Loading prefab" whatever the flags. False when the
    // file cannot be read or holds no root entity (the master stays as it was).
    bool Reload(int flags) override;
    // Deletes the master, whatever its reference count.
    void Reset() override;
    // Prefabs are not copied: always null.
    Asset* Copy() override { return nullptr; }
    // A new instance of the master in the current world, with its scripts and
    // their values and no "Start"; adds a reference to this prefab. Null
    // without a master, or when its root is of a kind that is not copied.
    virtual Entity* Instance();

    // Marks the entity and all its descendants as parts of a prefab.
    static void SetPrefabFlag(Entity* entity);

    // Lets go of a master by Entity::Free: deleted whatever its reference count.
    struct FreeMaster
    {
        void operator()(Entity* master) const;
    };
    std::unique_ptr<Entity, FreeMaster> masterentity;
};
