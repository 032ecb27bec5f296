// OpenGL4Camera: the deferred lighting pass and its shader caches.
#include <cmath>

#include "core/String.h"
#include "entities/DirectionalLight.h"
#include "entities/PointLight.h"
#include "entities/SpotLight.h"
#include "entities/opengl/OpenGL4Camera.h"
#include "graphics/Buffer.h"
#include "graphics/Context.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL.h"
#include "math/Mat3.h"
#include "math/Math.h"
#include "math/Transform.h"
#include "scene/World.h"

namespace {
// Texture units of the pass: the geometry buffer's depth and colour textures, the light's shadow map.
const int DepthUnit = 0;
// Colour texture i of the geometry buffer goes to unit 1 + i, so at most four of them fit before
// ShadowMapUnit.
const int FirstColorUnit = 1;
const int ShadowMapUnit = 5;
// The stage ranges the directional pass always sends, whatever the stage count.
const int StageRangeCount = 4;
// The filled style of DrawRect.
const int FilledStyle = 0;
// Cone angles are kept in degrees; the spot shader also wants them in radians, so 45 is sent as
// about 0.785.
const float DegreesToRadians = 3.14159265358979f / 180;

// The first colour times the first intensity, and the second times the second (all four components).
Vec4 LightColor(Entity* light, int index)
{
    const Vec4& c = light->color[index];
    float i = light->intensity[index];
    return Vec4(c.x * i, c.y * i, c.z * i, c.w * i);
}

// Scales the three components of a row.
void ScaleRow(Vec4& row, float factor)
{
    row.x *= factor;
    row.y *= factor;
    row.z *= factor;
}

void NormalizeRow(Vec3& row)
{
    row = row.Normalize();
}

// The length is taken from x, y and z alone and w is left as it was, so a matrix row can be
// normalized without disturbing its fourth component.
void NormalizeRow(Vec4& row)
{
    Vec3 v = Vec3(row.x, row.y, row.z).Normalize();
    row.x = v.x;
    row.y = v.y;
    row.z = v.z;
}

// Height of the light's dynamic shadow map 0, else (point and spot lights) of its static one; 0 without either.
float ShadowMapSize(Light* light, bool staticfallback)
{
    Buffer* map = light->dynamicbuffers[0];
    if (map == nullptr && staticfallback) map = light->staticbuffers[0];
    return map != nullptr ? static_cast<float>(map->GetHeight()) : 0;
}

// Without a dynamic map, or without a depth texture in it, the unit keeps the binding it had.
void BindShadowMap(Light* light)
{
    Buffer* map = light->dynamicbuffers[0];
    Texture* depth = map != nullptr ? map->GetDepthTexture() : nullptr;
    if (depth != nullptr) depth->Bind(ShadowMapUnit);
}
}

// Turns a sample count into a cache index by halving: 0 and 1 give 0, 2 gives 1, 4 gives 2, 8
// gives 3. Counts beyond the table share its last level.
int OpenGL4Camera::SampleLevel(int multisamplemode)
{
    int level = 0;
    for (int samples = multisamplemode; samples > 1; samples /= 2) ++level;
    return level < SampleLevels ? level : SampleLevels - 1;
}

int OpenGL4Camera::Kernel(int quality)
{
    return quality == 0 ? 2 : quality == 1 ? 3 : 5;
}

// The directional light uses this same count for the columns of its shadow map, and the shader
// gets it as SHADOWSTAGES. All three have to agree, and no result may exceed StageRangeCount or
// the light's stage arrays.
int OpenGL4Camera::ShadowStages(int quality)
{
    return quality == 0 ? 2 : quality == 1 ? 3 : 4;
}

const char* OpenGL4Camera::LightShaderPath(LightKind kind)
{
    switch (kind)
    {
    case AmbientKind: return "Shaders/Lighting/ambientlight.shader";
    case DirectionalKind: return "Shaders/Lighting/directionallight.shader";
    case PointKind: return "Shaders/Lighting/pointlight.shader";
    case SpotKind: return "Shaders/Lighting/spotlight.shader";
    }
    return "";
}

// The text is compiled into the program, so whatever varies here must also be part of the cache
// key in ShaderSlot. A shadowed directional light at quality 1 with one sample gets SAMPLES 1,
// KERNEL 3, SHADOWSTAGES 3 and USESHADOW.
std::string OpenGL4Camera::LightDefines(LightKind kind, int samples, int quality, bool shadow)
{
    std::string defines = "#define SAMPLES " + String::FromInt(samples) + "\n";
    if (kind == AmbientKind) return defines;
    defines += "#define KERNEL " + String::FromInt(Kernel(quality)) + "\n";
    if (kind == DirectionalKind) defines += "#define SHADOWSTAGES " + String::FromInt(ShadowStages(quality)) + "\n";
    if (shadow) defines += "#define USESHADOW\n";
    return defines;
}

// Returns the address of the cache entry, so that the loader can fill it in place, or null for an
// index outside the tables.
Ref<Shader>* OpenGL4Camera::ShaderSlot(LightKind kind, int level, int shadow, int quality)
{
    if (level < 0 || level >= SampleLevels) return nullptr;
    // Ambient programs differ by level alone, so this comes before the shadow and quality checks,
    // and those two arguments are ignored.
    if (kind == AmbientKind) return &ambientshaders[level];
    if (shadow < 0 || shadow >= ShadowUses || quality < 0 || quality >= LightQualities) return nullptr;
    switch (kind)
    {
    case DirectionalKind: return &directionalshaders[level][shadow][quality];
    case PointKind: return &pointshaders[level][shadow][quality];
    case SpotKind: return &spotshaders[level][shadow][quality];
    default: return nullptr;
    }
}

// Looks without loading: null means either an index out of range or a program not loaded yet.
Shader* OpenGL4Camera::GetCachedShader(LightKind kind, int level, int shadow, int quality)
{
    Ref<Shader>* slot = ShaderSlot(kind, level, shadow, quality);
    return slot != nullptr ? slot->Get() : nullptr;
}

// Loads on first use and returns the cached program afterwards. The level must come from the
// current buffer's sample count, as RenderLights derives it, because the defines use that count
// and not the level. If loading gives null the slot stays empty, and the next call tries again.
Shader* OpenGL4Camera::LoadLightShader(LightKind kind, int level, int shadow, int quality)
{
    Ref<Shader>* slot = ShaderSlot(kind, level, shadow, quality);
    if (slot == nullptr) return nullptr;
    if (*slot == nullptr)
    {
        // The sample count of the geometry buffer, which a camera of mode 0 makes with one sample.
        std::string defines = LightDefines(kind, GetBufferSamples(), quality, shadow != 0);
        *slot = Ref<Shader>::Adopt(Shader::Load(LightShaderPath(kind), 0, defines));
    }
    return slot->Get();
}

// Stops at the first directional light with a shadow mode. Hidden lights count too, since only the
// mode is tested.
bool OpenGL4Camera::DrawsDirectionalShadows() const
{
    if (world == nullptr) return false;
    LinkedList<SceneLight, &SceneLight::kindlink>::Walk walk(world->directionallights);
    while (SceneLight* scenelight = walk.Step())
        if (scenelight->GetEntity()->shadowmode != 0) return true;
    return false;
}

void OpenGL4Camera::RenderLights(Buffer* target)
{
    Buffer* output = PictureBuffer(target);
    if (output == nullptr || gbuffer == nullptr) return;
    // A Context is a window, whose picture is upright where the geometry buffer's is mirrored;
    // BuildProjection needs to know which of the two it is projecting for.
    bool mirror = dynamic_cast<Context*>(output) != nullptr;
    float width = static_cast<float>(output->GetWidth());
    float height = static_cast<float>(output->GetHeight());
    if (width < 1 || height < 1) return;
    int quality = world != nullptr ? world->GetLightQuality() : 1;

    // Shadow maps that must be redrawn before they are sampled.
    for (SpotLight* light : visiblespotlights)
        if (light->ShadowsNeedUpdate() && light->shadowmode != 0)
        {
            light->RenderShadow();
            if (world != nullptr) ++world->shadowsrendered;
        }
    // Point lights are also tested against this camera, so a culled one keeps its outdated map for
    // now.
    for (PointLight* light : visiblepointlights)
        if (light->ShadowsNeedUpdate() && light->shadowmode != 0 &&
            !light->GetCulled(this))
        {
            light->RenderShadow();
            if (world != nullptr) ++world->shadowsrendered;
        }
    if (world != nullptr)
    {
        LinkedList<SceneLight, &SceneLight::kindlink>::Walk walk(world->directionallights);
        while (SceneLight* scenelight = walk.Step())
        {
            DirectionalLight* light = static_cast<DirectionalLight*>(scenelight->GetEntity());
            if (light->shadowmode == 0) continue;
            // There is no ShadowsNeedUpdate test here: the stages are placed around this camera's
            // view, so the map is redrawn for each lighting pass.
            light->Render(this);
            ++world->shadowsrendered;
        }
    }

    int level = SampleLevel(GetBufferSamples());
    // The driver's matrices are kept over the full-screen pass and put back before the light
    // volumes are set up.
    Mat4 projection = driver->projectionmatrix;
    Mat4 projectioncamera = driver->projectioncameramatrix;
    driver->renderingcamera = nullptr;
    // The output is enabled after the shadow maps are done, because drawing those switches to
    // other buffers.
    output->Enable();
    if (Texture* depth = gbuffer->GetDepthTexture()) depth->Bind(DepthUnit);
    for (int i = 0; i < GeometryColorTextures; ++i)
        if (Texture* color = gbuffer->GetColorTexture(i)) color->Bind(FirstColorUnit + i);
    glDepthMask(GL_TRUE);
    // OpenGL writes no depth while the depth test is disabled, so the test stays on and GL_ALWAYS
    // lets everything through. The scene depth written to the output here is what the light
    // volumes are tested against later.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    driver->SetBlendMode(GraphicsDriver::Solid);
    CheckGLError();
    // The first visible directional light brings the ambient term with it, so the separate ambient
    // pass runs when there is no such light.
    if (!DrawDirectionalLights(width, height, level, quality)) DrawAmbientLight(width, height, level);

    // The light volumes, with this camera's projection for the output.
    driver->renderingcamera = this;
    driver->projectionmatrix = projection;
    driver->projectioncameramatrix = projectioncamera;
    // The volumes test against the scene depth but must not replace it, or one light's volume
    // would cut off the next.
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // A volume's fragment passes where it lies at or behind the scene's surface, so surfaces
    // beyond the drawn faces of the volume are rejected before they are shaded.
    glDepthFunc(GL_GEQUAL);
    BuildProjection(width, height, mirror);
    // Must follow BuildProjection, which renews projectionmatrix. The inverse of the camera's
    // matrix takes world space to camera space, and the projection is applied after it.
    projectionviewmatrix = projectionmatrix * mat.Inverse();
    driver->projectionmatrix = projectionmatrix;
    driver->projectioncameramatrix = projectionviewmatrix;
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glEnable(GL_BLEND);
    // Contributions are summed onto the picture already there: 0.2 from one light and 0.3 from
    // another give 0.5, in either order.
    glBlendFunc(GL_ONE, GL_ONE);
    CheckGLError();

    if (spherevolume != nullptr)
    {
        spherevolume->Enable();
        for (PointLight* light : visiblepointlights)
        {
            if (light->Hidden()) continue;
            if (world != nullptr) ++world->lightsdrawn;
            Shader* shader = LoadLightShader(PointKind, level, light->CastsShadows() ? 1 : 0, quality);
            if (shader == nullptr) continue;
            BindShadowMap(light);
            shader->Enable();
            SetVolumeUniforms(shader, light);
            // The camera's own axes turn directions from camera space into world space; the point
            // light's orientation plays no part.
            shader->SetMat3("lightnormalmatrix", Mat3(mat));
            spherevolume->Draw();
        }
        spherevolume->Disable();
    }
    // Cleared after the last use, since the list serves both the shadow update and the drawing;
    // the next render has to fill it again.
    visiblepointlights.clear();

    if (conevolume != nullptr)
    {
        conevolume->Enable();
        for (SpotLight* light : visiblespotlights)
        {
            if (light->Hidden()) continue;
            if (world != nullptr) ++world->lightsdrawn;
            Shader* shader = LoadLightShader(SpotKind, level, light->CastsShadows() ? 1 : 0, quality);
            if (shader == nullptr) continue;
            BindShadowMap(light);
            shader->Enable();
            SetVolumeUniforms(shader, light);
            float outer = light->coneangles.x;
            float inner = light->coneangles.y;
            float far = light->range.y;
            // The tangent of the half-angle is the cone's radius at distance 1.
            float spread = static_cast<float>(Math::Tan(outer));
            shader->SetVec3("lightdirection", Transform::Normal(0, 0, 1, light->mat, mat));
            shader->SetVec2("lightconeanglescos",
                            Vec2(static_cast<float>(Math::Cos(outer)), static_cast<float>(Math::Cos(inner))));
            shader->SetVec2("lightconeangles", Vec2(outer * DegreesToRadians, inner * DegreesToRadians));
            shader->SetFloat("shadowsoftness", light->shadowsoftness);
            // The unit cone stretched to the light's cone of half-angle outer and length far.
            Mat4 volume = light->mat;
            // Normalizing first removes any scale of the light itself, so the volume's size
            // follows from its range and angle alone.
            NormalizeRow(volume.i);
            NormalizeRow(volume.j);
            NormalizeRow(volume.k);
            // The factor is the full width at the far end: a half-angle of 45 and a range of 10
            // give 2 * 10 * 1 = 20 across, a radius of 10, with a length of 10.
            ScaleRow(volume.i, 2 * far * spread);
            ScaleRow(volume.j, 2 * far * spread);
            ScaleRow(volume.k, far);
            shader->SetMat4("entitymatrix", volume);
            Mat4 widened = light->mat;
            ScaleRow(widened.i, -spread);
            ScaleRow(widened.j, -spread);
            // Goes from camera space to world space and then into the light's space, where the
            // inverse divides x and y by -spread. For an unscaled light the cone's edge then lies
            // at 1 whatever its angle: at 60 degrees, (1.732, 0, 1) becomes (-1, 0, 1).
            shader->SetMat3("lightnormalmatrix", Mat3(widened.Inverse() * mat));
            shader->SetMat4("lightprojectioncamerainversematrix",
                            light->projectionviewmatrix.Inverse() * projectionviewmatrix);
            conevolume->Draw();
        }
        conevolume->Disable();
    }
    glDisable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    visiblespotlights.clear();
    driver->SetShader(nullptr);
    CheckGLError();
}

// The first visible light overwrites the output, with ambient light and depth; later ones are
// blended on top. The result tells the caller whether a visible light was found.
bool OpenGL4Camera::DrawDirectionalLights(float width, float height, int level, int quality)
{
    if (world == nullptr) return false;
    bool first = true;
    LinkedList<SceneLight, &SceneLight::kindlink>::Walk walk(world->directionallights);
    while (SceneLight* scenelight = walk.Step())
    {
        DirectionalLight* light = static_cast<DirectionalLight*>(scenelight->GetEntity());
        // Hidden lights are skipped before first is touched, so one at the head of the list does
        // not use up the ambient term.
        if (light->Hidden()) continue;
        if (first)
            glDisable(GL_BLEND);
        else
        {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
        }
        int shadow = light->CastsShadows() ? 1 : 0;
        if (Shader* shader = LoadLightShader(DirectionalKind, level, shadow, quality))
        {
            ++world->lightsdrawn;
            if (shadow == 1) BindShadowMap(light);
            // Captures by reference, so it has to run before first changes at the end of the
            // iteration. Both ways of drawing share it, because the geometry path sets uniforms on
            // its own combined programs instead of on this shader.
            auto setuniforms = [&](Shader* program) { SetDirectionalUniforms(program, light, first, quality); };
            // Later lights add nothing to the background: they stay rectangles over the output.
            if (!first || !DrawLightingOverGeometry(shader, setuniforms))
            {
                shader->Enable();
                setuniforms(shader);
                driver->DrawRect(0, 0, width, height, FilledStyle);
            }
            // The depth is in place after the first pass, so later rectangles leave it alone.
            glDepthMask(GL_FALSE);
        }
        first = false;
    }
    CheckGLError();
    return !first;
}

void OpenGL4Camera::DrawAmbientLight(float width, float height, int level)
{
    // The zeros for shadow and quality are fillers that the ambient slot and defines ignore.
    Shader* shader = LoadLightShader(AmbientKind, level, 0, 0);
    if (shader == nullptr) return;
    Vec4 ambient = world != nullptr ? world->GetAmbientLight() : Vec4(0, 0, 0, 0);
    auto setuniforms = [&](Shader* program) { program->SetVec4("ambientlight", ambient); };
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    // False comes back before anything is drawn, so the rectangle can simply take over.
    if (!DrawLightingOverGeometry(shader, setuniforms))
    {
        shader->Enable();
        setuniforms(shader);
        driver->DrawRect(0, 0, width, height, FilledStyle);
    }
    driver->SetShader(nullptr);
    glDepthMask(GL_FALSE);
    CheckGLError();
}

void OpenGL4Camera::SetDirectionalUniforms(Shader* shader, DirectionalLight* light, bool first, int quality)
{
    // Has to use the quality the program was compiled with, so that the number of stages sent
    // matches its SHADOWSTAGES.
    int stages = ShadowStages(quality);
    // Later lights get black, otherwise the blending would add the ambient light again for each:
    // 0.1 with three lights would become 0.3.
    shader->SetVec4("ambientlight", first && world != nullptr ? world->GetAmbientLight() : Vec4(0, 0, 0, 0));
    Mat3 camera(mat);
    float offsets[Light::ShadowStageCount * 2];
    float centres[Light::ShadowStageCount * 3];
    for (int i = 0; i < stages; ++i)
    {
        Mat3 stage(light->mat);
        float diameter = light->stagediameters[i];
        // The inverse below divides by the diameter, which maps a stage to -0.5 to 0.5. With unit
        // axes and a diameter of 40, a point 20 units along the first axis lands at 0.5. The
        // second axis is negated to flip the map's rows.
        stage.i = stage.i * diameter;
        stage.j = stage.j * -diameter;
        // Unit length keeps distances along the light in world units.
        NormalizeRow(stage.k);
        shader->SetMat3("lightnormalmatrix" + String::FromInt(i), stage.Inverse() * camera);
        offsets[i * 2] = light->shadowoffsets[i].x;
        offsets[i * 2 + 1] = light->shadowoffsets[i].y;
        // The snapped world-space centre that the light stored when it placed this stage, moved
        // into camera space. The light must therefore have been rendered for this same camera
        // beforehand.
        Vec3 centre = Transform::Point(light->stagecentres[i], nullptr, &mat);
        centres[i * 3] = centre.x;
        centres[i * 3 + 1] = centre.y;
        centres[i * 3 + 2] = centre.z;
    }
    shader->SetFloat("camerazoom", zoom);
    shader->SetVec2("lightshadowmapoffset", offsets, stages);
    shader->SetVec3("lightposition", centres, stages);
    shader->SetFloat("shadowstagerange", light->stageranges, StageRangeCount);
    shader->SetVec2("camerarange", GetRange());
    shader->SetVec4("lightcolor", LightColor(light, 0));
    shader->SetVec4("lightspecular", LightColor(light, 1));
    shader->SetVec2("lightrange", light->GetRange());
    // A light without a map reads 0 (unshadowed) rather than the size the last light left in the program.
    shader->SetFloat("shadowmapsize", ShadowMapSize(light, false));
    shader->SetVec3("lightdirection", Transform::Normal(0, 0, 1, light->mat, mat));
}

// Holds what point and spot lights have in common. The shader must already be enabled, and the
// spot light's cone uniforms are added by the caller.
void OpenGL4Camera::SetVolumeUniforms(Shader* shader, Light* light)
{
    Vec3 position(light->mat.t.x, light->mat.t.y, light->mat.t.z);
    shader->SetVec3("lightglobalposition", position);
    shader->SetVec3("lightposition", Transform::Point(position, nullptr, &mat));
    shader->SetVec4("lightcolor", LightColor(light, 0));
    shader->SetVec4("lightspecular", LightColor(light, 1));
    shader->SetVec2("lightrange", light->GetRange());
    shader->SetFloat("shadowmapsize", ShadowMapSize(light, true));
    shader->SetVec2("lightshadowmapoffset", light->GetShadowOffset(0));
}
