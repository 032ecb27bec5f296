// Window contexts: creation, clearing, read-back, presentation and their life with the window.
#include "core/Time.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2Context.h"
#include "platform/SDLPlatform.h"
#include "support/ShownPixels.h"

namespace {
// The tests share one driver, fetched afresh for each of them; its scissor belongs to the driver
// and not to a window, so it has to be put back by hand.
class ContextTest : public ::testing::Test
{
protected:
    void SetUp() override { driver = GraphicsDriver::GetCurrent(); }
    // The rectangle of zeros is the reset value. TearDown runs even when a failed ASSERT has left
    // the test body early, so a narrowed scissor can't cut down the clears of the next test.
    void TearDown() override { driver->SetScissor(0, 0, 0, 0); }

    GraphicsDriver* driver = nullptr;
};

// The driver still draws into a new window context.
void ExpectANewContextDraws()
{
    // A failed ASSERT returns from this helper only, not from the test that called it. Both
    // callers therefore call it last, once their own context is gone.
    WindowContext target(8, 8);
    ASSERT_NE(nullptr, target.context);
    target.context->SetColor(1, 1, 1, 1);
    target.context->Clear(Buffer::Color);
    EXPECT_TRUE(AllPixels(ReadColor(target.context), {255, 255, 255, 255}));
}
}

TEST_F(ContextTest, ClearFillsTheBackBufferWithTheDrawColour)
{
    WindowContext target(64, 48);
    ASSERT_NE(nullptr, target.context);
    // Creating a context makes it current twice over, as the context and as the buffer drawn to,
    // and registers it as its window's listener.
    EXPECT_EQ(target.context, Context::GetCurrent());
    EXPECT_EQ(target.context, Buffer::GetCurrent());
    EXPECT_EQ(target.context, target.window->GetListener());
    EXPECT_EQ(target.window, target.context->GetWindow());
    EXPECT_EQ(64, target.context->GetWidth());
    EXPECT_EQ(48, target.context->GetHeight());
    EXPECT_TRUE(target.context->IsBackBuffer());
    EXPECT_EQ(int(Object::ContextClass), target.context->GetClass());
    EXPECT_EQ(nullptr, target.context->GetColorTexture(0));

    target.context->SetColor(1.0f, 0.5f, 0.0f, 1.0f);
    target.context->Clear(Buffer::Color);
    // 0.5 * 255 is 127.5, expected as 128 in the pixels, while GetColor() must still return the
    // unrounded floats.
    EXPECT_TRUE(AllPixels(ReadColor(target.context), {255, 128, 0, 255}));
    EXPECT_EQ(Vec4(1.0f, 0.5f, 0.0f, 1.0f), target.context->GetColor());

    // Clear(0) clears nothing.
    target.context->SetColor(0, 0, 1, 1);
    // The draw colour is blue by now, so a mask of 0 that still cleared colour would turn the
    // orange pixels blue.
    target.context->Clear(0);
    EXPECT_TRUE(AllPixels(ReadColor(target.context), {255, 128, 0, 255}));
    target.context->Sync(false);
}

TEST_F(ContextTest, ReadBackStartsWithTheTopRow)
{
    WindowContext target(32, 24);
    ASSERT_NE(nullptr, target.context);
    target.context->SetColor(0, 0, 0, 1);
    target.context->Clear(Buffer::Color);
    // The top four rows only: the scissor's y counts from the top.
    driver->SetScissor(0, 0, 32, 4);
    target.context->SetColor(0, 1, 0, 1);
    target.context->Clear(Buffer::Color);
    driver->SetScissor(0, 0, 0, 0);
    std::vector<unsigned char> pixels = ReadColor(target.context);
    EXPECT_TRUE(NearColor({0, 255, 0, 255}, PixelAt(pixels, 32, 5, 0)));
    EXPECT_TRUE(NearColor({0, 255, 0, 255}, PixelAt(pixels, 32, 31, 3)));
    EXPECT_TRUE(NearColor({0, 0, 0, 255}, PixelAt(pixels, 32, 5, 4)));
    EXPECT_TRUE(NearColor({0, 0, 0, 255}, PixelAt(pixels, 32, 0, 23)));
}

TEST_F(ContextTest, DepthClearsToOneAndReadsAsFloats)
{
    WindowContext target(16, 16);
    ASSERT_NE(nullptr, target.context);
    target.context->Clear(Buffer::Depth | Buffer::Color);
    std::vector<float> depths = ReadDepth(target.context);
    // 1 is OpenGL's default clear value for depth, the far end of its range. ASSERT stops at the
    // first wrong pixel, where EXPECT could report up to 256.
    for (float depth : depths) ASSERT_FLOAT_EQ(1.0f, depth);
}

TEST_F(ContextTest, ClearingAnotherTargetLeavesTheCurrentOneCurrent)
{
    WindowContext first(16, 16);
    WindowContext second(16, 16);
    ASSERT_NE(nullptr, first.context);
    ASSERT_NE(nullptr, second.context);
    EXPECT_EQ(second.context, Buffer::GetCurrent());
    first.context->SetColor(0, 0, 1, 1);
    // The clear has to reach the first window although the second, created later, is current, and
    // must then leave the second current both as buffer and as context.
    first.context->Clear(Buffer::Color);
    EXPECT_EQ(second.context, Buffer::GetCurrent());
    EXPECT_EQ(second.context, Context::GetCurrent());
    EXPECT_TRUE(AllPixels(ReadColor(first.context), {0, 0, 255, 255}));

    Context::SetCurrent(first.context);
    EXPECT_EQ(first.context, Context::GetCurrent());
    // The static setter and the driver's own setter change the same state: GetCurrent() sees
    // either.
    driver->SetContext(second.context);
    EXPECT_EQ(second.context, Context::GetCurrent());
}

TEST_F(ContextTest, OneContextPerWindow)
{
    WindowContext target(16, 16);
    ASSERT_NE(nullptr, target.context);
    EXPECT_ENGINE_ERROR(Context::Create(target.window), "Window already has a context.");
    EXPECT_ENGINE_ERROR(Context::Create(nullptr), "Assert failed.");
    // The release must also clear the window's listener; after that the same window accepts a new
    // context, which the check above refused. The helper's pointer is cleared so that it doesn't
    // keep the released object.
    target.context->Release();
    target.context = nullptr;
    EXPECT_EQ(nullptr, target.window->GetListener());
    target.context = Context::Create(target.window);
    ASSERT_NE(nullptr, target.context);
    EXPECT_EQ("{window=" + Object::GetAddress(target.window) + "}", target.context->Debug());
}

TEST_F(ContextTest, ContextsRefuseTextureAttachmentsAndBlits)
{
    WindowContext target(16, 16);
    ASSERT_NE(nullptr, target.context);
    EXPECT_ENGINE_ERROR(target.context->SetColorTexture(nullptr, 0), "Can't call SetColor() for a graphics context");
    EXPECT_ENGINE_ERROR(target.context->SetDepthTexture(nullptr), "Can't call SetDepth() for a graphics context");
    Buffer* buffer = Buffer::Create(16, 16);
    ASSERT_NE(nullptr, buffer);
    EXPECT_ENGINE_ERROR(target.context->Blit(buffer, Buffer::Color), "Backbuffer can not be blit to other buffers.");
    buffer->Release();
}

TEST_F(ContextTest, SampleCountsAreClampedToWhatTheProbeFound)
{
    struct SampleCase
    {
        int requested;
        int least;  // the adapter may round a count up to one it has
        int most;
    };
    int largest = driver->GetMaxContextSamples();
    // A request for 3 ends with no multisampling, 2 and 4 get at least what they ask for, and 64
    // comes down to the largest count. The row for 4 can pass only where the driver reports 4
    // samples or more.
    const SampleCase cases[] = {{0, 0, 0}, {3, 0, 0}, {2, 2, largest}, {4, 4, largest}, {64, largest, largest}};
    for (const SampleCase& samplecase : cases)
    {
        WindowContext target(16, 16, samplecase.requested);
        ASSERT_NE(nullptr, target.context) << samplecase.requested;
        // GL_SAMPLES describes the framebuffer bound at the moment, so the context must be enabled
        // before the query.
        target.context->Enable();
        EXPECT_GE(GetGLInteger(GL_SAMPLES), samplecase.least) << samplecase.requested;
        EXPECT_LE(GetGLInteger(GL_SAMPLES), samplecase.most) << samplecase.requested;
    }
}

TEST_F(ContextTest, PresentingWithAndWithoutVerticalSync)
{
    // Xvfb's software GL has no vertical blank to wait for: both forms simply present.
    WindowContext target(32, 32);
    Buffer* buffer = Buffer::Create(8, 8);
    ASSERT_NE(nullptr, target.context);
    ASSERT_NE(nullptr, buffer);
    for (bool sync : {false, true, false})
    {
        target.context->SetColor(sync ? 1.0f : 0.0f, 0, 0, 1);
        target.context->Clear(Buffer::Color);
        target.context->Sync(sync);
        EXPECT_EQ(target.context, Buffer::GetCurrent());
    }
    // Presenting while a render target is current leaves drawing there.
    buffer->Enable();
    // The context presented here isn't the current target, so Sync() must hand drawing back to the
    // buffer afterwards.
    target.context->Sync(true);
    buffer->SetColor(0, 0, 1, 1);
    buffer->Clear(Buffer::Color);
    EXPECT_EQ(buffer, Buffer::GetCurrent());
    EXPECT_TRUE(AllPixels(ReadColor(buffer), {0, 0, 255, 255}));
    buffer->Release();
    // After a swap the next frame draws as before.
    target.context->SetColor(0, 1, 0, 1);
    target.context->Clear(Buffer::Color);
    EXPECT_TRUE(AllPixels(ReadColor(target.context), {0, 255, 0, 255}));
}

TEST_F(ContextTest, AFinishedFrameIsShownBeforeAnythingDrawsOverIt)
{
    // A shown window: the X server holds what it shows.
    Window* window = Window::Create("shown", ShownWindowX, ShownWindowY, ShownWindowSize, ShownWindowSize);
    ASSERT_NE(nullptr, window);
    Context* context = Context::Create(window);
    ASSERT_NE(nullptr, context);
    SDL_Window* shown = SDLPlatform::ToSDL(window);
    // Sync() here only finishes the frame; showing it is put off until a later call. The steps
    // below go through the calls that bring it to the screen.
    auto frame = [&](float r, float g, float b) {
        context->SetColor(r, g, b, 1);
        context->Clear(Buffer::Color);
        context->Sync(false);
    };
    const std::array<int, 3> red = {255, 0, 0}, green = {0, 255, 0}, blue = {0, 0, 255};

    // The next frame's first drawing shows the finished one before it draws.
    frame(1, 0, 0);
    context->SetColor(0, 1, 0, 1);
    context->Clear(Buffer::Color);
    // Green has already been cleared into the back buffer, yet the screen must show red: the
    // Clear() above presented the waiting frame first.
    EXPECT_EQ(red, ShownPixel(shown, 8, 8));
    context->Sync(false);
    // A sleep shows it too: a frame is not held back while the program waits.
    Time::Delay(1);
    EXPECT_EQ(green, ShownPixel(shown, 8, 8));
    // So does the next Sync, and a read-back of the window.
    frame(0, 0, 1);
    context->Sync(false);
    EXPECT_EQ(blue, ShownPixel(shown, 8, 8));
    frame(1, 0, 0);
    // The read-back has two duties: return the finished frame's own pixels and put that frame on
    // the screen.
    EXPECT_TRUE(AllPixels(ReadColor(context), {255, 0, 0, 255}));
    EXPECT_EQ(red, ShownPixel(shown, 8, 8));

    // A frame still waiting goes with its context; the driver draws on.
    frame(0, 1, 0);
    // Here the context goes before its window; the next test takes the opposite order.
    context->Release();
    window->Release();
    ExpectANewContextDraws();
}

TEST_F(ContextTest, AContextOutlivingItsWindowGoesDark)
{
    Window* window = Window::Create("short", 0, 0, 16, 16, Window::Hidden);
    ASSERT_NE(nullptr, window);
    Context* context = Context::Create(window);
    ASSERT_NE(nullptr, context);
    // The test's own reference keeps the context alive, but without a window it has no size and
    // stops being current. The calls below must do no harm, and Enable() must not make it current
    // again.
    window->Release();
    EXPECT_EQ(nullptr, context->GetWindow());
    EXPECT_EQ(0, context->GetWidth());
    EXPECT_NE(context, Context::GetCurrent());
    context->Clear(Buffer::Color);
    context->Sync(true);
    context->Enable();
    EXPECT_NE(context, Buffer::GetCurrent());
    EXPECT_FALSE(context->Screenshot("/nonexistent/never.tga"));
    context->Release();
    ExpectANewContextDraws();
}

TEST_F(ContextTest, AClosedWindowsGLContextServesTheNextWindowAsIfNew)
{
    ShaderFolder shaders;
    // Kept only to compare addresses after the first window has closed; it is never dereferenced.
    void* glcontext = nullptr;
    // Still alive when the first window closes: its binding goes with the reuse, not with its deletion.
    Ref<Texture> texture = Ref<Texture>::Adopt(Texture::Create(4, 4, Texture::RGBA8, 0, 1, 0));
    ASSERT_NE(nullptr, texture);
    {
        WindowContext first(16, 16);
        ASSERT_NE(nullptr, first.context);
        glcontext = static_cast<OpenGL2Context*>(first.context)->GetGLContext();
        // State that would spoil the next window's picture, and a texture left bound.
        glEnable(GL_BLEND);
        // With these factors every blended pixel comes out black, and the mask below lets only
        // green and alpha through. Either one left over would spoil the white rectangle drawn at
        // the end.
        glBlendFunc(GL_ZERO, GL_ZERO);
        glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
        glEnable(GL_SCISSOR_TEST);
        texture->Bind(3);
    }
    WindowContext second(16, 16);
    ASSERT_NE(nullptr, second.context);
    // The equal pointer proves that the GL context was reused; without it the state checks below
    // would say nothing about a reset.
    EXPECT_EQ(glcontext, static_cast<OpenGL2Context*>(second.context)->GetGLContext());
    second.context->Enable();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    // The texture binding is kept per unit, so unit 3, where the texture was bound, must be active
    // for the query. Unit 0 is made active again before drawing.
    glActiveTexture(GL_TEXTURE3);
    EXPECT_EQ(0, GetGLInteger(GL_TEXTURE_BINDING_2D));
    glActiveTexture(GL_TEXTURE0);

    std::vector<unsigned char> pixels = DrawWhiteOnBlack(second.context, second.context, [](Context*) {
        GraphicsDriver::GetCurrent()->DrawRect(4, 4, 8, 8, 0);
    });
    // The rectangle covers 4 to 11 both ways, so (8, 8) lies inside it and (1, 1) on the black
    // ground.
    EXPECT_TRUE(NearColor({255, 255, 255, 255}, PixelAt(pixels, 16, 8, 8)));
    EXPECT_TRUE(NearColor({0, 0, 0, 255}, PixelAt(pixels, 16, 1, 1)));
}
