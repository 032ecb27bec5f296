/*
 * Connects shader programs to the values the engine feeds them. Load and Create get a shader from
 * the current driver, and the uniform pointers it keeps are borrowed from the linked program.
 * FindBuiltInUniforms refills those pointers by name, so it has to run after a link and before
 * SetBuiltInUniforms, which pushes time, target, driver, world and camera values through them. A
 * null pointer means the program does not declare that name, and its value is skipped. The static
 * current pointer follows the shader whose built-in values were set last.
 */
#include "graphics/Shader.h"

#include "core/String.h"
#include "core/System.h"
#include "core/Time.h"
#include "graphics/Buffer.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/RenderingCamera.h"
#include "graphics/SceneHooks.h"
#include "graphics/Uniform.h"

namespace {
// The names of the built-in uniforms, in the order of Shader::BuiltIn. The two
// camera modes are spelt without their leading c: shaders receive them only
// under these names.
const char* const BuiltInNames[Shader::BuiltInCount] = {
    "isbackbuffer",
    "entitymatrix",
    "currenttime",
    "buffersize",
    "drawmatrix",
    "drawcolor",
    "projectionmatrix",
    "cameramatrix",
    "projectioncameramatrix",
    "ameradrawmode",
    "ameraprojectionmode",
    "lighting_ambient",
    "cameraposition",
    "camerarange",
    "camerazoom",
    "prevprojectioncameramatrix",
    "camerainversematrix",
    "cameranormalmatrix",
    "camerainversenormalmatrix",
    "ambientlight",
    "tessstrength",
};
}

Shader* Shader::current = nullptr;

// The range check covers BuiltInCount and values cast from outside the enum, which read as an
// empty name instead of running past the table.
const char* Shader::BuiltInName(BuiltIn uniform)
{
    return uniform >= 0 && uniform < BuiltInCount ? BuiltInNames[uniform] : "";
}

Shader* Shader::Load(const std::string& path, int flags, const std::string& defines)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    if (driver == nullptr) return nullptr;
    // Stores the defines on the new shader before handing it over, because they go into the stage
    // sources at compile time. They also extend the cache key: defines "A" add "|A", so one file
    // loaded with two sets of defines gives two shaders.
    auto create = [&]() {
        Shader* shader = driver->CreateShader();
        if (shader != nullptr) shader->defines = defines;
        return shader;
    };
    // LoadQuiet changes nothing: Reload prints its loading line whatever the flags.
    return Asset::LoadCached<Shader>(driver, path, flags, create, "Error: Failed to load shader ",
                                     defines.empty() ? "" : "|" + defines);
}

Shader* Shader::Create()
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    return driver != nullptr ? driver->CreateShader() : nullptr;
}

Shader::Shader()
{
    SetClass(ShaderClass);
}

Shader::~Shader()
{
    // A shader made by Create that was given no path is deleted without a message.
    if (!path.empty()) System::Print("Deleting shader \"" + path + "\"");
    // Keeps GetCurrent from returning a pointer to a deleted shader.
    if (current == this) current = nullptr;
}

// What the last link found no longer holds, so the block flags, the attribute flag and the uniform
// pointers go together.
void Shader::Reset()
{
    boneblock = false;
    instanceblock = false;
    instanceattribute = false;
    ClearUniformReferences();
}

// Must run whenever the uniform table is emptied: the pointers are not owned, and the null tests
// in SetBuiltInUniforms are what keep stale ones from being used.
void Shader::ClearUniformReferences()
{
    for (Uniform*& uniform : builtins) uniform = nullptr;
    for (Uniform*& uniform : textureuniforms) uniform = nullptr;
}

void Shader::SetSource(const std::string& source, int stage)
{
    if (IsStage(stage)) sources[stage] = source;
}

std::string Shader::GetSource(int stage)
{
    return IsStage(stage) ? sources[stage] : "";
}

Uniform* Shader::GetTextureUniform(int unit) const
{
    return unit >= 0 && unit < TextureUniformCount ? textureuniforms[unit] : nullptr;
}

// Overwrites every slot, with null for a name the program lacks, so a relink leaves no pointer
// from the previous program. Unit 5, for example, is looked up as "texture5".
void Shader::FindBuiltInUniforms()
{
    for (int unit = 0; unit < TextureUniformCount; ++unit)
        textureuniforms[unit] = GetUniform("texture" + String::FromInt(unit));
    for (int uniform = 0; uniform < BuiltInCount; ++uniform) builtins[uniform] = GetUniform(BuiltInNames[uniform]);
}

// EntityMatrix is looked up with the others but gets no value here.
void Shader::SetBuiltInUniforms()
{
    current = this;
    // Prefers the driver this shader belongs to; the current driver stands in when the asset's
    // driver is not a graphics driver.
    GraphicsDriver* graphics = dynamic_cast<GraphicsDriver*>(driver);
    if (graphics == nullptr) graphics = GraphicsDriver::GetCurrent();
    Buffer* target = graphics->currentbuffer;
    if (Uniform* uniform = builtins[CurrentTime]) uniform->SetFloat(static_cast<float>(Time::GetCurrent()));
    if (Uniform* uniform = builtins[BufferSize])
    {
        Vec2 size = target != nullptr ? Vec2(static_cast<float>(target->GetWidth()), static_cast<float>(target->GetHeight()))
                                      : Vec2(0, 0);
        uniform->SetVec2(size);
    }
    if (Uniform* uniform = builtins[DrawMatrix]) uniform->SetMat4(graphics->drawmatrix);
    if (Uniform* uniform = builtins[DrawColor]) uniform->SetVec4(GraphicsDriver::GetCurrent()->drawcolor);
    if (Uniform* uniform = builtins[ProjectionMatrix]) uniform->SetMat4(graphics->projectionmatrix);
    if (Uniform* uniform = builtins[IsBackBuffer]) uniform->SetInt(target != nullptr && target->IsBackBuffer() ? 1 : 0);
    Vec4 ambientlight;
    float tessellationquality = 0;
    // The hook is null until the scene registers itself. Without a current world the two uniforms
    // below keep the values they had.
    bool world = SceneHooks::current.currentworld != nullptr &&
                 SceneHooks::current.currentworld(ambientlight, tessellationquality);
    if (world)
    {
        if (Uniform* uniform = builtins[AmbientLight]) uniform->SetVec4(ambientlight);
        if (Uniform* uniform = builtins[TessStrength]) uniform->SetFloat(tessellationquality);
    }
    // Drawing without a camera still needs a combined matrix, so the driver's own is used. The
    // remaining camera uniforms are left untouched.
    if (graphics->renderingcamera == nullptr)
    {
        if (Uniform* uniform = builtins[ProjectionCameraMatrix]) uniform->SetMat4(graphics->projectioncameramatrix);
        return;
    }
    RenderingCamera::Uniforms camera;
    graphics->renderingcamera->GetUniforms(camera);
    // Computed once because both the inverse matrix and its Mat3 form below need it.
    Mat4 inverse = camera.matrix.Inverse();
    if (Uniform* uniform = builtins[ProjectionCameraMatrix]) uniform->SetMat4(camera.projectioncameramatrix);
    if (Uniform* uniform = builtins[CameraPosition]) uniform->SetVec3(camera.position);
    if (Uniform* uniform = builtins[CameraDrawMode]) uniform->SetInt(camera.drawmode);
    if (Uniform* uniform = builtins[CameraProjectionMode]) uniform->SetInt(camera.projectionmode);
    if (Uniform* uniform = builtins[LightingAmbient]) uniform->SetVec4(camera.ambient);
    if (Uniform* uniform = builtins[CameraRange]) uniform->SetVec2(camera.range);
    if (Uniform* uniform = builtins[CameraZoom]) uniform->SetFloat(camera.zoom);
    if (Uniform* uniform = builtins[CameraMatrix]) uniform->SetMat4(camera.matrix);
    if (Uniform* uniform = builtins[PrevProjectionCameraMatrix])
        uniform->SetMat4(camera.previousprojectioncameramatrix);
    if (Uniform* uniform = builtins[CameraInverseMatrix]) uniform->SetMat4(inverse);
    if (Uniform* uniform = builtins[CameraNormalMatrix]) uniform->SetMat3(Mat3(camera.matrix));
    if (Uniform* uniform = builtins[CameraInverseNormalMatrix]) uniform->SetMat3(Mat3(inverse));
}
