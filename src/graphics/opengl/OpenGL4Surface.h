#pragma once
#include "graphics/Surface.h"

// The OpenGL 4 driver's surface. The surface's own arrays carry the GL work.
// LATER(renderer): Draw, the surface's draw call with the current shader, goes here.
class OpenGL4Surface : public Surface
{
public:
    explicit OpenGL4Surface(GraphicsDriver* driver) : Surface(driver) {}

    // A new OpenGL 4 surface of the current driver holding a copy of this one.
    Surface* Copy() override;
};
