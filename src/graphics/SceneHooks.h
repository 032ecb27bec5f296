#pragma once

class Entity;
class Vec4;
struct SkinningPose;

// The current world's counters of its last frames, as the statistics overlay shows them.
struct WorldStatistics
{
    int polygons = 0;
    int shadowpolygons = 0;
    int lightsdrawn = 0;
    int shadowsrendered = 0;
    int batches = 0;
    int drawcalls = 0;
    int rendertime = 0;  // milliseconds of the last render
    int updatetime = 0;  // milliseconds of the last update
};

// The scene as the graphics layer sees it. Graphics sits below the scene and
// includes none of it: the scene fills this table when the program registers
// its classes (SceneClasses::Register). Until then no world is ever current
// for the graphics layer.
struct SceneHooks
{
    // The current world's ambient light and tessellation quality; false without a current world.
    bool (*currentworld)(Vec4& ambientlight, float& tessellationquality) = nullptr;
    // The current world's counters; false without a current world.
    bool (*worldstatistics)(WorldStatistics& statistics) = nullptr;
    // Bytes the Lua state holds, 0 without one. The scripting host sits above
    // graphics as well, so the scene, which sees both, answers for it.
    long (*scriptmemory)() = nullptr;
    // Counts one batch draw in the current world's statistics: polygons to its
    // shadow polygons in a light's pass, else to its polygons; false without a current world.
    bool (*countbatch)(int polygons, bool shadowpass) = nullptr;
    // The skeleton an instance's entity is drawn with: the pose of its model
    // root (the entity itself, or the ancestor its limbs lead to); false when
    // it has none.
    bool (*skinningpose)(Entity* entity, SkinningPose& pose) = nullptr;

    // The table in force.
    static SceneHooks current;
};
