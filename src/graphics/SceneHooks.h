#pragma once

class Vec4;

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

    // The table in force.
    static SceneHooks current;
};
