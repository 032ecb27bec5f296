#pragma once
// The script API's Blend table: the 2-D blend modes of the graphics driver
// under a name of their own. Included only by the generated bindings.
#include "graphics/GraphicsDriver.h"

class Blend
{
public:
    static constexpr int Solid = GraphicsDriver::Solid;
    static constexpr int Alpha = GraphicsDriver::Alpha;
    static constexpr int Shade = GraphicsDriver::Shade;
    static constexpr int Light = GraphicsDriver::Light;
    static constexpr int Mod2X = GraphicsDriver::Mod2X;
};
