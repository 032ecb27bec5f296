#include "graphics/opengl/OpenGL4Surface.h"

#include "graphics/GraphicsDriver.h"

Surface* OpenGL4Surface::Copy()
{
    OpenGL4Surface* copy = new OpenGL4Surface(GraphicsDriver::GetCurrent());
    CopyTo(copy);
    return copy;
}
