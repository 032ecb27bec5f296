/*
 * Sets the camera's starting range and clearing, and draws a box surface stretched over bounding
 * boxes, either to ask occlusion queries or to show the box. Both kinds of drawing build the same
 * matrix, with the box's size on the diagonal and its centre as the translation. The query pass
 * works through pendingqueries and leaves it empty.
 */
#include "entities/opengl/OpenGL2Camera.h"

#include "graphics/Batch.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/Uniform.h"
#include "graphics/opengl/OpenGL.h"

namespace {
// Negative, so the boxes move slightly towards the viewer in depth and a face that coincides with
// drawn geometry can still pass the depth test.
const float QueryOffset = -1.0f;
}

OpenGL2Camera::OpenGL2Camera()
{
    range = Vec2(0.1f, 1000);
    clearmode = ClearColor | ClearDepth;
    clearcolor = Vec4(0, 0, 0, 0);
}

OpenGL2Camera::~OpenGL2Camera() = default;

void OpenGL2Camera::SetGrid(float spacing, int count)
{
    gridspacing = spacing;
    // Spacing enters only through the matrices at drawing time, so the surfaces stay valid until
    // the count changes.
    if (count == gridlinecount) return;
    gridlinecount = count;
    gridsurface = nullptr;
    coarsegridsurface = nullptr;
}

void OpenGL2Camera::RenderOcclusionQueries()
{
    FlushDrawing();
    Shader* shader = driver != nullptr ? driver->GetBuiltInShader(GraphicsDriver::OcclusionQueryShader) : nullptr;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    // A box that wrote depth could hide the boxes and objects drawn after it.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(QueryOffset, QueryOffset);
    CheckGLError();
    if (shader != nullptr && boxsurface != nullptr)
    {
        boxsurface->Enable();
        shader->Enable();
        Uniform* entitymatrix = shader->GetBuiltIn(Shader::EntityMatrix);
        for (OcclusionQuery* query : pendingqueries)
        {
            // A query whose result is still on its way is not issued again.
            if (query->GetState() == OcclusionQuery::Pending) continue;
            Mat4 box;
            box.i.x = query->box.size.x;
            box.j.y = query->box.size.y;
            box.k.z = query->box.size.z;
            box.t = Vec4(query->box.center.x, query->box.center.y, query->box.center.z, 1);
            if (entitymatrix != nullptr) entitymatrix->SetMat4(box);
            query->Begin();
            boxsurface->Draw(1);
            query->End();
        }
        shader->Disable();
        boxsurface->Disable();
    }
    occlusionqueriesissued = static_cast<int>(pendingqueries.size());
    pendingqueries.clear();
    glDisable(GL_POLYGON_OFFSET_FILL);
    // glClear obeys these masks too, so leaving them off would also stop later clears.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    CheckGLError();
}

void OpenGL2Camera::DrawBox(const AABB& box, bool outline)
{
    FlushDrawing();
    Surface* surface = outline ? wireboxsurface.Get() : boxsurface.Get();
    if (surface == nullptr || surface->batch == nullptr) return;
    Mat4 matrix;
    matrix.i.x = box.size.x;
    matrix.j.y = box.size.y;
    matrix.k.z = box.size.z;
    matrix.t = Vec4(box.center.x, box.center.y, box.center.z, 1);
    surface->batch->AddInstance(this, matrix, Vec4(1, 1, 1, 1), this);
    if (gathering) return;
    // Outside the gathering the batch is emptied at once, or its next drawing would show this box
    // again.
    surface->batch->Draw(this, 0, -1);
    surface->batch->Clear();
}
