/*
 * Draws a spot light's shadow as a single depth map, with the light itself set as the driver's
 * rendering camera until End puts the previous one back.
 */
#include "entities/opengl/OpenGL4SpotLight.h"

#include "entities/opengl/ShadowPass.h"
#include "graphics/Buffer.h"
#include "graphics/GraphicsDriver.h"
#include "scene/World.h"

void OpenGL4SpotLight::RenderShadow()
{
    if (driver == nullptr) return;
    Buffer* previousbuffer = Buffer::GetCurrent();
    int edge = GetShadowMapEdge(world != nullptr ? world->GetLightQuality() : 1);
    if (!ShadowPass::PrepareLightMaps(this, 1, edge))
    {
        // Cleared here because this path returns before End, which otherwise clears both flags.
        SetNeedsUpdate(Static, false);
        SetNeedsUpdate(Dynamic, false);
        return;
    }
    SetFOV(2 * coneangles.x);
    ShadowPass::SetPerspective(this);
    RenderingCamera* previouscamera = driver->renderingcamera;
    driver->renderingcamera = this;
    ShadowPass::DrawLightMap(this, 0, edge, false);
    ShadowPass::End(this, previousbuffer, previouscamera);
}
