#pragma once
#include "entities/Camera.h"
#include "graphics/LightModes.h"

// The base of the light kinds: a camera that draws shadow maps. Its shadow
// modes Static, Dynamic and Buffered (1, 2, 4) are the engine-wide,
// script-writable LightModes that entities and materials test too.
// LATER(lights): ranges, shadow settings, caster tables and the light kinds grow from here.
class Light : public Camera, public LightModes
{
public:
    Light() { light = true; }

    std::string GetClassName() const override { return "Light"; }
};
