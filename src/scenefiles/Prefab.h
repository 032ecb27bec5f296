#pragma once
#include <string>

#include "scenefiles/Map.h"

class Entity;

// Prefab files: entity trees in the scene file format, read once into a
// cached master (PrefabBase) and placed many times as instances.
class Prefab
{
public:
    // Load flag: the instance's script gets no "Start".
    static constexpr int NoStartCall = 32;

    // A new instance of the prefab at path in the current world (one
    // reference for the caller), made from the cached master when there is
    // one (not with Asset::Unmanaged), else read from the file and cached.
    // "Start" is called on the instance's root unless NoStartCall. Null,
    // after "Error: Failed to load prefab", when the file cannot be read or
    // holds no root entity, or when the prefab refers to itself while it loads.
    static Entity* Load(const std::string& path, int flags = Map::LoadScripts);
};
