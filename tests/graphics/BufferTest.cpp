// Render-target buffers: frame buffers with colour and depth textures.
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2Buffer.h"
#include "graphics/opengl/OpenGL2Texture.h"

namespace {
class BufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The driver is the one already current when the test starts; the fixture borrows it and
        // does not release it.
        driver = GraphicsDriver::GetCurrent();
        // The draw colour is kept by the driver and not by a buffer, so without this the colour of
        // an earlier test would carry over.
        driver->SetColor(1, 1, 1, 1);
    }

    GraphicsDriver* driver = nullptr;
};

std::vector<unsigned char> ReadTexture(Texture* texture, int face = 0)
{
    // Four bytes a pixel, filled beforehand with 0xEE so that anything GetPixels leaves unwritten
    // can be told from a colour the tests expect.
    std::vector<unsigned char> pixels(static_cast<size_t>(texture->GetWidth()) * texture->GetHeight() * 4, 0xEE);
    texture->GetPixels(reinterpret_cast<char*>(pixels.data()), 0, 0, face);
    return pixels;
}

// The frame buffer's own view of its attachments.
GLenum FramebufferStatus(Buffer* buffer)
{
    // OpenGL reports on the frame buffer that is bound, so the buffer is enabled first. It stays
    // enabled when the function returns.
    buffer->Enable();
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    return status;
}
}

TEST_F(BufferTest, EveryColourCountUpToEightIsCompleteAndCleared)
{
    // Starts at 0, since a buffer with nothing but a depth texture must be complete as well.
    for (int colours = 0; colours <= Buffer::MaxColorTextures; ++colours)
    {
        SCOPED_TRACE(colours);
        Buffer* buffer = Buffer::Create(24, 16, colours, 1);
        ASSERT_NE(nullptr, buffer);
        EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), FramebufferStatus(buffer));
        EXPECT_EQ(colours, buffer->CountColorTextures());
        EXPECT_EQ(24, buffer->GetWidth());
        EXPECT_EQ(16, buffer->GetHeight());
        EXPECT_FALSE(buffer->IsBackBuffer());
        EXPECT_EQ(int(Object::BufferClass), buffer->GetClass());
        ASSERT_NE(nullptr, buffer->GetDepthTexture());
        // Three different channel values reveal swapped channels. The 0.5 becomes 127.5 of 255,
        // expected here as 128.
        buffer->SetColor(0.0f, 0.5f, 1.0f, 1.0f);
        buffer->Clear();
        for (int i = 0; i < colours; ++i)
        {
            Texture* texture = buffer->GetColorTexture(i);
            ASSERT_NE(nullptr, texture);
            EXPECT_EQ(Texture::RGBA8, texture->GetFormat());
            EXPECT_TRUE(texture->GetClampMode(0) && texture->GetClampMode(1) && texture->GetClampMode(2));
            EXPECT_EQ(Texture::Pixel, texture->GetFilter());
            // The flags of the colour attachments are consecutive bits, so shifting Color0 by i
            // selects attachment i.
            EXPECT_TRUE(AllPixels(ReadColor(buffer, Buffer::Color0 << i), {0, 128, 255, 255})) << "colour " << i;
        }
        // Clear without arguments also clears depth, to OpenGL's default of 1. Tests that change
        // the clear depth must therefore put it back.
        for (float depth : ReadDepth(buffer)) ASSERT_FLOAT_EQ(1.0f, depth);
        buffer->Release();
    }
}

TEST_F(BufferTest, RefusedSizesAndCounts)
{
    // One past the adapter's limit in either direction, so the check must cover width and height
    // separately.
    EXPECT_EQ(nullptr, Buffer::Create(driver->maxtexturesize + 1, 16));
    EXPECT_EQ(nullptr, Buffer::Create(16, driver->maxtexturesize + 1));
    EXPECT_EQ(nullptr, Buffer::Create(0, 16));
    // Nine is one more than the eight colour attachments a buffer can have.
    EXPECT_EQ(nullptr, Buffer::Create(16, 16, 9, 1));
    EXPECT_EQ(nullptr, Buffer::Create(16, 16, -1, 1));
    EXPECT_EQ(nullptr, Buffer::Create(16, 16, 1, 1, driver->GetMaxTextureSamples() * 2));
}

TEST_F(BufferTest, DepthOnlyBuffer)
{
    Buffer* buffer = Buffer::Create(16, 8, 0, 1);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(0, buffer->CountColorTextures());
    EXPECT_EQ(16, buffer->GetWidth());
    buffer->Enable();
    // The clear depth belongs to the OpenGL context and not to the buffer, so it is set back to 1
    // straight after the clear.
    glClearDepth(0.25);
    buffer->Clear(Buffer::Depth);
    glClearDepth(1.0);
    for (float depth : ReadDepth(buffer)) ASSERT_NEAR(0.25f, depth, 1e-6f);
    // Colour 0 cannot go while there is no depth texture to keep the buffer sized, and vice versa.
    EXPECT_FALSE(buffer->SetDepthTexture(nullptr));
    EXPECT_NE(nullptr, buffer->GetDepthTexture());
    buffer->Release();

    Buffer* colouronly = Buffer::Create(16, 8, 1, 0);
    ASSERT_NE(nullptr, colouronly);
    EXPECT_EQ(nullptr, colouronly->GetDepthTexture());
    Texture* colour = colouronly->GetColorTexture(0);
    EXPECT_FALSE(colouronly->SetColorTexture(nullptr, 0));
    // A refused removal must leave the attachment in place, and the buffer's size with it.
    EXPECT_EQ(colour, colouronly->GetColorTexture(0));
    EXPECT_EQ(16, colouronly->GetWidth());
    colouronly->Release();
}

TEST_F(BufferTest, DetachingAndAttachingTextures)
{
    Buffer* buffer = Buffer::Create(16, 16, 3, 1);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(3, buffer->CountColorTextures());
    EXPECT_TRUE(buffer->SetColorTexture(nullptr, 1));
    // The count stops at the first gap: with attachment 1 gone it is 1, although attachment 2 is
    // still there. Filling the gap below brings it back to 3.
    EXPECT_EQ(1, buffer->CountColorTextures());
    EXPECT_EQ(nullptr, buffer->GetColorTexture(1));
    EXPECT_NE(nullptr, buffer->GetColorTexture(2));
    // Valid attachments are 0 to 7; asking for one outside them gives null.
    EXPECT_EQ(nullptr, buffer->GetColorTexture(8));
    EXPECT_EQ(nullptr, buffer->GetColorTexture(-1));
    EXPECT_FALSE(buffer->SetColorTexture(nullptr, 8));

    Texture* replacement = Texture::Create(16, 16);
    ASSERT_NE(nullptr, replacement);
    EXPECT_TRUE(buffer->SetColorTexture(replacement, 1));
    // The buffer holds a reference of its own beside the test's. It is given back when the buffer
    // is released, which the check for 1 near the end confirms.
    EXPECT_EQ(2, replacement->GetRefCount());
    EXPECT_EQ(3, buffer->CountColorTextures());
    buffer->SetColor(1, 0, 0, 1);
    buffer->Clear(Buffer::Color);
    // Reading the colour from the texture itself proves that the frame buffer draws into it and
    // did not merely record the pointer.
    EXPECT_TRUE(AllPixels(ReadTexture(replacement), {255, 0, 0, 255}));

    // Samples that do not match the other attachments leave the frame buffer incomplete:
    // refused, with nothing changed.
    Texture* multisampledcolour = Texture::Create(16, 16, Texture::RGBA8, 0, 1, 4);
    Texture* multisampleddepth = Texture::Create(16, 16, Texture::Depth, 0, 1, 4);
    ASSERT_NE(nullptr, multisampledcolour);
    ASSERT_NE(nullptr, multisampleddepth);
    Texture* colour2 = buffer->GetColorTexture(2);
    Texture* depth = buffer->GetDepthTexture();
    EXPECT_FALSE(buffer->SetColorTexture(multisampledcolour, 2));
    EXPECT_FALSE(buffer->SetDepthTexture(multisampleddepth));
    EXPECT_EQ(colour2, buffer->GetColorTexture(2));
    EXPECT_EQ(depth, buffer->GetDepthTexture());
    // A refused texture must not keep a reference, or it would never be freed.
    EXPECT_EQ(1, multisampledcolour->GetRefCount());
    EXPECT_EQ(1, multisampleddepth->GetRefCount());
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), FramebufferStatus(buffer));
    multisampledcolour->Release();
    multisampleddepth->Release();

    Texture* newdepth = Texture::Create(16, 16, Texture::Depth);
    ASSERT_NE(nullptr, newdepth);
    EXPECT_TRUE(buffer->SetDepthTexture(newdepth));
    EXPECT_EQ(newdepth, buffer->GetDepthTexture());
    // Released before the textures, so that the counts below show the buffer has let go of both.
    buffer->Release();
    EXPECT_EQ(1, replacement->GetRefCount());
    EXPECT_EQ(1, newdepth->GetRefCount());
    replacement->Release();
    newdepth->Release();
}

TEST_F(BufferTest, CubeMapFaceAsColourAttachment)
{
    Texture* cubemap = Texture::CubeMap(16, 16);
    ASSERT_NE(nullptr, cubemap);
    EXPECT_EQ(6, cubemap->CountFaces());
    Buffer* buffer = Buffer::Create(16, 16, 1, 1);
    ASSERT_NE(nullptr, buffer);
    // Clears each face to black first, because the contents of a new texture cannot be relied on
    // in the comparison below.
    for (int face = 0; face < 6; ++face)
    {
        ASSERT_TRUE(buffer->SetColorTexture(cubemap, 0, face));
        buffer->SetColor(0, 0, 0, 1);
        buffer->Clear(Buffer::Color);
    }
    ASSERT_TRUE(buffer->SetColorTexture(cubemap, 0, 3));
    buffer->SetColor(0, 1, 0, 1);
    buffer->Clear(Buffer::Color);
    for (int face = 0; face < 6; ++face)
    {
        // Face 3 alone may be green. An attachment that ignored the face number would colour
        // another one.
        Rgba expected = face == 3 ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 0, 255};
        EXPECT_TRUE(AllPixels(ReadTexture(cubemap, face), expected)) << "face " << face;
    }
    // The faces are numbered 0 to 5, so 6 is refused.
    EXPECT_FALSE(buffer->SetColorTexture(cubemap, 0, 6));
    buffer->Release();
    cubemap->Release();
}

TEST_F(BufferTest, RefusedAttachmentPutsBackTheCubeMapFaceThatWasThere)
{
    Texture* colourcube = Texture::CubeMap(16, 16);
    Texture* depthcube = Texture::CubeMap(16, 16, Texture::Depth);
    Texture* multisampledcolour = Texture::Create(16, 16, Texture::RGBA8, 0, 1, 4);
    Texture* multisampleddepth = Texture::Create(16, 16, Texture::Depth, 0, 1, 4);
    Buffer* buffer = Buffer::Create(16, 16, 1, 1);
    ASSERT_NE(nullptr, colourcube);
    ASSERT_NE(nullptr, depthcube);
    ASSERT_NE(nullptr, multisampledcolour);
    ASSERT_NE(nullptr, multisampleddepth);
    ASSERT_NE(nullptr, buffer);
    // Every face black and at depth 1.
    for (int face = 0; face < 6; ++face)
    {
        ASSERT_TRUE(buffer->SetColorTexture(colourcube, 0, face));
        ASSERT_TRUE(buffer->SetDepthTexture(depthcube, face));
        buffer->SetColor(0, 0, 0, 1);
        buffer->Clear();
    }

    // The colour and depth faces differ from each other and from 0, so putting back the wrong one,
    // or falling back to the first face, shows up below.
    ASSERT_TRUE(buffer->SetColorTexture(colourcube, 0, 4));
    ASSERT_TRUE(buffer->SetDepthTexture(depthcube, 2));
    EXPECT_FALSE(buffer->SetColorTexture(multisampledcolour, 0));
    EXPECT_FALSE(buffer->SetDepthTexture(multisampleddepth));
    // The pointer is the same for all six faces, so these two checks cannot tell which face was
    // restored. The clear that follows can.
    EXPECT_EQ(colourcube, buffer->GetColorTexture(0));
    EXPECT_EQ(depthcube, buffer->GetDepthTexture());

    buffer->Enable();
    glClearDepth(0.25);
    buffer->SetColor(1, 1, 0, 1);
    buffer->Clear();
    glClearDepth(1.0);
    for (int face = 0; face < 6; ++face)
    {
        Rgba expected = face == 4 ? Rgba{255, 255, 0, 255} : Rgba{0, 0, 0, 255};
        EXPECT_TRUE(AllPixels(ReadTexture(colourcube, face), expected)) << "face " << face;
        // Starts at -1, which is outside the depth range of 0 to 1, so texels that were never read
        // cannot pass.
        std::vector<float> depths(16 * 16, -1.0f);
        depthcube->GetPixels(reinterpret_cast<char*>(depths.data()), 0, 0, face);
        // One texel is enough, as a clear gives the whole face the same depth.
        EXPECT_NEAR(face == 2 ? 0.25f : 1.0f, depths[0], 1e-6f) << "face " << face;
    }
    buffer->Release();
    multisampledcolour->Release();
    multisampleddepth->Release();
    colourcube->Release();
    depthcube->Release();
}

TEST_F(BufferTest, BlitCopiesTheNamedComponents)
{
    Buffer* source = Buffer::Create(32, 32, 2, 1);
    Buffer* same = Buffer::Create(32, 32, 2, 1);
    Buffer* smaller = Buffer::Create(16, 16, 1, 1);
    ASSERT_NE(nullptr, source);
    ASSERT_NE(nullptr, same);
    ASSERT_NE(nullptr, smaller);
    // The glClearBufferfv call below acts on the frame buffer that is bound, so the source has to
    // be enabled.
    source->Enable();
    glClearDepth(0.5);
    source->SetColor(1, 0, 0, 1);
    source->Clear();
    glClearDepth(1.0);
    // Attachment 1 of the source differs from attachment 0.
    const GLfloat blue[] = {0, 0, 1, 1};
    // Clear gives the colour attachments a common colour, while this call reaches attachment 1
    // alone. The source now holds red, blue and depth 0.5.
    glClearBufferfv(GL_COLOR, 1, blue);
    // The targets start white with depth 1, values the source has nowhere, so a component that was
    // not copied is recognised.
    for (Buffer* target : {same, smaller})
    {
        target->SetColor(1, 1, 1, 1);
        target->Clear();
    }

    // Copies attachment 1 alone: attachment 0 must stay white and the depth must stay 1.
    source->Blit(same, Buffer::Color1);
    EXPECT_TRUE(AllPixels(ReadColor(same, Buffer::Color0), {255, 255, 255, 255}));
    EXPECT_TRUE(AllPixels(ReadColor(same, Buffer::Color1), {0, 0, 255, 255}));
    for (float depth : ReadDepth(same)) ASSERT_FLOAT_EQ(1.0f, depth);

    // The opposite choice: depth and attachment 0 arrive together in one call.
    source->Blit(same, Buffer::Depth | Buffer::Color0);
    EXPECT_TRUE(AllPixels(ReadColor(same, Buffer::Color0), {255, 0, 0, 255}));
    for (float depth : ReadDepth(same)) ASSERT_NEAR(0.5f, depth, 1e-6f);

    // Scaled down: linear for colour, nearest for depth.
    source->Blit(smaller, Buffer::Color | Buffer::Depth | Buffer::Color1);
    EXPECT_TRUE(AllPixels(ReadColor(smaller), {255, 0, 0, 255}));
    for (float depth : ReadDepth(smaller)) ASSERT_NEAR(0.5f, depth, 1e-6f);

    source->Release();
    same->Release();
    smaller->Release();
}

// A driver may move a texture to new storage when it gains its mipmaps (Mesa
// does): clearing, drawing and copying still reach what the texture holds
// now, although the frame buffer is still bound from before.
TEST_F(BufferTest, AttachmentsFollowTheirTexturesToNewStorage)
{
    Buffer* source = Buffer::Create(16, 16, 1, 1);
    Buffer* target = Buffer::Create(16, 16, 1, 1);
    ASSERT_NE(nullptr, source);
    ASSERT_NE(nullptr, target);
    // The target starts black, so green or blue found in it later can only come from the copy.
    target->SetColor(0, 0, 0, 1);
    target->Clear();
    source->SetColor(1, 0, 0, 1);
    source->Clear();

    // Colour: the texture gains its levels, then the buffer is cleared again.
    Texture* colour = source->GetColorTexture(0);
    // The texture gains its levels while it is attached and already drawn into, which is the
    // moment its storage may move.
    ASSERT_TRUE(colour->GenerateMipmaps());
    source->SetColor(0, 1, 0, 1);
    source->Clear(Buffer::Color);
    EXPECT_TRUE(AllPixels(ReadColor(source), {0, 255, 0, 255}));

    // Copying: texels written into the source's new storage are what the
    // copy reads, and it lands in the target's new storage.
    colour->WritePixel(3, 5, 0, 0, 255, 255);
    // Done after the target's first clear, so that the target too was drawn into before its
    // storage may have changed.
    ASSERT_TRUE(target->GetColorTexture(0)->GenerateMipmaps());
    source->Blit(target, Buffer::Color0);
    std::vector<unsigned char> copied = ReadColor(target);
    EXPECT_TRUE(NearColor({0, 0, 255, 255}, PixelAt(copied, 16, 3, 5)));
    EXPECT_TRUE(NearColor({0, 255, 0, 255}, PixelAt(copied, 16, 4, 5)));

    source->Release();
    target->Release();
}

TEST_F(BufferTest, MultisampledBufferResolvesIntoAnOrdinaryOne)
{
    // Four samples are used below; without them the buffer could not be created.
    ASSERT_GE(driver->GetMaxTextureSamples(), 4);
    Buffer* multisampled = Buffer::Create(16, 16, 1, 1, 4);
    Buffer* resolved = Buffer::Create(16, 16, 1, 1);
    ASSERT_NE(nullptr, multisampled);
    ASSERT_NE(nullptr, resolved);
    EXPECT_EQ(4, multisampled->GetColorTexture()->GetMultisampleMode());
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), FramebufferStatus(multisampled));
    multisampled->SetColor(0, 1, 1, 1);
    multisampled->Clear(Buffer::Color);
    // Copying from several samples to one resolves them. Source and target have the same size, as
    // OpenGL requires for a resolve.
    multisampled->Blit(resolved, Buffer::Color);
    EXPECT_TRUE(AllPixels(ReadColor(resolved), {0, 255, 255, 255}));
    // Samples are not read back directly: the caller's memory stays untouched.
    std::vector<unsigned char> untouched = ReadColor(multisampled);
    // 0xEE is the value the memory is filled with before reading, so finding it again means
    // nothing was written.
    EXPECT_EQ(0xEE, untouched[0]);
    multisampled->Release();
    resolved->Release();
}

TEST_F(BufferTest, AOneSampleBufferStoresOneSampleAPixel)
{
    // GL raises a one-sample multisample storage to the adapter's smallest real count
    // (four on the software renderer), which would multiply the cost of every pass.
    Buffer* buffer = Buffer::Create(16, 16, 1, 1, 1);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), FramebufferStatus(buffer));
    for (Texture* texture : {buffer->GetColorTexture(), buffer->GetDepthTexture()})
    {
        // The target and the name are asked of the OpenGL texture class, so the cast also checks
        // which driver made the texture.
        auto* gltexture = dynamic_cast<OpenGL2Texture*>(texture);
        ASSERT_NE(nullptr, gltexture);
        EXPECT_EQ(1, gltexture->GetMultisampleMode());
        // The sample count is asked of whatever texture is bound to the target, so this one is
        // bound for the question and unbound afterwards.
        glBindTexture(gltexture->GetTarget(), gltexture->GetName());
        GLint samples = -1;
        glGetTexLevelParameteriv(gltexture->GetTarget(), 0, GL_TEXTURE_SAMPLES, &samples);
        // An ordinary texture reports 0 samples and a true one-sample texture 1, so both are
        // accepted.
        EXPECT_LE(samples, 1);
        glBindTexture(gltexture->GetTarget(), 0);
    }
    buffer->Release();
}

TEST_F(BufferTest, CurrentTargetRecords)
{
    WindowContext window(16, 16);
    ASSERT_NE(nullptr, window.context);
    Buffer* first = Buffer::Create(16, 16);
    Buffer* second = Buffer::Create(16, 16);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Opening the window made its context the current target, and creating the two buffers did not
    // change that.
    EXPECT_EQ(window.context, Buffer::GetCurrent());

    Buffer::SetCurrent(first);
    EXPECT_EQ(first, Buffer::GetCurrent());
    // The current buffer and the current context are separate records: drawing goes to the buffer
    // while the window's context stays current.
    EXPECT_EQ(window.context, Context::GetCurrent());
    second->SetColor(0, 0, 1, 1);
    second->Clear(Buffer::Color);
    // Clearing another buffer must reach that buffer without making it the current target.
    EXPECT_EQ(first, Buffer::GetCurrent());
    EXPECT_TRUE(AllPixels(ReadColor(second), {0, 0, 255, 255}));

    // Back to the window.
    Buffer::SetCurrent(nullptr);
    EXPECT_EQ(window.context, Buffer::GetCurrent());
    first->Enable();
    first->Disable();
    // Disabling a buffer does not take it off as the current target, unlike disabling the context
    // below, which hands drawing back to the window.
    EXPECT_EQ(first, Buffer::GetCurrent());
    window.context->Disable();
    EXPECT_EQ(window.context, Buffer::GetCurrent());

    // Destroying the current buffer hands drawing back to the window.
    first->Enable();
    // The test holds the last reference, so this destroys the buffer while it is current. The
    // record must move to the window, or it would point at freed memory.
    first->Release();
    EXPECT_EQ(window.context, Buffer::GetCurrent());
    // Clearing and reading the window shows that drawing really reaches it and that not just the
    // record was changed.
    window.context->SetColor(1, 0, 1, 1);
    window.context->Clear(Buffer::Color);
    EXPECT_TRUE(AllPixels(ReadColor(window.context), {255, 0, 255, 255}));
    second->Release();
}

// A context's Disable that only named the window as the target would leave the
// frame buffer bound: the window's clear would land in the frame buffer.
TEST_F(BufferTest, DisablingTheContextBringsDrawingBackToTheWindow)
{
    WindowContext window(16, 16);
    ASSERT_NE(nullptr, window.context);
    Buffer* target = Buffer::Create(16, 16);
    ASSERT_NE(nullptr, target);
    // Enabling binds the frame buffer, the state that the context's Disable has to undo.
    target->Enable();
    target->SetColor(0, 0, 1, 1);
    target->Clear(Buffer::Color);
    window.context->Disable();
    EXPECT_EQ(window.context, Buffer::GetCurrent());
    window.context->SetColor(1, 0, 0, 1);
    window.context->Clear(Buffer::Color);
    // The buffer must still be blue. Red here would mean that the window's clear went to the frame
    // buffer.
    EXPECT_TRUE(AllPixels(ReadColor(target), {0, 0, 255, 255}));
    EXPECT_TRUE(AllPixels(ReadColor(window.context), {255, 0, 0, 255}));
    target->Release();
}

TEST_F(BufferTest, ColourSettersKeepOrReplaceAlpha)
{
    Buffer* buffer = Buffer::Create(4, 4);
    ASSERT_NE(nullptr, buffer);
    buffer->SetColor(0, 0, 0, 0.5f);
    // Three components leave alpha at the 0.5 set before; the Vec4 form below replaces it.
    buffer->SetColor(1, 0, 0);
    // The values are exact in binary, so they can be compared without a tolerance. They are read
    // from the driver, which keeps the colour for the buffers.
    EXPECT_EQ(Vec4(1, 0, 0, 0.5f), driver->drawcolor);
    buffer->SetColor(Vec4(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(Vec4(0.25f, 0.5f, 0.75f, 1.0f), driver->drawcolor);
    buffer->Release();
}
