#pragma once
#include "graphics/opengl/OpenGL2Context.h"

// The OpenGL 4 window context: core profile, so it keeps one vertex-array
// object bound for its whole life.
class OpenGL4Context : public OpenGL2Context
{
public:
    OpenGL4Context(Window* window, void* glcontext, int samples) : OpenGL2Context(window, glcontext, samples) {}
    ~OpenGL4Context() override;

    void DetachWindow() override;

    unsigned int vertexarray = 0;  // GL name
};
