/*
 * Builds, switches, clears, copies and reads a render target made of one GL frame buffer and the
 * textures attached to it. Frame-buffer work runs with the driver's background context in use,
 * because the frame buffer's name means something only there. Initialize makes the name and
 * textures, Enable makes them the drawing target, and SetColorTexture and SetDepthTexture swap
 * attachments later through Reattach. Methods that disturb the bindings put the previous target
 * back when they end, mostly through TargetKeeper. Work that reaches the GL starts with
 * FlushDrawing, so that shapes gathered earlier still land in the target and state they were meant
 * for.
 */
#include "graphics/opengl/OpenGL2Buffer.h"

#include "core/Debug.h"
#include "core/System.h"
#include "graphics/Context.h"
#include "graphics/Shader.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2GraphicsDriver.h"
#include "graphics/opengl/OpenGL2Texture.h"

namespace {
const int CubeFaces = 6;
const char* const DepthBlitShaderPath = "Shaders/Drawing/blitdepth.shader";
const char* const ColorBlitShaderPath = "Shaders/Drawing/blitcolor.shader";

// The engine error for an incomplete frame buffer; "" for states without one.
std::string IncompleteMessage(GLenum status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_UNDEFINED: return "Framebuffer incomplete: GL_FRAMEBUFFER_UNDEFINED";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "Framebuffer incomplete: GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "Framebuffer incomplete: GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "Framebuffer incomplete: GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "Framebuffer incomplete: GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "Framebuffer incomplete: GL_FRAMEBUFFER_UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "Framebuffer incomplete: GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS:
        return "Framebuffer incomplete: GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS";
    // With no text for a status, Initialize skips Debug::Error and only prints its general line.
    default: return "";
    }
}

// Frame-buffer work switches to the background context; this puts the
// driver's render target back in use afterwards.
class TargetKeeper
{
public:
    // The target is read here, so a keeper has to be built before the switch to the background
    // context. Self names a buffer that must not be enabled again; null means whatever was in use
    // comes back.
    TargetKeeper(GraphicsDriver* driver, Buffer* self) : previous(driver->currentbuffer), self(self) {}
    ~TargetKeeper()
    {
        // Runs at the end of the scope, after the frame-buffer work has unbound its own buffer.
        if (previous != nullptr && previous != self) previous->Enable();
    }

private:
    Buffer* previous;
    Buffer* self;
};
}

OpenGL2Buffer::~OpenGL2Buffer()
{
    FlushDrawing();
    OpenGL2GraphicsDriver* gldriver = GetGLDriver();
    // A name of 0 means there is no GL object to delete. Otherwise deletion has to happen in the
    // background context, since the same number in a window's context would not be this frame
    // buffer.
    if (framebuffer != 0 && gldriver != nullptr)
    {
        Debug::Assert(gldriver->GetBackgroundContext() != nullptr);
        // Passing this keeps the keeper from enabling the buffer that is being destroyed; that
        // case is handled at the end of the destructor.
        TargetKeeper keeper(driver, this);
        gldriver->UseBackgroundGLContext();
        glDeleteFramebuffers(1, &framebuffer);
        framebuffer = 0;
    }
    // The driver must not keep a pointer to a destroyed buffer. Drawing falls back to the current
    // window context when there is one.
    if (driver->currentbuffer == this)
    {
        driver->currentbuffer = nullptr;
        if (driver->currentcontext != nullptr) driver->currentcontext->Enable();
    }
}

OpenGL2GraphicsDriver* OpenGL2Buffer::GetGLDriver() const
{
    return dynamic_cast<OpenGL2GraphicsDriver*>(driver);
}

bool OpenGL2Buffer::Initialize(int width, int height, int colortexturecount, bool withdepth, int samples)
{
    FlushDrawing();
    OpenGL2GraphicsDriver* gldriver = GetGLDriver();
    if (gldriver == nullptr || gldriver->GetBackgroundContext() == nullptr) return false;
    if (width > driver->maxtexturesize || height > driver->maxtexturesize) return false;
    if (colortexturecount < 0 || colortexturecount > MaxColorTextures) return false;

    // Declared outside the block so that the keeper has put the previous target back before an
    // error is reported.
    GLenum status;
    {
        TargetKeeper keeper(driver, this);
        gldriver->UseBackgroundGLContext();
        // From here on a false return leaves the name, and the textures made so far, with the
        // buffer; its destructor and its references release them.
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        CheckGLError();
        bool made = true;
        for (int i = 0; i < colortexturecount && made; ++i)
        {
            colortextures[i] = Ref<Texture>::Adopt(Texture::Create(width, height, Texture::RGBA8, 0, 1, samples));
            made = colortextures[i] != nullptr;
            if (!made) break;
            colortextures[i]->SetClampMode(true, true, true);
            colortextures[i]->SetFilter(Texture::Pixel);
            // The attachment constants are consecutive, so colour texture 3 goes to
            // GL_COLOR_ATTACHMENT3. Attach works on the bound frame buffer, which is why the
            // binding comes before the loop.
            Attach(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), colortextures[i], 0, GL_FRAMEBUFFER);
        }
        if (made && withdepth)
        {
            depthtexture = Ref<Texture>::Adopt(Texture::Create(width, height, Texture::Depth, 0, 1, samples));
            made = depthtexture != nullptr;
            if (made)
            {
                depthtexture->SetClampMode(true, true, true);
                depthtexture->SetFilter(Texture::Pixel);
                Attach(GL_DEPTH_ATTACHMENT, depthtexture, 0, GL_FRAMEBUFFER);
            }
        }
        if (!made)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
        // Comes before the status check, because draw and read buffers can count towards
        // completeness: a depth-only buffer has to name none.
        SetDrawBuffers();
        CheckGLError();
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        CheckGLError();
    }
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    std::string message = IncompleteMessage(status);
    if (!message.empty()) Debug::Error(message);
    System::Print("Framebuffer incomplete");
    return false;
}

void OpenGL2Buffer::Attach(unsigned int attachment, Texture* texture, int face, unsigned int binding)
{
    OpenGL2Texture* gltexture = dynamic_cast<OpenGL2Texture*>(texture);
    // The cast also gives null for a null texture, so this branch is how an attachment point is
    // emptied.
    if (gltexture == nullptr)
    {
        glFramebufferTexture2D(binding, attachment, GL_TEXTURE_2D, 0, 0);
        return;
    }
    // The six face targets are consecutive too: face 0 is positive X, face 3 negative Y. For other
    // texture types the face is ignored. Level 0 is what gets attached.
    GLenum target = gltexture->GetType() == Texture::Cubemap
                        ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face)
                        : gltexture->GetTarget();
    glFramebufferTexture2D(binding, attachment, target, gltexture->GetName(), 0);
}

void OpenGL2Buffer::AttachAgain(unsigned int binding)
{
    // Empty slots are skipped, not detached; Reattach has already emptied their attachment points
    // when the texture was taken away.
    for (int i = 0; i < MaxColorTextures; ++i)
        if (colortextures[i] != nullptr)
            Attach(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), colortextures[i], colorfaces[i], binding);
    if (depthtexture != nullptr) Attach(GL_DEPTH_ATTACHMENT, depthtexture, depthface, binding);
}

void OpenGL2Buffer::SetDrawBuffers()
{
    // The draw-buffer list is stored in the bound frame buffer. With three colour textures it is
    // attachments 0, 1 and 2, so fragment output 2 lands in colour texture 2. With none, both
    // drawing and reading of colour are switched off.
    GLenum attachments[MaxColorTextures];
    int count = CountColorTextures();
    for (int i = 0; i < count; ++i) attachments[i] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
    glDrawBuffers(count, attachments);
    glReadBuffer(count > 0 ? GL_COLOR_ATTACHMENT0 : GL_NONE);
}

void OpenGL2Buffer::Enable()
{
    FlushDrawing();
    OpenGL2GraphicsDriver* gldriver = GetGLDriver();
    if (gldriver == nullptr || framebuffer == 0) return;
    gldriver->UseBackgroundGLContext();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Needs the frame buffer bound first. The draw buffers follow, since Blit leaves them changed.
    AttachAgain(GL_FRAMEBUFFER);
    SetDrawBuffers();
    int width = GetWidth();
    int height = GetHeight();
    SetPixelTransfer(width);
    glViewport(0, 0, width, height);
    // Windows use GL_CW. The mirrored y of a frame buffer reverses the winding of every triangle,
    // so the front face is reversed with it.
    glFrontFace(GL_CCW);
    // The reverse of a window context's: y = 0 is the bottom row of the textures.
    driver->projectionmatrix.SetOrtho(0, static_cast<float>(width), static_cast<float>(height), 0, -1, 1);
    Buffer::Enable();
    // Targets start out for 2-D drawing, as a window context does in its Enable; depth testing and
    // depth writes have to be turned on after this call.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    CheckGLError();
}

void OpenGL2Buffer::Clear(int components)
{
    FlushDrawing();
    GLbitfield mask = GetClearMask(components);
    if (mask == 0 || framebuffer == 0) return;
    Buffer* previous = driver->currentbuffer;
    // Clearing works on the bound target, so another target is swapped out for the clear and
    // handed back afterwards. When this buffer is already current no switch is needed.
    if (previous != this) Enable();
    ClearBoundTarget(mask, driver->drawcolor);
    if (previous != this) Buffer::SetCurrent(previous);
}

void OpenGL2Buffer::SetMask(bool red, bool green, bool blue, bool alpha)
{
    FlushDrawing();
    // The mask belongs to the GL context in use, not to this buffer, so it also holds for other
    // targets drawn in that context until it is set again.
    glColorMask(red, green, blue, alpha);
}

int OpenGL2Buffer::GetWidth()
{
    // GetHeight chooses its texture in the same order, so both sizes come from one texture.
    if (depthtexture != nullptr) return depthtexture->GetWidth(0);
    return colortextures[0] != nullptr ? colortextures[0]->GetWidth(0) : 0;
}

int OpenGL2Buffer::GetHeight()
{
    if (depthtexture != nullptr) return depthtexture->GetHeight(0);
    return colortextures[0] != nullptr ? colortextures[0]->GetHeight(0) : 0;
}

void OpenGL2Buffer::GetPixels(char* data, int component)
{
    FlushDrawing();
    if (data == nullptr) return;
    Texture* texture = nullptr;
    if (component == Depth) texture = depthtexture;
    // The component is compared whole, not as a bit mask: Color0 << 2 picks colour texture 2,
    // while Depth combined with Color0 picks nothing.
    for (int i = 0; i < MaxColorTextures; ++i)
        if (component == (Color0 << i)) texture = colortextures[i];
    if (texture != nullptr) texture->GetPixels(data, 0, 0, 0);
}

bool OpenGL2Buffer::SetColorTexture(Texture* texture, int index, int face)
{
    if (index < 0 || index >= MaxColorTextures) return false;
    // Colour texture 0 and the depth texture are what give the buffer its size, so the last of the
    // two cannot be detached. SetDepthTexture keeps the same rule from the other side.
    if (texture == nullptr && index == 0 && depthtexture == nullptr) return false;
    return Reattach(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index), texture, face, colortextures[index],
                    colorfaces[index]);
}

bool OpenGL2Buffer::SetDepthTexture(Texture* texture, int face)
{
    if (texture == nullptr && colortextures[0] == nullptr) return false;
    return Reattach(GL_DEPTH_ATTACHMENT, texture, face, depthtexture, depthface);
}

bool OpenGL2Buffer::Reattach(unsigned int attachment, Texture* texture, int face, Ref<Texture>& slot, int& slotface)
{
    FlushDrawing();
    if (texture != nullptr && texture->GetType() == Texture::Cubemap && (face < 0 || face >= CubeFaces)) return false;
    OpenGL2GraphicsDriver* gldriver = GetGLDriver();
    if (gldriver == nullptr || framebuffer == 0) return false;
    bool color = attachment != GL_DEPTH_ATTACHMENT;

    // Null, because this buffer may itself be the current target and has to be enabled again after
    // the unbinding below.
    TargetKeeper keeper(driver, nullptr);
    gldriver->UseBackgroundGLContext();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // This reference keeps the old texture alive while the slot holds the new one, so that it can
    // go back if GL refuses the change.
    Ref<Texture> previous = slot;
    int previousface = slotface;
    Attach(attachment, texture, face, GL_FRAMEBUFFER);
    slot.Reset(texture);
    slotface = face;
    // Has to follow the change of the slot, because the draw buffers are counted from the slots. A
    // depth change leaves them alone.
    if (color) SetDrawBuffers();
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete)
    {
        // An incomplete frame buffer is refused: the buffer stays as it was.
        slot = previous;
        slotface = previousface;
        Attach(attachment, previous, previousface, GL_FRAMEBUFFER);
        if (color) SetDrawBuffers();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGLError();
    return complete;
}

void OpenGL2Buffer::Blit(Buffer* destination, int components)
{
    FlushDrawing();
    OpenGL2GraphicsDriver* gldriver = GetGLDriver();
    Context* window = dynamic_cast<Context*>(destination);
    if (window != nullptr && gldriver != nullptr && framebuffer != 0)
    {
        // Enabling the window and its blit shaders replaces both the target and the shader, so
        // both are remembered here and put back after the drawing.
        Buffer* previous = driver->currentbuffer;
        Shader* previousshader = Shader::GetCurrent();
        if ((components & Depth) != 0 && depthtexture != nullptr)
        {
            // Depth only: the depth test, always passing, is what lets depth be written.
            window->Enable();
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthMask(GL_TRUE);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_ALWAYS);
            DrawOver(window, depthtexture, depthblitshader, DepthBlitShaderPath);
            glDepthFunc(GL_LEQUAL);
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        if ((components & Color) != 0 && colortextures[0] != nullptr)
        {
            // Needed also when no depth was drawn, since the rectangle goes to whichever target is
            // enabled.
            window->Enable();
            DrawOver(window, colortextures[0], colorblitshader, ColorBlitShaderPath);
        }
        gldriver->SetShader(previousshader);
        if (previous != nullptr) previous->Enable();
        CheckGLError();
        return;
    }
    OpenGL2Buffer* target = dynamic_cast<OpenGL2Buffer*>(destination);
    // A window's back buffer is drawn into with the engine's blit shaders; only frame buffers copy here.
    if (target == nullptr || target == this || gldriver == nullptr || framebuffer == 0 || target->framebuffer == 0)
        return;
    int sourcewidth = GetWidth(), sourceheight = GetHeight();
    int targetwidth = target->GetWidth(), targetheight = target->GetHeight();
    bool samesize = sourcewidth == targetwidth && sourceheight == targetheight;
    // Equal sizes copy texel for texel; 512 x 512 into 256 x 256 is smoothed.
    GLenum filter = samesize ? GL_NEAREST : GL_LINEAR;

    TargetKeeper keeper(driver, nullptr);
    gldriver->UseBackgroundGLContext();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Each side is attached again at its own binding point, so that the copy reads and writes the
    // textures' current storage.
    AttachAgain(GL_READ_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->framebuffer);
    target->AttachAgain(GL_DRAW_FRAMEBUFFER);
    // No colour takes part in the depth copy; the loop below names one attachment at a time. This
    // state stays in both frame buffers until SetDrawBuffers runs on them again.
    glReadBuffer(GL_NONE);
    glDrawBuffer(GL_NONE);
    // GL copies into single-sampled targets only, and resolves samples only between equal sizes.
    auto copyable = [&](Texture* from, Texture* to) {
        // A multisampled 800 x 600 source is resolved into a single-sampled 800 x 600 target but
        // skipped for a 400 x 300 one.
        if (from == nullptr || to == nullptr || to->GetMultisampleMode() > 0) return false;
        return from->GetMultisampleMode() == 0 || samesize;
    };
    if ((components & Depth) != 0 && copyable(depthtexture, target->depthtexture))
    {
        // GL accepts only nearest filtering for depth, whatever the sizes.
        glBlitFramebuffer(0, 0, sourcewidth, sourceheight, 0, 0, targetwidth, targetheight, GL_DEPTH_BUFFER_BIT,
                          GL_NEAREST);
    }
    for (int i = 0; i < MaxColorTextures; ++i)
    {
        if ((components & (Color0 << i)) == 0 || !copyable(colortextures[i], target->colortextures[i])) continue;
        GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        // A blit writes its one read buffer into all enabled draw buffers, so each colour texture
        // needs its own pair and its own call.
        glReadBuffer(attachment);
        glDrawBuffer(attachment);
        glBlitFramebuffer(0, 0, sourcewidth, sourceheight, 0, 0, targetwidth, targetheight, GL_COLOR_BUFFER_BIT,
                          filter);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGLError();
}

void OpenGL2Buffer::DrawOver(Context* destination, Texture* texture, Ref<Shader>& slot, const char* path)
{
    // A failed load leaves the slot null: nothing is drawn, and the next blit tries to load again.
    // The caller must have enabled the destination.
    if (slot == nullptr) slot = Ref<Shader>::Adopt(Shader::Load(path));
    // A multisampled texture is no 2-D sampler's to read.
    if (slot == nullptr || texture->GetMultisampleMode() > 0) return;
    slot->Enable();
    texture->Bind(0);
    destination->DrawRect(0, 0, static_cast<float>(destination->GetWidth()),
                          static_cast<float>(destination->GetHeight()), 0);
}
