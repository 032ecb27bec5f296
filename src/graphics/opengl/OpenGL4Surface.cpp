#include "graphics/opengl/OpenGL4Surface.h"

#include <algorithm>
#include <climits>

#include "core/Debug.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Shader.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2IndiceArray.h"
#include "graphics/opengl/OpenGL2Shader.h"
#include "graphics/opengl/OpenGL2VertexArray.h"

namespace {
const int TrianglePatchVertices = 3;
const int QuadPatchVertices = 4;
}

Surface* OpenGL4Surface::Copy()
{
    OpenGL4Surface* copy = new OpenGL4Surface(GraphicsDriver::GetCurrent());
    CopyTo(copy);
    return copy;
}

void OpenGL4Surface::Enable(int flags, int mode)
{
    // Gathered 2-D shapes are drawn with the state before this surface's.
    FlushDrawing();
    Surface::Enable(flags, mode);
}

void OpenGL4Surface::EnableArrays()
{
    FlushDrawing();
    Surface::EnableArrays();
    CheckUploadedArrays();
}

void OpenGL4Surface::UploadArrays()
{
    Surface::UploadArrays();
    CheckUploadedArrays();
}

void OpenGL4Surface::CheckUploadedArrays()
{
    // The vertices every array a draw reads holds on the adapter.
    int vertices = INT_MAX;
    for (VertexArray* array : GetDrawnArrays())
    {
        if (array == nullptr || array->data->GetSize() == 0) continue;
        int stride = array->GetStride();
        int uploaded = static_cast<OpenGL2VertexArray*>(array)->uploadedsize;
        vertices = std::min(vertices, stride > 0 ? uploaded / stride : 0);
    }
    auto* glindices = static_cast<OpenGL2IndiceArray*>(indices.get());
    if (glindices == nullptr || glindices->data->GetSize() == 0)
    {
        // An empty index list is not bound: nothing to draw through it.
        if (glindices != nullptr)
        {
            drawable = false;
            return;
        }
        drawcount = CountVertices();
        drawable = drawcount <= vertices;
        return;
    }
    drawcount = glindices->uploadedsize / bytesperindex;
    if (glindices->uploadstamp != checkedupload)
    {
        // Right after the upload the bank still holds what was uploaded.
        largestindex = LargestIndex(drawcount);
        checkedupload = glindices->uploadstamp;
    }
    drawable = drawcount > 0 && largestindex < static_cast<unsigned int>(vertices);
}

void OpenGL4Surface::Draw(int instances)
{
    FlushDrawing();
    OpenGL2Shader* shader = dynamic_cast<OpenGL2Shader*>(Shader::GetCurrent());
    if (shader == nullptr) return;
    if (positions == nullptr || positions->data->GetSize() == 0) return;
    GLenum mode = GL_TRIANGLES;
    int patchvertices = 0;
    switch (primitivetype)
    {
    case Triangles:
        mode = shader->HasStage(Shader::Control) ? GL_PATCHES : GL_TRIANGLES;
        patchvertices = TrianglePatchVertices;
        break;
    case Lines: mode = GL_LINES; break;
    case Points: mode = GL_POINTS; break;
    case Quads:
        // Patches of four without a stage to tessellate them would be a GL error.
        if (!shader->HasStage(Shader::Control)) return;
        mode = GL_PATCHES;
        patchvertices = QuadPatchVertices;
        break;
    default: Debug::Error("Invalid draw mode.");
    }
    if (!drawable || !shader->CanDraw(mode)) return;
    // The current shader's program draws, whatever was made current since it was enabled.
    glUseProgram(shader->GetProgram());
    shader->NoteUse();
    if (patchvertices > 0) glPatchParameteri(GL_PATCH_VERTICES, patchvertices);
    if (indices != nullptr)
    {
        GLenum type = bytesperindex == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        if (instances < 1)
            glDrawElements(mode, drawcount, type, nullptr);
        else
            glDrawElementsInstanced(mode, drawcount, type, nullptr, instances);
    }
    else
    {
        if (instances < 1)
            glDrawArrays(mode, 0, drawcount);
        else
            glDrawArraysInstanced(mode, 0, drawcount, instances);
    }
    CheckGLError();
}
