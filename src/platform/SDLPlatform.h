#pragma once
// The SDL side of the platform layer. Only the implementations that wrap SDL
// (the window layer and the OpenGL driver) include this header.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/Window.h"

namespace SDLPlatform
{
// Starts SDL's video subsystem on first use; false when there is no display.
bool StartVideo();

// The frame buffer every window and its GL contexts ask for: 8-bit RGBA, a
// 24-bit depth buffer, double buffered; samples 0 or 1 mean no multisampling.
// Set at start so that windows made before the graphics driver match its
// contexts (an EGL surface keeps the configuration it was made with).
void SetGLFramebufferAttributes(int samples);

inline SDL_Window* ToSDL(const Window* window)
{
    return window != nullptr ? static_cast<SDL_Window*>(window->GetHandle()) : nullptr;
}

// Windows whose events are kept for them; events of other windows are dropped.
void RegisterWindow(uint32_t windowid);
void UnregisterWindow(uint32_t windowid);

// Collects every event SDL has waiting, keeps each registered window's own for
// it, and hands over (and forgets) those of the given window, oldest first.
std::vector<SDL_Event> TakeEvents(uint32_t windowid);
}

// The window procedure: what an SDL event does to the window it belongs to.
class WindowProcedure
{
public:
    static void Dispatch(Window& window, const SDL_Event& event);

private:
    static void DispatchWindowEvent(Window& window, const SDL_WindowEvent& event);
};
