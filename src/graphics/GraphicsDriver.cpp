#include "graphics/GraphicsDriver.h"

#include "core/Debug.h"
#include "files/DriverRegistry.h"
#include "math/Quat.h"

namespace {
using Registry = DriverRegistry<GraphicsDriver>;
}

GraphicsDriver* GraphicsDriver::GetCurrent()
{
    if (Registry::Current() == nullptr)
    {
        GraphicsDriver* driver = Registry::MakeDefault();
        if (driver != nullptr)
        {
            // Current while it initialises: the contexts it makes record it.
            SetCurrent(driver);
            if (!driver->Initialize())
            {
                Registry::Forget(driver);
                driver->Release();
            }
        }
        // The text, two blanks included, is the one players have always seen.
        if (Registry::Current() == nullptr)
            Debug::Error("Failed to initialize graphics.  Your graphics hardware may not be supported.");
    }
    Debug::Assert(Registry::Current() != nullptr);
    return Registry::Current();
}

GraphicsDriver* GraphicsDriver::SetCurrent(GraphicsDriver* driver)
{
    return Registry::Exchange(driver);
}

GraphicsDriver::GraphicsDriver() = default;

GraphicsDriver::~GraphicsDriver()
{
    ReleaseTextures();
    Registry::Forget(this);
}

void GraphicsDriver::ReleaseTextures()
{
    // LATER(renderer): the current font and the built-in shaders are released here.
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
