#include "graphics/Buffer.h"

#include "core/System.h"
#include "graphics/Context.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Texture.h"
#include "math/Vec4.h"

Buffer* Buffer::Create(int width, int height, int colortextures, int depthtexture, int samples)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    if (driver == nullptr)
    {
        System::Print("No graphics driver!!!");  // the engine's own text, exclamation marks and all
        return nullptr;
    }
    return driver->CreateBuffer(width, height, colortextures, depthtexture, samples);
}

Buffer* Buffer::GetCurrent()
{
    return GraphicsDriver::GetCurrent()->currentbuffer;
}

void Buffer::SetCurrent(Buffer* buffer)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    if (buffer == nullptr)
    {
        if (driver->currentcontext != nullptr) driver->currentcontext->Enable();
        return;
    }
    driver->currentbuffer = buffer;
    buffer->Enable();
}

Buffer::Buffer() : driver(GraphicsDriver::GetCurrent())
{
    SetClass(BufferClass);
}

Buffer::~Buffer()
{
    // The driver's records are plain pointers: they must not outlive the target.
    if (driver->currentcontext == this) driver->currentcontext = nullptr;
    if (driver->currentbuffer == this) driver->currentbuffer = driver->currentcontext;
}

void Buffer::SetColor(float r, float g, float b, float a)
{
    driver->SetColor(r, g, b, a);
}

void Buffer::SetColor(float r, float g, float b)
{
    driver->SetColor(r, g, b);
}

void Buffer::SetColor(const Vec4& color)
{
    driver->SetColor(color.x, color.y, color.z, color.w);
}

int Buffer::CountColorTextures()
{
    int count = 0;
    while (count < MaxColorTextures && colortextures[count] != nullptr) ++count;
    return count;
}

void Buffer::Enable()
{
    driver->currentbuffer = this;
}

void Buffer::Disable()
{
    // The context is enabled, not only recorded as the current target: with a
    // frame buffer still bound, drawing, and a Clear of the context (which
    // enables itself only when it is not the recorded target), would land in
    // that frame buffer while the window is named as the target.
    if (driver->currentcontext != nullptr)
        driver->currentcontext->Enable();
    else
        driver->currentbuffer = nullptr;
}

Texture* Buffer::GetColorTexture(int index)
{
    return index >= 0 && index < MaxColorTextures ? colortextures[index].Get() : nullptr;
}
