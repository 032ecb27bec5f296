#pragma once

class Vec4;

// The scene as the graphics layer sees it. Graphics sits below the scene and
// includes none of it: the scene fills this table when the program registers
// its classes (SceneClasses::Register). Until then no world is ever current
// for the graphics layer.
struct SceneHooks
{
    // The current world's ambient light and tessellation quality; false without a current world.
    bool (*currentworld)(Vec4& ambientlight, float& tessellationquality) = nullptr;

    // The table in force.
    static SceneHooks current;
};
