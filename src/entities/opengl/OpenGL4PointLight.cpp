#include "entities/opengl/OpenGL4PointLight.h"

#include "entities/opengl/ShadowPass.h"
#include "graphics/Buffer.h"
#include "graphics/GraphicsDriver.h"
#include "scene/World.h"

namespace {
const int CubeFaces = 6;
const float FaceFieldOfView = 90;
// The rows i, j and k (view direction) of each cube face, in the order of the cube map's faces
// (+x, -x, +y, -y, +z, -z); with the flipped projection they give the faces as the sampler reads them.
const float FaceRows[CubeFaces][3][3] = {
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},  {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
};
}

void OpenGL4PointLight::RenderShadow()
{
    if (driver == nullptr) return;
    Buffer* previousbuffer = Buffer::GetCurrent();
    int edge = GetShadowMapEdge(world != nullptr ? world->GetLightQuality() : 1);
    if (!ShadowPass::PrepareLightMaps(this, CubeFaces, edge))
    {
        SetNeedsUpdate(Static, false);
        SetNeedsUpdate(Dynamic, false);
        return;
    }
    RenderingCamera* previouscamera = driver->renderingcamera;
    driver->renderingcamera = this;
    Mat4 saved = mat;
    SetFOV(FaceFieldOfView);
    for (int face = 0; face < CubeFaces; ++face)
    {
        const float(&rows)[3][3] = FaceRows[face];
        mat.i = Vec4(rows[0][0], rows[0][1], rows[0][2], 0);
        mat.j = Vec4(rows[1][0], rows[1][1], rows[1][2], 0);
        mat.k = Vec4(rows[2][0], rows[2][1], rows[2][2], 0);
        mat.t = saved.t;
        ShadowPass::SetPerspective(this);
        ShadowPass::DrawLightMap(this, face, edge, true);
    }
    mat = saved;
    ShadowPass::End(this, previousbuffer, previouscamera);
}
