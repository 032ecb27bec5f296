#include "graphics/opengl/OpenGL2Context.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/Bank.h"
#include "core/Debug.h"
#include "graphics/opengl/GLContextKeeper.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2GraphicsDriver.h"
#include "platform/SDLPlatform.h"

namespace {
const int RgbaBytes = 4;

// The context whose finished frame waits to be shown, and the thread that
// finished it. Only that thread sets them, but Time::Delay may ask from any.
std::atomic<OpenGL2Context*> waitingframe{nullptr};
std::atomic<std::thread::id> waitingthread{};

// Copies rows bottom-up into data, top row first.
void CopyRowsFlipped(const char* source, char* data, int width, int height, int pixelbytes)
{
    size_t rowbytes = static_cast<size_t>(width) * pixelbytes;
    for (int row = 0; row < height; ++row)
    {
        const char* from = source + static_cast<size_t>(row) * rowbytes;
        std::copy(from, from + rowbytes, data + static_cast<size_t>(height - 1 - row) * rowbytes);
    }
}

// The bound back buffer as the screenshot file wants it: RGB, bottom row first.
void ReadBackBuffer(char* pixels, int width, int height)
{
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    CheckGLError();
}
}

OpenGL2Context::OpenGL2Context(Window* window, void* glcontext, int samples)
    : Context(window), glcontext(glcontext), samples(samples)
{
}

OpenGL2Context::~OpenGL2Context()
{
    DeleteGLContext();
}

OpenGL2GraphicsDriver* OpenGL2Context::GetGLDriver() const
{
    return dynamic_cast<OpenGL2GraphicsDriver*>(driver);
}

bool OpenGL2Context::IsGLCurrent() const
{
    return glcontext != nullptr && SDL_GL_GetCurrentContext() == glcontext;
}

void OpenGL2Context::MakeGLCurrent()
{
    FlushDrawing();
    if (glcontext != nullptr && window != nullptr) SDL_GL_MakeCurrent(SDLPlatform::ToSDL(window), glcontext);
}

void OpenGL2Context::DeleteGLContext()
{
    // A frame left waiting goes with its GL context: nobody will see it.
    if (waitingframe == this) waitingframe = nullptr;
    FlushDrawing();
    if (glcontext == nullptr) return;
    OpenGL2GraphicsDriver* gldriver = GetGLDriver();
    OpenGL2Context* background = gldriver != nullptr ? gldriver->GetBackgroundContext() : nullptr;
    // A window's GL context goes back to the driver for the next window.
    bool retiring = background != nullptr && background != this;
    if (IsGLCurrent())
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        if (retiring) gldriver->MakeBackgroundContextCurrent();
    }
    if (retiring)
        gldriver->RetireGLContext(glcontext, samples);
    else
        ::DeleteGLContext(glcontext);
    glcontext = nullptr;
}

void OpenGL2Context::DetachWindow()
{
    DeleteGLContext();
    Context::DetachWindow();
}

void OpenGL2Context::SetMask(bool red, bool green, bool blue, bool alpha)
{
    FlushDrawing();
    glColorMask(red, green, blue, alpha);
}

void OpenGL2Context::Enable()
{
    FlushDrawing();
    CheckGLError();
    if (glcontext == nullptr) return;
    int width = GetWidth();
    int height = GetHeight();
    MakeGLCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGLError();
    glReadBuffer(GL_BACK);
    glViewport(0, 0, width, height);
    driver->currentcontext = this;
    driver->currentbuffer = this;
    CheckGLError();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glFrontFace(GL_CW);
    CheckGLError();
    // y = 0 is the top edge of the window.
    driver->projectionmatrix.SetOrtho(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1);
}

int OpenGL2Context::GetWidth()
{
    return window != nullptr ? window->GetClientWidth() : 0;
}

int OpenGL2Context::GetHeight()
{
    return window != nullptr ? window->GetClientHeight() : 0;
}

Texture* OpenGL2Context::GetColorTexture(int)
{
    return nullptr;
}

void OpenGL2Context::Blit(Buffer*, int)
{
    Debug::Error("Backbuffer can not be blit to other buffers.");
}

void OpenGL2Context::Clear(int components)
{
    FlushDrawing();
    GLbitfield mask = GetClearMask(components);
    if (mask == 0 || glcontext == nullptr) return;
    Buffer* previous = driver->currentbuffer;
    if (previous != this) Enable();
    ClearBoundTarget(mask, driver->drawcolor);
    if (previous != this && previous != nullptr) previous->Enable();
}

void OpenGL2Context::GetPixels(char* data, int component)
{
    FlushDrawing();
    if (data == nullptr || glcontext == nullptr || (component != Color && component != Depth)) return;
    int width = GetWidth();
    int height = GetHeight();
    Buffer* previous = driver->currentbuffer;
    if (previous != this) Enable();
    SetPixelTransfer(width);
    Bank* bank = Bank::Create(width * height * RgbaBytes);
    if (component == Color)
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bank->GetBuffer());
    else
        glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, bank->GetBuffer());
    CheckGLError();
    CopyRowsFlipped(bank->GetBuffer(), data, width, height, RgbaBytes);
    bank->Release();
    if (previous != this && previous != nullptr) previous->Enable();
}

bool OpenGL2Context::Screenshot(const std::string& path)
{
    FlushDrawing();
    std::string file = ScreenshotPath(path);
    if (glcontext == nullptr || file.empty()) return ScreenshotFailed(file);
    int width = GetWidth();
    int height = GetHeight();
    if (driver->currentbuffer != this) Enable();
    SetPixelTransfer(width);
    return WriteScreenshot(file, width, height, ReadBackBuffer);
}

void OpenGL2Context::Sync(bool sync)
{
    FlushDrawing();
    Context::Sync(sync);
    if (glcontext == nullptr || window == nullptr) return;
    // SDL sets the interval only for the context in use: borrow it.
    GLContextKeeper keeper;
    MakeGLCurrent();
    int interval = sync ? 1 : 0;
    if (interval != swapinterval)
    {
        SDL_GL_SetSwapInterval(interval);
        swapinterval = interval;
    }
    // The swap waits for the rasteriser to finish the frame. Started now, the
    // frame is finished while the scripts update the next one, and the swap
    // comes at the next use of the GL (FlushDrawing) or before a sleep.
    glFlush();
    waitingthread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    waitingframe.store(this, std::memory_order_relaxed);
}

void OpenGL2Context::ShowWaitingFrame()
{
    OpenGL2Context* context = waitingframe.load(std::memory_order_relaxed);
    if (context == nullptr || std::this_thread::get_id() != waitingthread.load(std::memory_order_relaxed)) return;
    waitingframe.store(nullptr, std::memory_order_relaxed);
    if (context->glcontext == nullptr || context->window == nullptr) return;
    // SDL swaps only for the context in use: borrow it for the swap.
    GLContextKeeper keeper;
    context->MakeGLCurrent();
    SDL_GL_SwapWindow(SDLPlatform::ToSDL(context->window));
}

void OpenGL2Context::SetMultisample(bool enable)
{
    Enable();
    if (enable)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
}
