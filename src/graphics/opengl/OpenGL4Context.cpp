#include "graphics/opengl/OpenGL4Context.h"

#include "graphics/opengl/GLContextKeeper.h"
#include "graphics/opengl/OpenGL.h"

namespace {
// Deletes a vertex-array object in the context that owns it, then gives the
// GL back to the context that was in use.
void DeleteVertexArray(OpenGL4Context& context, unsigned int& vertexarray)
{
    if (vertexarray == 0 || context.GetGLContext() == nullptr) return;
    GLContextKeeper keeper;
    context.MakeGLCurrent();
    glDeleteVertexArrays(1, &vertexarray);
    vertexarray = 0;
}
}

OpenGL4Context::~OpenGL4Context()
{
    DeleteVertexArray(*this, vertexarray);
}

void OpenGL4Context::DetachWindow()
{
    DeleteVertexArray(*this, vertexarray);
    OpenGL2Context::DetachWindow();
}
