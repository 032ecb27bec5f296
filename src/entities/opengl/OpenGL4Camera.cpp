#include "entities/opengl/OpenGL4Camera.h"

#include "graphics/Buffer.h"
#include "graphics/Context.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/opengl/OpenGL.h"
#include "terrain/Terrain.h"

Camera* OpenGL4Camera::Make(Entity* parent)
{
    OpenGL4Camera* camera = new OpenGL4Camera;
    if (parent != nullptr) camera->SetParent(parent, true);
    return camera;
}

OpenGL4Camera::OpenGL4Camera()
{
    // LATER(renderer): the normal-fit texture "Materials/Common/bfn.tex" loads here.
    // LATER(lights): the sphere and cone volumes of the lighting pass are built here.
}

bool OpenGL4Camera::BuildProjection(float width, float height, bool mirror)
{
    float n = range.x;
    float f = range.y;
    float s = projectionscale;
    if (projectionmode == Perspective)
    {
        // Into a frame buffer the picture is mirrored in y, so that it reads upright as a texture.
        if (mirror)
            projectionmatrix.SetFrustum(-n * s * aspect, n * s * aspect, -n * s, n * s, n, f);
        else
            projectionmatrix.SetFrustum(-n * s * aspect, n * s * aspect, n * s, -n * s, n, f);
        glFrontFace(mirror ? GL_CW : GL_CCW);
    }
    else if (projectionmode == Orthographic)
    {
        projectionmatrix.SetOrtho(-width / (2 * zoom), width / (2 * zoom), -height / (2 * zoom), height / (2 * zoom),
                                  -n, -f);
        if (mirror) projectionmatrix.j = projectionmatrix.j * -1.0f;
        glFrontFace(mirror ? GL_CW : GL_CCW);
    }
    else
        return false;
    // Points in front of the camera have positive z in its space.
    projectionmatrix.k = projectionmatrix.k * -1.0f;
    return true;
}

void OpenGL4Camera::Render(Entity* entity)
{
    Buffer* target = Buffer::GetCurrent();
    // The world's terrain keeps this camera's clipmaps and prepares its material.
    Terrain::UpdateCameraCache(this);
    CallFunction("Render");
    ResetStatistics();
    if (target == nullptr || driver == nullptr) return;
    bool mirror = dynamic_cast<Context*>(target) != nullptr;
    float width = static_cast<float>(target->GetWidth());
    float height = static_cast<float>(target->GetHeight());
    aspect = height > 0 ? width / height : 1;
    // LATER(renderer): the geometry buffer (lighting mode 1) is made and enabled here, and the
    // normal-fit texture bound to unit 15.
    target->Enable();
    if (driver->currentcontext == nullptr) return;
    ++renderframe;

    driver->renderingcamera = this;
    UpdateFrustum();
    if (entity == nullptr)
    {
        CallHooks<Camera*>(CameraBeginRenderHook, this);
        CollectVisibleEntities();
    }
    BuildProjection(width, height, mirror);
    viewmatrix = mat.Inverse();
    driver->projectionmatrix = projectionmatrix;
    driver->projectioncameramatrix = projectionmatrix * viewmatrix;
    previousprojectionviewmatrix = projectionviewmatrix;
    projectionviewmatrix = driver->projectioncameramatrix;
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    CheckGLError();
    // LATER(renderer): the clear, the background grid, the main pass over the batches (DrawBatches)
    // and the navigation mesh draw here; until then what the gathering queued is dropped.
    ClearBatches();
    driver->SetShader(nullptr);
    if (occlusioncullingmode) RenderOcclusionQueries();
    // LATER(renderer): the lighting pass, the depth-sorted objects (DrawSortedObjects) and the post effects
    // run here.
    pendingqueries.clear();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    CallHooks<Camera*>(CameraRenderHook, this);

    driver->renderingcamera = nullptr;
    if (mirror)
    {
        glFrontFace(GL_CW);
        driver->projectionmatrix.SetOrtho(0, width, 0, height, -1, 1);
    }
    else
    {
        glFrontFace(GL_CCW);
        driver->projectionmatrix.SetOrtho(0, width, height, 0, -1, 1);
    }
    driver->SetShader(nullptr);
    CheckGLError();
    if (projectionmode == Orthographic && editorhandlemode) DrawDebug();
}
