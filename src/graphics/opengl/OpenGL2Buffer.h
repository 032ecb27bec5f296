#pragma once
#include "graphics/Buffer.h"

class Context;
class OpenGL2GraphicsDriver;
class Shader;

// A render target as a GL frame buffer with texture attachments: up to eight
// RGBA8 colour textures and a depth texture, optionally multisampled. Frame
// buffers are not shared between GL contexts, so all frame-buffer work runs
// with the driver's background context in use; the window contexts share the
// attached textures with it. Drawing into a frame buffer comes out mirrored in
// y, so that its textures drawn later come out upright.
// Named after the OpenGL2GraphicsDriver layer it belongs to, not after OpenGL 2.
class OpenGL2Buffer : public Buffer
{
public:
    OpenGL2Buffer() = default;
    ~OpenGL2Buffer() override;

    // True when the frame buffer is complete. Sizes above the driver's largest
    // texture, colour counts outside 0-8 and textures that cannot be made give
    // false; an incomplete frame buffer is an engine error.
    virtual bool Initialize(int width, int height, int colortextures, bool depthtexture, int samples);

    void SetMask(bool red, bool green, bool blue, bool alpha) override;
    // Depth: depth texture, one float per pixel; Color0-Color7: that colour
    // texture, RGBA bytes. Bottom row first. Anything else reads nothing.
    void GetPixels(char* data, int component) override;
    // Every colour attachment in use takes the draw colour.
    void Clear(int components = Depth | Color) override;
    void Enable() override;
    void Disable() override {}
    // Level-0 size of the depth texture, else of colour texture 0; 0 without either.
    int GetWidth() override;
    int GetHeight() override;
    // A cube map attaches the given face; null detaches.
    bool SetColorTexture(Texture* texture, int index = 0, int face = 0) override;
    bool SetDepthTexture(Texture* texture, int face = 0) override;
    // Into another frame buffer: depth, and each colour bit whose attachment
    // exists on both sides; linear filtering when the sizes differ. Into a
    // window's back buffer: depth and colour texture 0 drawn over the whole
    // window with the blit shaders of the working folder's Shaders/Drawing.
    void Blit(Buffer* destination, int components) override;

    unsigned int GetFramebuffer() const { return framebuffer; }

protected:
    OpenGL2GraphicsDriver* GetGLDriver() const;

private:
    // Attaches a texture (or nothing) to an attachment point of the frame
    // buffer bound at binding (GL_FRAMEBUFFER, GL_READ_FRAMEBUFFER or GL_DRAW_FRAMEBUFFER).
    void Attach(unsigned int attachment, Texture* texture, int face, unsigned int binding);
    // Puts texture (null detaches) at an attachment point whose texture and
    // face the buffer records in slot and slotface; when the frame buffer
    // would be incomplete, the previous attachment goes back and false is returned.
    bool Reattach(unsigned int attachment, Texture* texture, int face, Ref<Texture>& slot, int& slotface);
    // Attaches every texture the buffer holds once more to the frame buffer
    // bound at binding. GL promises a frame buffer the current storage of its
    // textures only when they are attached again after that storage changed
    // (in another context, or when the driver moves a texture to new storage
    // as it gains its mipmaps, as Mesa does); a frame buffer that is merely
    // bound again keeps drawing into, and reading from, the old storage.
    void AttachAgain(unsigned int binding);
    // GL_COLOR_ATTACHMENT0 up to the leading colour textures.
    void SetDrawBuffers();
    // Blit into a window's back buffer: the texture drawn over the whole window
    // with the blit shader of the slot, loaded from path on first use.
    void DrawOver(Context* destination, Texture* texture, Ref<Shader>& slot, const char* path);

    unsigned int framebuffer = 0;                // GL name, 0 when none
    int colorfaces[MaxColorTextures] = {};       // cube-map face of each colour attachment
    int depthface = 0;                           // cube-map face of the depth attachment
    Ref<Shader> depthblitshader;                 // loaded by the first blit into a back buffer
    Ref<Shader> colorblitshader;
};
