// Clear and present of a 1024 x 768 window: through the engine's context
// against a bare SDL2 + OpenGL program doing the same in the same run. The
// ratio of the two frame rates is the engine's per-frame overhead. Run under
// a display (xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_graphics).
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include "core/System.h"
#include "graphics/Buffer.h"
#include "graphics/Context.h"
#include "graphics/GraphicsDriver.h"
#include "platform/Window.h"

namespace {
// Two benchmarks, each with a window and GL context of its own, run the same frame loop: change
// the clear colour, clear colour and depth, present, then handle input. Set-up and teardown stay
// outside the timed loops. Both take at least two seconds and are measured in wall-clock time, so
// time spent blocked in a swap counts too.
const int FrameWidth = 1024;
const int FrameHeight = 768;

void EngineClearAndPresent(benchmark::State& state)
{
    System::SetPrintEnabled(false);
    GraphicsDriver::GetCurrent();
    Window* window = Window::Create("engine", 0, 0, FrameWidth, FrameHeight, Window::Titlebar);
    // A failed window leaves the context null as well, so the one test below covers both failures.
    Context* context = window != nullptr ? Context::Create(window) : nullptr;
    System::SetPrintEnabled(true);
    if (context == nullptr)
    {
        state.SkipWithError("no window context");
        return;
    }
    int frame = 0;
    for (auto _ : state)
    {
        // The low bit of the counter makes red 0, 1, 0, 1, so consecutive frames differ.
        context->SetColor(static_cast<float>(frame++ & 1), 0.25f, 0.5f, 1.0f);
        context->Clear(Buffer::Color | Buffer::Depth);
        context->Sync(false);
        benchmark::DoNotOptimize(window->KeyHit(27));
    }
    state.SetItemsProcessed(state.iterations());
    context->Release();
    window->Release();
}
BENCHMARK(EngineClearAndPresent)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BareClearAndPresent(benchmark::State& state)
{
    // SDL reads these attributes when the window and context are created, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, FrameWidth, FrameHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext glcontext = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (glcontext == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    // Applies to the context just made current; an interval of 0 keeps the swap from waiting for
    // the display's refresh, which would otherwise set the frame time.
    SDL_GL_SetSwapInterval(0);
    glViewport(0, 0, FrameWidth, FrameHeight);
    int frame = 0;
    for (auto _ : state)
    {
        glClearColor(static_cast<float>(frame++ & 1), 0.25f, 0.5f, 1.0f);
        // glClear leaves depth untouched while the depth mask is off.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        SDL_PumpEvents();
    }
    state.SetItemsProcessed(state.iterations());
    SDL_GL_DeleteContext(glcontext);
    SDL_DestroyWindow(window);
}
BENCHMARK(BareClearAndPresent)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
}
