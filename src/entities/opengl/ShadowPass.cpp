#include "entities/opengl/ShadowPass.h"

#include "core/Debug.h"
#include "core/String.h"
#include "entities/Light.h"
#include "graphics/Buffer.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL.h"

namespace {
// The render target a map is attached to: its own size gives way to the depth texture's.
const int CarrierEdge = 64;
// Depth with comparison: the lighting shaders read the maps through shadow samplers.
const int ShadowDepthFormat = 16;
const int CubeFaces = 6;

// Null when the texture or a carrier buffer cannot be made or the attachment is refused.
bool Attach(Ref<Buffer>* buffers, int count, Texture* texture)
{
    for (int i = 0; i < count; ++i)
    {
        buffers[i] = Ref<Buffer>::Adopt(Buffer::Create(CarrierEdge, CarrierEdge, 0, 1, 0));
        if (buffers[i] == nullptr || !buffers[i]->SetDepthTexture(texture, count == CubeFaces ? i : 0)) return false;
    }
    return true;
}
}

void ShadowPass::BeginDepthState()
{
    FlushDrawing();
    glFrontFace(GL_CCW);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    CheckGLError();
}

bool ShadowPass::MakeMaps(Light* light, Ref<Buffer>* buffers, int count, int width, int height, bool cube, int filter,
                          bool clamp)
{
    // A new map's depth is undefined until a pass clears it.
    for (bool& clear : light->clearmaps) clear = false;
    Ref<Texture> texture = Ref<Texture>::Adopt(cube ? Texture::CubeMap(width, height, ShadowDepthFormat, 0, 1, 0)
                                                    : Texture::Create(width, height, ShadowDepthFormat, 0, 1, 0));
    if (texture != nullptr)
    {
        texture->SetFilter(filter);
        if (clamp) texture->SetClampMode(true, true, true);
        if (Attach(buffers, count, texture)) return true;
    }
    for (int i = 0; i < count; ++i) buffers[i] = nullptr;
    if (light->refusedshadowwidth != width || light->refusedshadowheight != height)
    {
        light->refusedshadowwidth = width;
        light->refusedshadowheight = height;
        Debug::Warning("Shadow map of " + String::FromInt(width) + " x " + String::FromInt(height) +
                       " texels cannot be made; the light casts no shadow.");
    }
    return false;
}

void ShadowPass::End(Light* light, Buffer* previousbuffer, RenderingCamera* previouscamera)
{
    if (GraphicsDriver* driver = light->driver)
    {
        driver->renderingcamera = previouscamera;
        driver->SetShader(nullptr);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glFrontFace(GL_CW);
    CheckGLError();
    if (previousbuffer != nullptr) previousbuffer->Enable();
    light->SetNeedsUpdate(Light::Static, false);
    light->SetNeedsUpdate(Light::Dynamic, false);
}

bool ShadowPass::IsCached(Light* light)
{
    const int all = Light::Static | Light::Dynamic | Light::Buffered;
    return (light->shadowmode & all) == all;
}

bool ShadowPass::PrepareLightMaps(Light* light, int count, int edge)
{
    bool cube = count == CubeFaces;
    bool cached = IsCached(light);
    for (Ref<Buffer>* buffers : {light->dynamicbuffers, light->staticbuffers})
        if (buffers[0] != nullptr && buffers[0]->GetWidth() != edge)
            for (int i = 0; i < count; ++i) buffers[i] = nullptr;
    bool refused = light->refusedshadowwidth == edge && light->refusedshadowheight == edge;
    if (light->dynamicbuffers[0] == nullptr &&
        (refused || !MakeMaps(light, light->dynamicbuffers, count, edge, edge, cube, Texture::Smooth, true)))
        return false;
    if (cached && light->staticbuffers[0] == nullptr &&
        !MakeMaps(light, light->staticbuffers, count, edge, edge, cube, Texture::Pixel, true))
    {
        for (int i = 0; i < count; ++i) light->dynamicbuffers[i] = nullptr;
        return false;
    }
    return true;
}

void ShadowPass::SetPerspective(Light* light)
{
    // The maps are square: the frustum the casters are culled to must be too.
    light->aspect = 1;
    light->UpdateFrustum();
    float n = light->range.x;
    float f = light->range.y;
    float s = light->projectionscale;
    // Bottom and top exchanged: into a frame buffer the map is mirrored in y, as the cube faces expect.
    light->projectionmatrix.SetFrustum(-n * s, n * s, n * s, -n * s, n, f);
    Mat4 flip;
    flip.k.z = -1;
    light->projectionviewmatrix = light->projectionmatrix * flip * light->mat.Inverse();
}

void ShadowPass::DrawLightMap(Light* light, int i, int edge, bool emptysorted)
{
    bool cached = IsCached(light);
    int mode = light->shadowmode;
    if (cached && light->staticbuffers[i] != nullptr)
    {
        if (light->NeedsUpdate(Light::Static))
        {
            light->staticbuffers[i]->Enable();
            glViewport(0, 0, edge, edge);
            BeginDepthState();
            glClear(GL_DEPTH_BUFFER_BIT);
            light->shadowpassmask = Light::Static;
            light->CollectVisibleEntities();
            light->DrawBatches();
            if (emptysorted) light->sortedobjects.clear();
        }
        light->staticbuffers[i]->Blit(light->dynamicbuffers[i], Buffer::Depth);
        light->clearmaps[i] = false;
    }
    light->shadowpassmask = 0;
    if ((mode & Light::Dynamic) || ((mode & Light::Static) && !cached))
    {
        if (mode & Light::Dynamic) light->shadowpassmask = Light::Dynamic;
        if (!cached && (mode & Light::Static)) light->shadowpassmask |= Light::Static;
        // A map that was cleared and drawn nothing, and that no caster reaches now, would be
        // cleared to the same depth again: its target switch and clear are spared.
        if (!cached && light->clearmaps[i] && !light->CastersMeetFrustum()) return;
        light->dynamicbuffers[i]->Enable();
        glViewport(0, 0, edge, edge);
        BeginDepthState();
        // In cached mode the dynamic casters go over the copied static depth.
        if (!cached) glClear(GL_DEPTH_BUFFER_BIT);
        CheckGLError();
        light->castersdrawn = 0;
        light->CollectVisibleEntities();
        light->DrawBatches();
        if (emptysorted) light->sortedobjects.clear();
        light->clearmaps[i] = !cached && light->castersdrawn == 0;
    }
}
