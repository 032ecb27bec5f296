#pragma once
#include "graphics/Context.h"

class OpenGL2GraphicsDriver;

// A window context backed by its own GL context, which draws into the
// window's back buffer and shares textures, buffer objects and shaders with
// the driver's hidden background context.
// Named after the OpenGL2GraphicsDriver layer it belongs to, not after OpenGL 2.
class OpenGL2Context : public Context
{
public:
    // Takes over glcontext, made for the sample count.
    OpenGL2Context(Window* window, void* glcontext, int samples);
    ~OpenGL2Context() override;

    void SetMask(bool red, bool green, bool blue, bool alpha) override;
    // Color: RGBA bytes, top row first. Depth: one float per pixel, top row
    // first. width x height x 4 bytes either way.
    void GetPixels(char* data, int component) override;
    void Clear(int components = Depth | Color) override;
    // Makes the GL context current and the context the driver's current context and target.
    void Enable() override;
    // The window's client size; 0 once the window is gone.
    int GetWidth() override;
    int GetHeight() override;
    // The back buffer has no textures.
    Texture* GetColorTexture(int index = 0) override;
    // Refused: a back buffer is no source.
    void Blit(Buffer* destination, int components) override;
    bool Screenshot(const std::string& path = "") override;
    // Finishes the frame and leaves it waiting to be shown: the window shows
    // it at the next use of the GL on this thread (FlushDrawing), which the
    // next frame's drawing and the next Sync make, or before Time::Delay
    // sleeps, whichever comes first. The rasteriser finishes the frame in the
    // meantime, while the scripts update the next one; the vertical blank
    // that sync waits for is waited for then.
    void Sync(bool sync = true) override;
    void SetMultisample(bool enable) override;
    void DetachWindow() override;

    void* GetGLContext() const { return glcontext; }
    // Whether this context's GL context is the one in use on this thread.
    bool IsGLCurrent() const;
    // Makes the GL context current without touching the driver's records.
    void MakeGLCurrent();
    // Shows the frame a Sync on this thread left waiting, if any.
    static void ShowWaitingFrame();

protected:
    OpenGL2GraphicsDriver* GetGLDriver() const;
    // Gives a window's GL context back to the driver for the next window (the
    // background context's is deleted); the background context takes over where
    // it was current.
    void DeleteGLContext();

private:
    void* glcontext = nullptr;  // SDL_GLContext
    int samples = 0;            // of the back buffer the GL context was made for
    int swapinterval = -1;      // the interval last set; -1 before the first Sync
};
