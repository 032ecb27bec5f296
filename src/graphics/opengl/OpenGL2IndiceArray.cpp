/*
 * Puts off GL work until a draw needs it. Enable calls Upload if the data is marked modified, has
 * no buffer yet or differs in size from the last upload, and leaves the buffer bound until
 * Disable. Both Copy methods go through one template, which takes over the data and the dynamic
 * flag but not the buffer name, since the destructor deletes the buffer and two owners would
 * delete it twice.
 */
#include "graphics/opengl/OpenGL2IndiceArray.h"

#include "core/Debug.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL4IndiceArray.h"

namespace {
template <class Array>
Array* CopyArray(const OpenGL2IndiceArray& source)
{
    Array* copy = new Array;
    copy->dynamic = source.dynamic;
    copy->data.reset(source.data->Copy());
    return copy;
}
}

OpenGL2IndiceArray::~OpenGL2IndiceArray()
{
    if (buffer != 0) glDeleteBuffers(1, &buffer);
}

IndiceArray* OpenGL2IndiceArray::Copy()
{
    return CopyArray<OpenGL2IndiceArray>(*this);
}

IndiceArray* OpenGL4IndiceArray::Copy()
{
    return CopyArray<OpenGL4IndiceArray>(*this);
}

void OpenGL2IndiceArray::Upload()
{
    if (data->GetSize() == 0) return;
    if (buffer == 0) glGenBuffers(1, &buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, data->GetSize(), data->GetBuffer(), dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    uploadedsize = data->GetSize();
    static unsigned long uploads = 0;
    uploadstamp = ++uploads;
    modified = false;
}

void OpenGL2IndiceArray::Enable()
{
    CheckGLError();
    if (data->GetSize() == 0) return;
    // An edit that keeps the byte size shows only through modified, which must be set by now.
    if (buffer == 0 || data->GetSize() != uploadedsize) modified = true;
    if (modified) Upload();
    CheckGLError();
    Debug::Assert(buffer != 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    CheckGLError();
}

void OpenGL2IndiceArray::Disable()
{
    if (buffer != 0) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
