#pragma once
#include <string>

#include "core/Object.h"
#include "core/Ref.h"

class GraphicsDriver;
class Texture;
class Vec4;

// A render target: up to eight colour textures and one depth texture that
// drawing can be directed into. A window's Context is a Buffer too, standing
// for the window's back buffer. The driver's buffer class does the adapter work.
class Buffer : public Object
{
public:
    // Components: Clear takes Depth and Color; Blit and GetPixels the single bits.
    static constexpr int Depth = 1;
    static constexpr int Color = 2;
    static constexpr int Color0 = 2;
    static constexpr int Color1 = 4;
    static constexpr int Color2 = 8;
    static constexpr int Color3 = 16;
    static constexpr int Color4 = 32;
    static constexpr int Color5 = 64;
    static constexpr int Color6 = 128;
    static constexpr int Color7 = 256;

    static constexpr int MaxColorTextures = 8;

    // A render target of the current driver with RGBA8 colour textures and a
    // depth texture; null when the driver refuses it.
    static Buffer* Create(int width, int height, int colortextures = 1, int depthtexture = 1, int samples = 0);
    // The driver's current render target (a Buffer or a Context).
    static Buffer* GetCurrent();
    // Enables the buffer; null enables the current window context.
    static void SetCurrent(Buffer* buffer);

    Buffer();
    ~Buffer() override;

    std::string GetClassName() const override { return "Buffer"; }

    virtual void SetMask(bool red, bool green, bool blue, bool alpha) = 0;
    // The driver's draw colour, which is also the colour Clear uses.
    virtual void SetColor(float r, float g, float b, float a);
    // Keeps the driver's alpha.
    virtual void SetColor(float r, float g, float b);
    virtual void SetColor(const Vec4& color);
    // Reads level 0 of the attachment named by one component bit into data.
    virtual void GetPixels(char* data, int component) = 0;
    // The leading colour textures that are set (0-8).
    virtual int CountColorTextures();
    virtual void Clear(int components = Depth | Color) = 0;
    // Makes the buffer the driver's current render target.
    virtual void Enable();
    // Makes the driver's current context its current render target, enabled
    // (drawing goes to the window again).
    virtual void Disable();
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // False, with nothing changed, when the attachment would leave the buffer incomplete.
    virtual bool SetColorTexture(Texture* texture, int index = 0, int face = 0) = 0;
    virtual bool SetDepthTexture(Texture* texture, int face = 0) = 0;
    // Not counted; null outside 0-7.
    virtual Texture* GetColorTexture(int index = 0);
    virtual Texture* GetDepthTexture() { return depthtexture.Get(); }
    // Copies the named components into another buffer.
    virtual void Blit(Buffer* destination, int components) = 0;

    bool IsBackBuffer() const { return backbuffer; }
    GraphicsDriver* GetDriver() const { return driver; }

protected:
    GraphicsDriver* driver = nullptr;               // the current driver at construction
    Ref<Texture> colortextures[MaxColorTextures];
    Ref<Texture> depthtexture;
    bool backbuffer = false;                        // true for a window's context
};
