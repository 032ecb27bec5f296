#include "entities/opengl/OpenGL4DirectionalLight.h"

#include "entities/opengl/OpenGL4Camera.h"
#include "entities/opengl/ShadowPass.h"
#include "graphics/Buffer.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL.h"
#include "math/Math.h"
#include "math/Transform.h"
#include "scene/World.h"

namespace {
// The depth each cascade covers on either side of its centre, along the light.
const float CascadeDepth = 150;
// How far past a stage's range (a share of it, and camera units) a drawn depth still counts as
// reaching it: the lighting pass rebuilds depths from the depth buffer, a little off.
const float StageReachShare = 0.01f;
const float StageReachUnits = 0.1f;

// Whether a pixel at depth nearest or beyond may fall in a stage: the lighting pass picks for a
// pixel the first stage whose range holds its depth.
bool Reaches(float nearest, float stagerange)
{
    return nearest <= stagerange * (1 + StageReachShare) + StageReachUnits;
}
}

int OpenGL4DirectionalLight::CountStages(int quality)
{
    return OpenGL4Camera::ShadowStages(quality);
}

void OpenGL4DirectionalLight::Render(Entity* viewer)
{
    FlushDrawing();
    Camera* camera = dynamic_cast<Camera*>(viewer);
    if (camera == nullptr || driver == nullptr) return;
    viewingcamera = camera;
    Buffer* previousbuffer = Buffer::GetCurrent();
    int quality = world != nullptr ? world->GetLightQuality() : 1;
    int stages = CountStages(quality);
    int edge = GetShadowMapEdge(quality);

    if (dynamicbuffers[0] != nullptr && dynamicbuffers[0]->GetHeight() != edge) dynamicbuffers[0] = nullptr;
    // A map the driver refused stays unmade (and the light unshadowed) until its size changes.
    bool refused = refusedshadowwidth == edge * stages && refusedshadowheight == edge;
    if (dynamicbuffers[0] == nullptr &&
        (refused || !ShadowPass::MakeMaps(this, dynamicbuffers, 1, edge * stages, edge, false, Texture::Smooth, false)))
    {
        SetNeedsUpdate(Static, false);
        SetNeedsUpdate(Dynamic, false);
        return;
    }

    SetProjectionMode(Orthographic);
    Mat4 saved = mat;
    RenderingCamera* previouscamera = driver->renderingcamera;
    driver->renderingcamera = this;
    // Every stage is placed (the lighting pass sends them all), but one that no drawn
    // depth reaches is never sampled: its column is left as it is.
    bool cleared = false;
    for (int stage = 0; stage < stages; ++stage)
    {
        PlaceStage(camera, stage, edge);
        if (!Reaches(camera->nearestdrawndepth, stageranges[stage])) continue;
        if (!cleared)
        {
            dynamicbuffers[0]->Enable();
            ShadowPass::BeginDepthState();
            // One clear for every column.
            glClear(GL_DEPTH_BUFFER_BIT);
            CheckGLError();
            cleared = true;
        }
        glViewport(edge * stage, 0, edge, edge);
        shadowpassmask = shadowmode;
        CollectVisibleEntities();
        DrawBatches();
    }
    glDisable(GL_SCISSOR_TEST);
    mat = saved;
    ShadowPass::End(this, previousbuffer, previouscamera);
}

void OpenGL4DirectionalLight::PlaceStage(Camera* viewer, int stage, int edge)
{
    float previousrange = stage > 0 ? stageranges[stage - 1] : 0;
    float far = stageranges[stage];
    Vec3 centre = Transform::Point(0, 0, previousrange + (far - previousrange) / 2, viewer->mat, Transform::Identity());
    Vec3 corner = Transform::Point(far * viewer->projectionscale * viewer->aspect, far * viewer->projectionscale, far,
                                   viewer->mat, Transform::Identity());
    float diameter = 2 * (corner - centre).Length();
    stagediameters[stage] = diameter;
    SetZoom(static_cast<float>(edge) / diameter);
    aspect = 1;
    float texel = diameter / static_cast<float>(edge);

    // The centre moves in whole texels across the light, so that the map does not shimmer as the viewer moves.
    mat.t = Vec4(0, 0, 0, 1);
    Vec3 local = Transform::Point(centre, nullptr, &mat);
    local.x = Math::Round(local.x / texel) * texel;
    local.y = Math::Round(local.y / texel) * texel;
    Vec3 snapped = Transform::Point(local, &mat, nullptr);
    mat.t = Vec4(snapped.x, snapped.y, snapped.z, 1);
    stagecentres[stage] = snapped;

    range = Vec2(-CascadeDepth, CascadeDepth);
    UpdateFrustum();
    float half = static_cast<float>(edge) / 2 / zoom;
    projectionmatrix.SetOrtho(-half, half, -half, half, CascadeDepth, -CascadeDepth);
    Mat4 flip;
    flip.k.z = -1;
    stagelightmatrices[stage] = mat;
    projectionviewmatrix = projectionmatrix * flip * mat.Inverse();
    stageprojectionviewmatrices[stage] = projectionviewmatrix;
}
