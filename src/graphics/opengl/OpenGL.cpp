/*
 * Holds the GL helpers shared by the engine's contexts and draws: making and deleting contexts,
 * reporting errors, and setting pixel transfer, blending and clearing. CreateGLContext,
 * DeleteGLContext, ReleaseBindings and ClearBoundTarget flush the gathered 2-D shapes first, as
 * those must be drawn while the context and state they were gathered under still hold. The state
 * setters act on the current context, so the caller has to make the right one current beforehand.
 */
#include "graphics/opengl/OpenGL.h"

#include <SDL.h>

#include "core/Debug.h"
#include "core/String.h"
#include "graphics/Buffer.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL2Context.h"
#include "math/Vec4.h"
#include "platform/SDLPlatform.h"


// Reading the error also clears it, so what is reported may stem from any GL call since the last
// read, not just the latest one.
void CheckGLError()
{
    GLenum code = glGetError();
    if (code != GL_NO_ERROR) Debug::Error("OpenGL error " + GetGLErrorString(code));
}

std::string GetGLErrorString(GLenum code)
{
    switch (code)
    {
    case GL_NO_ERROR: return "";
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION_EXT";
    default: return "Unknown OpenGL Error: " + String::FromUInt(code);
    }
}

GLint GetGLInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The row length is in pixels, and 0 means rows as wide as the transferred image. Alignment 1
// removes padding: a row of three RGB byte pixels takes 9 bytes, where alignment 4 would make it
// 12.
void SetPixelTransfer(int rowlength)
{
    glPixelStorei(GL_PACK_ROW_LENGTH, rowlength);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowlength);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void* CreateHelperGLContext(Window* window)
{
    SDLPlatform::SetGLFramebufferAttributes(0);
    SDL_GLContext glcontext = SDL_GL_CreateContext(SDLPlatform::ToSDL(window));
    if (glcontext == nullptr) return nullptr;
    // Must be set before glewInit, which needs the context just created to be current.
    glewExperimental = GL_TRUE;
    GLenum result = glewInit();
    // Debian's GLEW looks for GLX; under EGL it says so, yet every entry point is loaded.
    bool loaded = result == GLEW_OK || (result == GLEW_ERROR_NO_GLX_DISPLAY && glGetString(GL_VERSION) != nullptr);
    // The loader's own probing may leave an error behind; it is not the engine's.
    while (loaded && glGetError() != GL_NO_ERROR)
    {
    }
    if (!loaded)
    {
        SDL_GL_DeleteContext(glcontext);
        return nullptr;
    }
    CheckGLError();
    return glcontext;
}

// On success the new context is left current. On failure the result is null and the context that
// was current before, if there was one, is put back.
void* CreateGLContext(Window* window, OpenGL2Context* share, int major, int minor, int samples)
{
    FlushDrawing();
    SDL_Window* previouswindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previouscontext = SDL_GL_GetCurrentContext();

    // SDL keeps these attributes for later context creations too, hence the reset to 0 samples
    // once this context is made.
    SDLPlatform::SetGLFramebufferAttributes(samples);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    if (major >= 3)
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    }
    // SDL shares with the context current at creation.
    bool sharing = share != nullptr && share->GetGLContext() != nullptr;
    if (sharing) SDL_GL_MakeCurrent(SDLPlatform::ToSDL(share->GetWindow()), share->GetGLContext());
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, sharing ? 1 : 0);

    SDL_GLContext glcontext = SDL_GL_CreateContext(SDLPlatform::ToSDL(window));
    SDLPlatform::SetGLFramebufferAttributes(0);
    if (glcontext == nullptr && previouscontext != nullptr) SDL_GL_MakeCurrent(previouswindow, previouscontext);
    return glcontext;
}

void DeleteGLContext(void* glcontext)
{
    FlushDrawing();
    if (glcontext != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glcontext));
}

void ReleaseBindings()
{
    FlushDrawing();
    // The program stays: taken out of use here, a program deleted meanwhile would be freed from this
    // context while another still draws with it, which the software renderer does not survive.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (int unit = 0; unit < Texture::MaxUnits; ++unit)
    {
        // Texture bindings belong to the active unit, so the targets are unbound unit by unit, and
        // unit 0 is left active afterwards.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        for (GLenum target : {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_2D_MULTISAMPLE}) glBindTexture(target, 0);
    }
    glActiveTexture(GL_TEXTURE0);
}

void ResetDrawingState()
{
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDisable(GL_CLIP_DISTANCE0);
    glEnable(GL_MULTISAMPLE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0, 0);
    glDisable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPointSize(1);
    glClearColor(0, 0, 0, 0);
    // Sets the alignments to 1 as well, so the two calls that return them to GL's initial 4 must
    // follow it.
    SetPixelTransfer(0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Modes not listed return early and leave blending as it was. Mod2X adds source times destination
// twice: a source of 0.5 keeps the destination, and 1 doubles it.
void ApplyBlendMode(int mode)
{
    switch (mode)
    {
    case GraphicsDriver::Alpha: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    case GraphicsDriver::Shade: glBlendFunc(GL_ZERO, GL_SRC_COLOR); break;
    case GraphicsDriver::Light: glBlendFunc(GL_ONE, GL_ONE); break;
    case GraphicsDriver::Mod2X: glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR); break;
    default: return;
    }
    glEnable(GL_BLEND);
}

GLbitfield GetClearMask(int components)
{
    GLbitfield mask = 0;
    if ((components & Buffer::Color) != 0) mask |= GL_COLOR_BUFFER_BIT;
    if ((components & Buffer::Depth) != 0) mask |= GL_DEPTH_BUFFER_BIT;
    return mask;
}

void ClearBoundTarget(GLbitfield mask, const Vec4& color)
{
    FlushDrawing();
    glClearColor(color.x, color.y, color.z, color.w);
    // Depth writes are off between draws; a depth clear needs them.
    GLboolean depthwrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthwrites);
    if ((mask & GL_DEPTH_BUFFER_BIT) != 0) glDepthMask(GL_TRUE);
    glClear(mask);
    // Puts back the depth write mask found on entry, whereas the clear colour stays changed.
    glDepthMask(depthwrites);
    CheckGLError();
}
