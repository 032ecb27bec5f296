/*
 * Keeps a vertex bank and its GL buffer in step and binds it for drawing. Enable drives the work:
 * it uploads when the bank changed or no buffer exists, then points the attribute at the buffer,
 * and Disable switches the attribute off again. Copying goes through one template shared with
 * OpenGL4VertexArray, so a copy has its own data but no GL buffer until it is first enabled or
 * uploaded.
 */
#include "graphics/opengl/OpenGL2VertexArray.h"

#include "core/Debug.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL4VertexArray.h"

namespace {
const int BoneLevel = 400;  // OpenGL level from which bones are drawn on the adapter

// The GL component type of a data type; a fatal error for any other.
GLenum ComponentType(int datatype)
{
    if (datatype == VertexArray::UnsignedByte) return GL_UNSIGNED_BYTE;
    if (datatype != VertexArray::Float) Debug::Error("Unknown vertex array variable type.");
    return GL_FLOAT;
}

template <class Array>
Array* CopyArray(const OpenGL2VertexArray& source)
{
    if (source.datatype != VertexArray::UnsignedByte && source.datatype != VertexArray::Float) Debug::Error("");
    Array* copy = new Array(source.attribute, source.datatype, source.components, source.driver);
    copy->dynamic = source.dynamic;
    copy->data.reset(source.data->Copy());
    return copy;
}
}

OpenGL2VertexArray::OpenGL2VertexArray(int attribute, int datatype, int components, GraphicsDriver* driver)
    : VertexArray(attribute, datatype, components)
{
    this->driver = driver;
}

OpenGL2VertexArray::~OpenGL2VertexArray()
{
    if (buffer != 0) glDeleteBuffers(1, &buffer);
}

VertexArray* OpenGL2VertexArray::Copy()
{
    return CopyArray<OpenGL2VertexArray>(*this);
}

VertexArray* OpenGL4VertexArray::Copy()
{
    return CopyArray<OpenGL4VertexArray>(*this);
}

void OpenGL2VertexArray::Upload()
{
    if (data->GetSize() == 0) return;
    GLenum usage = dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    if (buffer == 0) glGenBuffers(1, &buffer);
    // Called for its check alone; the result is dropped, so a bad data type is reported before
    // data reaches GL.
    ComponentType(datatype);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, data->GetSize(), data->GetBuffer(), usage);
    uploadedsize = data->GetSize();
    modified = false;
    CheckGLError();
}

void OpenGL2VertexArray::Enable()
{
    CheckGLError();
    bool bones = attribute == BoneWeights || attribute == BoneIndices;
    if (bones && (driver == nullptr || driver->apilevel < BoneLevel)) return;
    if (data->GetSize() == 0) return;
    GLenum type = ComponentType(datatype);
    // A bank that grew or shrank counts as changed even when nobody set the modified flag.
    if (data->GetSize() != uploadedsize || buffer == 0) modified = true;
    if (modified) Upload();
    CheckGLError();
    // Needed even when Upload did not run: the pointer calls below record whichever buffer is
    // bound here. Stride 0 means tightly packed, and the null pointer is offset 0 in that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(static_cast<GLuint>(attribute));
    // Bone numbers reach the shaders as integers; everything else as floats,
    // bytes normalised to 0..1.
    if (attribute == BoneIndices)
        glVertexAttribIPointer(static_cast<GLuint>(attribute), components, type, 0, nullptr);
    else
        glVertexAttribPointer(static_cast<GLuint>(attribute), components, type,
                              datatype == UnsignedByte ? GL_TRUE : GL_FALSE, 0, nullptr);
    CheckGLError();
}

void OpenGL2VertexArray::Disable()
{
    // Needs no checks, since GL accepts disabling an attribute that Enable skipped.
    glDisableVertexAttribArray(static_cast<GLuint>(attribute));
}
