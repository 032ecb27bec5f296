#pragma once
#include "graphics/opengl/OpenGL2Buffer.h"

// The OpenGL 4 driver's render target; the frame-buffer work is the base layer's.
// Empty on purpose: the driver's factories make OpenGL4 classes, as for contexts.
class OpenGL4Buffer : public OpenGL2Buffer
{
public:
    OpenGL4Buffer() = default;
};
