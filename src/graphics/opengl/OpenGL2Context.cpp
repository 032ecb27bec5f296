#include "graphics/opengl/OpenGL2Context.h"

#include <SDL.h>

#include <climits>
#include <utility>

#include "core/Bank.h"
#include "core/Debug.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2GraphicsDriver.h"
#include "platform/SDLPlatform.h"
#include "steam/Steamworks.h"

namespace {
const int TgaHeaderSize = 18;
const int TgaTrueColor = 2;
const int TgaBitsPerPixel = 24;
const int RgbaBytes = 4;
const int RgbBytes = 3;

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
}

OpenGL2Context::OpenGL2Context(Window* window, void* glcontext) : Context(window), glcontext(glcontext)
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
    if (glcontext != nullptr && window != nullptr) SDL_GL_MakeCurrent(SDLPlatform::ToSDL(window), glcontext);
}

void OpenGL2Context::DeleteGLContext()
{
    if (glcontext == nullptr) return;
    if (IsGLCurrent())
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        OpenGL2GraphicsDriver* gldriver = GetGLDriver();
        if (gldriver != nullptr && gldriver->GetBackgroundContext() != this) gldriver->MakeBackgroundContextCurrent();
    }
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
    glColorMask(red, green, blue, alpha);
}

void OpenGL2Context::Enable()
{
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
    GLbitfield mask = GetClearMask(components);
    if (mask == 0 || glcontext == nullptr) return;
    Buffer* previous = driver->currentbuffer;
    if (previous != this) Enable();
    ClearBoundTarget(mask, driver->drawcolor);
    if (previous != this && previous != nullptr) previous->Enable();
}

void OpenGL2Context::GetPixels(char* data, int component)
{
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

std::string OpenGL2Context::NextScreenshotPath()
{
    std::string appdata = FileSystem::GetAppDataPath();
    if (appdata.empty()) return "";
    std::string folder = appdata + "/" + System::GetApplicationName() + "/Screenshots";
    std::string path;
    for (int n = 1;; ++n)
    {
        path = folder + "/screenshot" + String::FromInt(n) + ".tga";
        if (FileSystem::GetFileType(path) == 0) break;
    }
    if (FileSystem::GetFileType(folder) != FileSystem::Dir) FileSystem::CreateDir(folder, true);
    return path;
}

bool OpenGL2Context::Screenshot(const std::string& path)
{
    std::string file = path.empty() ? NextScreenshotPath() : path;
    if (glcontext == nullptr || file.empty())
    {
        System::Print("Failed to write screenshot \"" + file + "\".");
        return false;
    }
    int width = GetWidth();
    int height = GetHeight();
    if (driver->currentbuffer != this) Enable();
    SetPixelTransfer(width);
    System::Print("Writing screenshot \"" + file + "\"...");
    Stream* stream = FileSystem::WriteFile(file);
    if (stream == nullptr)
    {
        System::Print("Failed to write screenshot \"" + file + "\".");
        return false;
    }
    long long pixelbytes = static_cast<long long>(width) * height * RgbBytes;
    // A block that cannot be had is reported, not fatal.
    Bank* bank = new Bank;
    if (pixelbytes + TgaHeaderSize > INT_MAX || !bank->TryResize(static_cast<int>(pixelbytes) + TgaHeaderSize))
    {
        System::Print("Failed to allocate screenshot memory.");
        bank->Release();
        stream->Release();
        return false;
    }
    bank->Clear();
    bank->PokeByte(2, TgaTrueColor);
    bank->PokeShort(12, width);
    bank->PokeShort(14, height);
    bank->PokeByte(16, TgaBitsPerPixel);
    char* pixels = bank->GetBuffer() + TgaHeaderSize;
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    CheckGLError();
    // TGA keeps blue, green, red; the rows already run bottom up.
    for (long long i = 0; i < pixelbytes; i += RgbBytes) std::swap(pixels[i], pixels[i + 2]);
    stream->Write(bank->GetBuffer(), bank->GetSize());
    bool written = stream->Flush();
    stream->Release();
    bank->Release();
    if (!written)
    {
        System::Print("Failed to write screenshot \"" + file + "\".");
        return false;
    }
    Steamworks::AddScreenshot(file, width, height);
    System::Print("Saved screenshot \"" + file + "\".");
    return true;
}

void OpenGL2Context::Sync(bool sync)
{
    // The moment of the frame when the game controllers are read.
    Steamworks::UpdateControllers();
    if (glcontext == nullptr || window == nullptr) return;
    // SDL swaps and sets the interval only for the context in use: borrow it for the swap.
    SDL_Window* previouswindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previouscontext = SDL_GL_GetCurrentContext();
    MakeGLCurrent();
    int interval = sync ? 1 : 0;
    if (interval != swapinterval)
    {
        SDL_GL_SetSwapInterval(interval);
        swapinterval = interval;
    }
    SDL_GL_SwapWindow(SDLPlatform::ToSDL(window));
    if (previouscontext != nullptr && previouscontext != glcontext) SDL_GL_MakeCurrent(previouswindow, previouscontext);
}

void OpenGL2Context::SetMultisample(bool enable)
{
    Enable();
    if (enable)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
}
