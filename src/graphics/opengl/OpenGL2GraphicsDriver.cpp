/*
 * Brings up the GL on a hidden background window and holds what the window contexts share:
 * textures, capability answers, the current shader and the GL contexts of closed windows.
 * InitializeOpenGL has to succeed before the GL queries are of use, since they read from whichever
 * GL context is current. RetireGLContext puts a closed window's GL context on a list,
 * ReuseGLContext takes it off for a later window, and the destructor deletes what is left.
 * Cameras, models and lights come from a table of functions that other code registers. SetScissor
 * and ReuseGLContext draw the gathered 2-D shapes first, because these belong to the state before
 * the change.
 */
#include "graphics/opengl/OpenGL2GraphicsDriver.h"

#include <SDL.h>

#include <iterator>
#include <vector>

#include "core/Debug.h"
#include "core/String.h"
#include "core/System.h"
#include "core/Time.h"
#include "graphics/opengl/DrawingBatch.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2Context.h"
#include "graphics/opengl/OpenGL2Material.h"
#include "graphics/opengl/OpenGL2OcclusionQuery.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGLEntityKinds.h"
#include "graphics/Shader.h"
#include "graphics/opengl/OpenGL2Texture.h"
#include "platform/SDLPlatform.h"
#include "platform/Window.h"

namespace {
const int FirstWindowWidth = 240;
const int FirstWindowHeight = 160;
// In the three-digit form VersionNumber makes, so 210 is 2.1 and the shading language's 120 is
// 1.20.
const int MinimumVersion = 210;
const int MinimumShadingLanguageVersion = 120;
}

OpenGL2GraphicsDriver::OpenGL2GraphicsDriver()
{
    apilevel = 210;
    // A frame that a window's Sync left waiting is shown before the program sleeps.
    Time::SetBeforeSleep(OpenGL2Context::ShowWaitingFrame);
}

OpenGL2GraphicsDriver::~OpenGL2GraphicsDriver()
{
    // The members are destroyed only after this body has run, so the background context is still
    // there for every step here.
    drawingbatch.reset();
    // The shared shaders, materials and textures go while the background context is still there.
    blanktexture = nullptr;
    ReleaseDriverAssets();
    extensions.clear();
    // Window contexts hand their GL contexts over instead of deleting them, so those that no later
    // window took are deleted here.
    for (const RetiredGLContext& retired : retiredglcontexts) DeleteGLContext(retired.glcontext);
    retiredglcontexts.clear();
}

Texture* OpenGL2GraphicsDriver::GetBlankTexture()
{
    // A failed creation leaves this null, so the next call tries again; callers can get null.
    if (blanktexture == nullptr)
    {
        blanktexture = Ref<Texture>::Adopt(CreateTexture(1, 1, Texture::RGBA8, 0, 1));
        if (blanktexture != nullptr) blanktexture->WritePixel(0, 0, 255, 255, 255, 255);
    }
    return blanktexture;
}

void OpenGL2GraphicsDriver::ReleaseTextures()
{
    // Empty in this layer; an override in a derived driver is what does work here.
    ReleaseShaders();
    GraphicsDriver::ReleaseTextures();
}

int OpenGL2GraphicsDriver::GetMaxColorAttachments()
{
    return GetGLInteger(GL_MAX_COLOR_ATTACHMENTS);
}

int OpenGL2GraphicsDriver::GetMaxTextureUnits()
{
    // The limit is read once, so the first call needs a current GL context.
    if (maxtextureunits == -1) maxtextureunits = GetGLInteger(GL_MAX_TEXTURE_IMAGE_UNITS);
    return maxtextureunits;
}

void OpenGL2GraphicsDriver::SetScissor(int x, int y, int width, int height)
{
    // Shapes gathered so far were meant for the old scissor, so they are drawn before it changes.
    FlushDrawing();
    // Four zeros switch the scissor off instead of setting an empty rectangle.
    if (x == 0 && y == 0 && width == 0 && height == 0)
    {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    int targetheight = currentbuffer != nullptr ? currentbuffer->GetHeight() : 0;
    glEnable(GL_SCISSOR_TEST);
    // The GL counts y from the bottom, the caller from the top: in a target 600 high, y 10 and
    // height 100 give 600 - 10 - 100 = 490.
    glScissor(x, targetheight - y - height, width, height);
}

int OpenGL2GraphicsDriver::GetVendor()
{
    if (vendor != -1) return vendor;
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    std::string name = text != nullptr ? text : "";
    std::string lower = String::Lower(name);
    // The tests below run in order and a later match overrides an earlier one. A missing vendor
    // text matches none and is remembered as OtherVendor.
    vendor = OtherVendor;
    if (name.find("AMD") != std::string::npos) vendor = AMDVendor;
    // The longer phrase is needed: "ati" alone is also found inside "corporation".
    if (lower.find("ati technologies") != std::string::npos) vendor = AMDVendor;
    if (lower.find("nvidia") != std::string::npos) vendor = NVIDIAVendor;
    if (lower.find("intel") != std::string::npos) vendor = IntelVendor;
    return vendor;
}

std::string OpenGL2GraphicsDriver::GetDeviceName()
{
    const char* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return text != nullptr ? text : "";
}

Texture* OpenGL2GraphicsDriver::CreateTexture(int width, int height, int format, int flags, int faces)
{
    OpenGL2Texture* texture = new OpenGL2Texture;
    texture->driver = this;
    if (!texture->Initialize(width, height, format, flags, faces, 0))
    {
        // Gives up the only reference to the half-made texture, so the caller gets null and has
        // nothing to release.
        texture->Release();
        return nullptr;
    }
    return texture;
}

// Makes a texture without storage and counts it in texturecount; the overload with a size leaves
// that count alone.
Texture* OpenGL2GraphicsDriver::CreateTexture()
{
    OpenGL2Texture* texture = new OpenGL2Texture;
    texture->driver = this;
    texture->counted = this;
    ++texturecount;
    return texture;
}

// Null selects the background context, so that a GL context stays in use after a window context is
// given up.
void OpenGL2GraphicsDriver::SetContext(Context* context)
{
    if (context != nullptr)
        context->Enable();
    else if (backgroundcontext != nullptr)
        backgroundcontext->Enable();
}

// The Create functions below read this table at each call, so a kind registered late serves from
// the next call on.
OpenGLEntityKinds OpenGLEntityKinds::current;

Material* OpenGL2GraphicsDriver::CreateMaterial()
{
    return new OpenGL2Material(this);
}

Camera* OpenGL2GraphicsDriver::CreateCamera(Entity* parent)
{
    return OpenGLEntityKinds::current.camera != nullptr ? OpenGLEntityKinds::current.camera(parent) : nullptr;
}

Model* OpenGL2GraphicsDriver::CreateModel()
{
    return OpenGLEntityKinds::current.model != nullptr ? OpenGLEntityKinds::current.model() : nullptr;
}

DirectionalLight* OpenGL2GraphicsDriver::CreateDirectionalLight()
{
    return OpenGLEntityKinds::current.directionallight != nullptr ? OpenGLEntityKinds::current.directionallight()
                                                                  : nullptr;
}

PointLight* OpenGL2GraphicsDriver::CreatePointLight()
{
    return OpenGLEntityKinds::current.pointlight != nullptr ? OpenGLEntityKinds::current.pointlight() : nullptr;
}

SpotLight* OpenGL2GraphicsDriver::CreateSpotLight()
{
    return OpenGLEntityKinds::current.spotlight != nullptr ? OpenGLEntityKinds::current.spotlight() : nullptr;
}

Context* OpenGL2GraphicsDriver::GetDrawingContext()
{
    // A current buffer that is not a Context is a render target. Frame buffers are not shared
    // between GL contexts, so drawing into one has to happen in the background context.
    if (currentbuffer != nullptr && dynamic_cast<Context*>(currentbuffer) == nullptr) return backgroundcontext.Get();
    return currentcontext;
}

OcclusionQuery* OpenGL2GraphicsDriver::CreateOcclusionQuery()
{
    return occlusionqueriessupported ? new OpenGL2OcclusionQuery(this) : nullptr;
}

void OpenGL2GraphicsDriver::SetShader(Shader* shader)
{
    if (shader != nullptr)
    {
        shader->Enable();
        return;
    }
    // The GL's program and the record in Shader are cleared together: the 2-D drawing takes a null
    // current shader as its sign to use the built-in ones.
    glUseProgram(0);
    Shader::ClearCurrent();
}

bool OpenGL2GraphicsDriver::HasExtension(const std::string& name)
{
    return extensions.find(name) != extensions.end();
}

int OpenGL2GraphicsDriver::VersionNumber(const char* text)
{
    // Only the first word counts, and its dots are dropped: "4.5.0 Mesa" gives "450", and "3.3"
    // gives "33", padded to "330". An empty text becomes "000", thus 0.
    std::vector<std::string> words = String::Split(String::Trim(text), " ");
    std::string digits;
    for (const std::string& part : String::Split(words.empty() ? "" : words[0], ".")) digits += part;
    while (digits.size() < 3) digits += "0";
    return String::Int(digits.substr(0, 3));
}

int OpenGL2GraphicsDriver::GetVersion()
{
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (text == nullptr) Debug::Error("glGetString returned NULL.");
    return VersionNumber(text);
}

int OpenGL2GraphicsDriver::GetShadingLanguageVersion()
{
    const char* text = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    // The 0 lies below MinimumShadingLanguageVersion, so InitializeOpenGL refuses a GL that
    // reports no shading language.
    return text != nullptr ? VersionNumber(text) : 0;
}

void OpenGL2GraphicsDriver::MakeBackgroundContextCurrent()
{
    if (backgroundcontext != nullptr) backgroundcontext->Enable();
}

void OpenGL2GraphicsDriver::RestoreBackgroundContext()
{
    if (currentcontext != nullptr) UseBackgroundGLContext();
}

void OpenGL2GraphicsDriver::UseBackgroundGLContext()
{
    if (backgroundcontext != nullptr) backgroundcontext->MakeGLCurrent();
}

void OpenGL2GraphicsDriver::RetireGLContext(void* glcontext, int samples)
{
    // Added at the end, which lets ReuseGLContext find the last closed by walking backwards.
    if (glcontext != nullptr) retiredglcontexts.push_back({glcontext, samples});
}

void* OpenGL2GraphicsDriver::ReuseGLContext(Window* window, int samples)
{
    // Waiting shapes belong to the GL context in use now, so they are drawn before another is made
    // current.
    FlushDrawing();
    // The last closed first.
    for (auto retired = retiredglcontexts.rbegin(); retired != retiredglcontexts.rend(); ++retired)
    {
        // The sample count is part of the frame-buffer configuration, so only an equal one can fit
        // the window.
        if (retired->samples != samples) continue;
        auto* glcontext = static_cast<SDL_GLContext>(retired->glcontext);
        // GLX refuses a context for a window of another frame-buffer configuration.
        if (SDL_GL_MakeCurrent(SDLPlatform::ToSDL(window), glcontext) != 0) continue;
        // The base of a reverse iterator is one element further on, so the step by next makes it
        // point at this very entry. Erasing spoils the loop's iterators, which is harmless only
        // because the function returns from here. The caller now owns the GL context.
        retiredglcontexts.erase(std::next(retired).base());
        ReleaseBindings();
        ResetDrawingState();
        return glcontext;
    }
    return nullptr;
}

// Works in two stages: a helper context on a first window loads the GL and lets the version be
// checked, then the lasting background context is made on a second window. Each failure releases
// what was made up to then and returns false, with backgroundwindow and backgroundcontext still
// unset.
bool OpenGL2GraphicsDriver::InitializeOpenGL()
{
    Window* first = Window::Create("", 0, 0, FirstWindowWidth, FirstWindowHeight, Window::Hidden);
    if (first == nullptr) return false;
    void* helper = CreateHelperGLContext(first);
    if (helper == nullptr)
    {
        System::Print("Error: Failed to initialize OpenGL.");
        first->Release();
        return false;
    }
    CheckGLError();
    System::Print("OpenGL version " + String::FromInt(GetVersion()));
    System::Print("GLSL version " + String::FromInt(GetShadingLanguageVersion()));
    System::Print("Device: " + GetDeviceName());
    if (GetVersion() < MinimumVersion || GetShadingLanguageVersion() < MinimumShadingLanguageVersion)
    {
        System::Print("Warning: OpenGL 210 or GLSL 120 are not supported.");
        DeleteGLContext(helper);
        first->Release();
        return false;
    }
    CheckGLError();
    Window* second = Window::Create("", 0, 0, FirstWindowWidth, FirstWindowHeight, Window::Hidden);
    Context* background = second != nullptr ? CreateContext(second, 0) : nullptr;
    // The helper and its window go whether or not the second stage worked, so the failure paths
    // below have only the second window to release.
    DeleteGLContext(helper);
    first->Release();
    if (second == nullptr) return false;
    if (background == nullptr)
    {
        System::Print("Error: Failed to create background context.");
        second->Release();
        return false;
    }
    // The background window lives as long as the driver's context on it.
    backgroundwindow = Ref<Window>::Adopt(second);
    // The cast is unchecked: CreateContext must return an OpenGL2Context or a class derived from
    // it.
    backgroundcontext = Ref<OpenGL2Context>::Adopt(static_cast<OpenGL2Context*>(background));
    second->SetListener(background);
    return true;
}

// InitializeOpenGL does not call this. Until it has run, the surfaces are null and the 2-D drawing
// functions return without drawing.
void OpenGL2GraphicsDriver::CreateHelperSurfaces()
{
    // Each vertex's x is the corner it stands for.
    quadsurface = Ref<Surface>::Adopt(CreateSurface());
    for (int corner = 0; corner < 4; ++corner) quadsurface->AddVertex(static_cast<float>(corner), 0, 0);
    // The two triangles share the diagonal from corner 0 to corner 2, so corners must be given in
    // order around the quad.
    quadsurface->AddTriangle(0, 1, 2);
    quadsurface->AddTriangle(0, 2, 3);
    linesurface = Ref<Surface>::Adopt(CreateSurface());
    linesurface->AddVertex(0, 0, 0);
    linesurface->AddVertex(1, 0, 0);
    linesurface->AddIndice(0);
    linesurface->AddIndice(1);
    linesurface->primitivetype = Surface::Lines;
    pointsurface = Ref<Surface>::Adopt(CreateSurface());
    pointsurface->AddVertex(0, 0, 0);
    pointsurface->primitivetype = Surface::Points;
    drawingbatch = std::make_unique<DrawingBatch>(this);
}
