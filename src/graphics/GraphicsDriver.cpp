#include "graphics/GraphicsDriver.h"

#include "core/Debug.h"
#include "graphics/opengl/OpenGL4GraphicsDriver.h"
#include "math/Quat.h"

namespace {
GraphicsDriver* currentdriver = nullptr;
}

GraphicsDriver* GraphicsDriver::GetCurrent()
{
    if (currentdriver == nullptr)
    {
        GraphicsDriver* driver = new OpenGL4GraphicsDriver;
        if (!driver->Initialize())
        {
            driver->Release();
            currentdriver = nullptr;
        }
        if (currentdriver == nullptr)
            Debug::Error("Failed to initialize graphics.  Your graphics hardware may not be supported.");
    }
    Debug::Assert(currentdriver != nullptr);
    return currentdriver;
}

void GraphicsDriver::SetCurrent(GraphicsDriver* driver)
{
    currentdriver = driver;
}

GraphicsDriver::GraphicsDriver()
{
    currentdriver = this;
}

GraphicsDriver::~GraphicsDriver()
{
    ReleaseTextures();
    if (currentdriver == this) currentdriver = nullptr;
}

void GraphicsDriver::ReleaseTextures()
{
}

void GraphicsDriver::SetColor2(float r, float g, float b)
{
    color2.x = r;
    color2.y = g;
    color2.z = b;
}

void GraphicsDriver::SetColor2(float r, float g, float b, float a)
{
    color2 = Vec4(r, g, b, a);
}

void GraphicsDriver::SetColor(float r, float g, float b, float a)
{
    drawcolor = Vec4(r, g, b, a);
}

void GraphicsDriver::SetColor(float r, float g, float b)
{
    drawcolor.x = r;
    drawcolor.y = g;
    drawcolor.z = b;
}

void GraphicsDriver::SetTranslation(float x, float y)
{
    translation.x = x;
    translation.y = y;
    UpdateDrawMatrix();
}

void GraphicsDriver::SetRotation(float angle)
{
    rotation.z = angle;
    UpdateDrawMatrix();
}

void GraphicsDriver::SetScale(float x, float y)
{
    scale.x = x;
    scale.y = y;
    UpdateDrawMatrix();
}

void GraphicsDriver::UpdateDrawMatrix()
{
    drawmatrix.SetTRS(translation, Quat(rotation), scale);
}
