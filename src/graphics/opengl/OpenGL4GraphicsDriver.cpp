#include "graphics/opengl/OpenGL4GraphicsDriver.h"

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "core/String.h"
#include "core/System.h"
#include "graphics/Material.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL4Buffer.h"
#include "graphics/opengl/OpenGL4Context.h"
#include "graphics/opengl/OpenGL4IndiceArray.h"
#include "graphics/opengl/OpenGL4Shader.h"
#include "graphics/opengl/OpenGL4Surface.h"
#include "graphics/opengl/OpenGL4Uniform.h"
#include "graphics/opengl/OpenGL4VertexArray.h"
#include "platform/Window.h"

namespace {
const int RequiredVersion = 400;
const int ContextMajorVersion = 4;
const int ContextMinorVersion = 1;
const int ProbeWindowWidth = 320;
const int ProbeWindowHeight = 240;
const int ProbeSampleCounts[] = {32, 16, 8, 4, 2};
const GLuint BoneWeightsAttribute = 8;
// The anisotropy of textures on a rasteriser that runs on the processor: none.
const float SoftwareAnisotropy = 1;
const int KeptHeapTop = 64 << 20;  // bytes

bool IsSampleCount(int samples)
{
    return samples == 2 || samples == 4 || samples == 8 || samples == 16 || samples == 32;
}
}

OpenGL4GraphicsDriver::OpenGL4GraphicsDriver()
{
    apilevel = 400;
    deferredlightinglevel = 2;
    terrainunits = true;
}

bool OpenGL4GraphicsDriver::Initialize()
{
    SetCurrent(this);
    System::Print("Initializing OpenGL4 graphics driver...");
    if (!InitializeOpenGL()) initializationfailed = true;
    name = "OpenGL4";
    if (!initializationfailed && (GetVersion() < RequiredVersion || GetShadingLanguageVersion() < RequiredVersion))
    {
        System::Print("Error: OpenGL4 graphics driver is not supported.");
        backgroundcontext = nullptr;
        backgroundwindow = nullptr;
        initializationfailed = true;
    }
    if (initializationfailed) return false;
    fallbackmaterial = Ref<Material>::Adopt(CreateMaterial());

    maxtexturesamples = std::min(GetGLInteger(GL_MAX_COLOR_TEXTURE_SAMPLES), GetGLInteger(GL_MAX_DEPTH_TEXTURE_SAMPLES));
    CheckGLError();
    int count = GetGLInteger(GL_NUM_EXTENSIONS);
    for (int i = 0; i < count; ++i)
    {
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension != nullptr) extensions[extension] = extension;
    }
    CheckGLError();
    maxtexturesize = GetGLInteger(GL_MAX_TEXTURE_SIZE);
    occlusionqueriessupported = true;
    CheckGLError();
    ProbeMultisampling();
    backgroundcontext->Enable();
    CheckGLError();

    for (unsigned int* buffer : {&bonematrixbuffer, &instancematrixbuffer})
    {
        glGenBuffers(1, buffer);
        glBindBuffer(GL_UNIFORM_BUFFER, *buffer);
        glBufferData(GL_UNIFORM_BUFFER, UniformBufferSize, nullptr, GL_DYNAMIC_DRAW);
    }
    BindUniformBuffers();
    glGenBuffers(1, &instancerecordbuffer);
    StartShaderCompiler();
    CheckGLError();
    CreateHelperSurfaces();
    CheckGLError();
    if (HasExtension("GL_EXT_texture_filter_anisotropic"))
    {
        GLfloat largest = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
        maxanisotropy = largest;
    }
    // A rasteriser on the processor pays for every anisotropic probe of every
    // texel it samples (the terrain's clipmaps cost the most): unless the game
    // chose, its textures are sampled without.
    if (IsSoftwareRasteriser())
    {
        Texture::SetDefaultAnisotropy(SoftwareAnisotropy);
        KeepFreedHeapTop();
    }
    CheckGLError();
    return true;
}

// A rasteriser on the processor allocates and frees its vertex blocks on every
// draw. The allocator would hand the freed top of the heap back to the system
// each time and fault the same pages in again on the next draw, which costs
// more than the drawing itself: the process keeps up to KeptHeapTop of it.
void OpenGL4GraphicsDriver::KeepFreedHeapTop()
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, KeptHeapTop);
#endif
}

// The GL driver sets its shader compiler up on the first compile of the
// process, which on a rasteriser on the processor costs tens of milliseconds
// more than any later compile. A throwaway shader pays that at start-up, so
// that the first frame, which compiles the scene's programs, doesn't stall.
void OpenGL4GraphicsDriver::StartShaderCompiler()
{
    const char* source = "#version 400\nvoid main() { gl_Position = vec4(0.0); }\n";
    GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glDeleteShader(shader);
}

void OpenGL4GraphicsDriver::ProbeMultisampling()
{
    maxcontextsamples = 1;
    Window* probe = Window::Create("", 0, 0, ProbeWindowWidth, ProbeWindowHeight, Window::Hidden);
    if (probe == nullptr) return;
    probing = true;
    for (int samples : ProbeSampleCounts)
    {
        Context* context = CreateContext(probe, samples);
        if (context != nullptr)
        {
            maxcontextsamples = samples;
            context->Release();
            break;
        }
    }
    probing = false;
    probe->Release();
}

Context* OpenGL4GraphicsDriver::CreateContext(Window* window, int samples)
{
    if (window == nullptr) return nullptr;
    if (!probing) samples = std::min(samples, maxcontextsamples);
    if (!IsSampleCount(samples)) samples = 0;
    CheckGLError();
    void* glcontext = ReuseGLContext(window, samples);
    if (glcontext == nullptr)
        glcontext = CreateGLContext(window, backgroundcontext, ContextMajorVersion, ContextMinorVersion, samples);
    if (glcontext == nullptr) return nullptr;
    CheckGLError();
    OpenGL4Context* context = new OpenGL4Context(window, glcontext, samples);
    CheckGLError();
    context->Enable();
    glGenVertexArrays(1, &context->vertexarray);
    glBindVertexArray(context->vertexarray);
    // Buffer bindings belong to each context: every one reads the same two.
    BindUniformBuffers();
    // A surface without bone weights reads zero weights, so shaders tell skinned surfaces apart.
    glVertexAttrib4f(BoneWeightsAttribute, 0, 0, 0, 0);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    CheckGLError();
    return context;
}

Buffer* OpenGL4GraphicsDriver::CreateBuffer(int width, int height, int colortextures, int depthtexture, int samples)
{
    OpenGL4Buffer* buffer = new OpenGL4Buffer;
    if (!buffer->Initialize(width, height, colortextures, depthtexture != 0, samples))
    {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

void OpenGL4GraphicsDriver::BindUniformBuffers()
{
    if (bonematrixbuffer != 0) glBindBufferBase(GL_UNIFORM_BUFFER, BoneMatrixBinding, bonematrixbuffer);
    if (instancematrixbuffer != 0) glBindBufferBase(GL_UNIFORM_BUFFER, InstanceMatrixBinding, instancematrixbuffer);
}

Uniform* OpenGL4GraphicsDriver::CreateUniform()
{
    return new OpenGL4Uniform;
}

Shader* OpenGL4GraphicsDriver::CreateShader()
{
    OpenGL4Shader* shader = new OpenGL4Shader;
    shader->driver = this;
    return shader;
}

Surface* OpenGL4GraphicsDriver::CreateSurface()
{
    return new OpenGL4Surface(this);
}

VertexArray* OpenGL4GraphicsDriver::CreateVertexArray(int attribute, int datatype, int components)
{
    return new OpenGL4VertexArray(attribute, datatype, components, this);
}

IndiceArray* OpenGL4GraphicsDriver::CreateIndiceArray(int, int)
{
    return new OpenGL4IndiceArray;
}
