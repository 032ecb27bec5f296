// A context on a host program's own GL surface, driven through its callbacks.
#include <SDL.h>

#include "graphics/GraphicsTestSupport.h"
#include "graphics/opengl/CustomContext.h"
#include "graphics/opengl/OpenGL.h"

namespace {
// The host: its own hidden SDL window and GL context, and a record of the calls.
struct Host
{
    // The test creates both handles and destroys both itself, so the context under test only
    // borrows them through HostMakeCurrent.
    SDL_Window* window = nullptr;
    SDL_GLContext glcontext = nullptr;
    int makecurrentcalls = 0;
    std::vector<int> clearmasks;
    std::vector<bool> syncs;
};

int HostWidth(void*) { return 40; }
int HostHeight(void*) { return 30; }
void HostMakeCurrent(void* data)
{
    // The void pointer is the first argument given to CustomContext::Create, handed back
    // unchanged, so the cast is valid only while a Host is passed there.
    Host* host = static_cast<Host*>(data);
    ++host->makecurrentcalls;
    SDL_GL_MakeCurrent(host->window, host->glcontext);
}
void HostSync(void* data, bool sync) { static_cast<Host*>(data)->syncs.push_back(sync); }
void HostClear(void* data, int mask) { static_cast<Host*>(data)->clearmasks.push_back(mask); }
}

TEST(CustomContextTest, TheHostsCallbacksDoTheWindowWork)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    Host host;
    // SDL reads these attributes when a window or context is created, so they must be set before
    // both calls below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    host.window = SDL_CreateWindow("host", 0, 0, 40, 30, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(nullptr, host.window);
    host.glcontext = SDL_GL_CreateContext(host.window);
    ASSERT_NE(nullptr, host.glcontext);

    CustomContext* context =
        CustomContext::Create(&host, HostWidth, HostHeight, HostMakeCurrent, HostSync, HostClear);
    ASSERT_NE(nullptr, context);
    // Create has already called HostMakeCurrent once, which is why the glGetIntegerv call below
    // can query the host's context.
    EXPECT_EQ(1, host.makecurrentcalls);
    EXPECT_EQ(context, Context::GetCurrent());
    EXPECT_EQ(context, Buffer::GetCurrent());
    EXPECT_EQ(nullptr, context->GetWindow());
    EXPECT_EQ(40, context->GetWidth());
    EXPECT_EQ(30, context->GetHeight());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(40, viewport[2]);
    EXPECT_EQ(30, viewport[3]);
    EXPECT_EQ("{window=0x00000000}", context->Debug());

    context->Clear(Buffer::Color);
    context->Clear();
    context->Sync(true);
    context->Sync(false);
    // Clear without an argument reaches the host as depth and colour together, and both masks
    // arrive in call order.
    EXPECT_EQ((std::vector<int>{Buffer::Color, Buffer::Depth | Buffer::Color}), host.clearmasks);
    EXPECT_EQ((std::vector<bool>{true, false}), host.syncs);
    EXPECT_FALSE(context->Screenshot("shot.tga"));

    context->Release();
    EXPECT_NE(static_cast<Context*>(context), Context::GetCurrent());
    // The driver lets go of its context before the GL context is deleted, and the window goes last
    // because the GL context was created on it.
    driver->SetContext(nullptr);
    SDL_GL_DeleteContext(host.glcontext);
    SDL_DestroyWindow(host.window);
}
