#include "graphics/Context.h"

#include "core/Debug.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Texture.h"
#include "platform/Window.h"

Context* Context::Create(Window* window, int samples)
{
    Debug::Assert(window != nullptr);
    if (window->GetListener() != nullptr) Debug::Error("Window already has a context.");
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    if (driver == nullptr || !driver->IsReady()) return nullptr;
    Context* context = driver->CreateContext(window, samples);
    if (context != nullptr) context->Enable();
    window->SetListener(context);
    return context;
}

Context* Context::GetCurrent()
{
    return GraphicsDriver::GetCurrent()->currentcontext;
}

void Context::SetCurrent(Context* context)
{
    if (context != nullptr) context->Enable();
}

Context::Context(Window* window) : window(window)
{
    backbuffer = true;
    SetClass(ContextClass);
}

Context::~Context()
{
    if (window != nullptr && window->GetListener() == this) window->SetListener(nullptr);
}

std::string Context::Debug()
{
    return "{window=" + Object::GetAddress(window) + "}";
}

bool Context::Screenshot(const std::string&)
{
    return false;
}

void Context::DrawRect(float x, float y, float width, float height, int style)
{
    GraphicsDriver::GetCurrent()->DrawRect(x, y, width, height, style);
}

void Context::DrawLine(float x1, float y1, float x2, float y2, bool drawendpoint)
{
    GraphicsDriver::GetCurrent()->DrawLine(x1, y1, x2, y2, drawendpoint);
}

void Context::Plot(float x, float y)
{
    GraphicsDriver::GetCurrent()->Plot(x, y);
}

void Context::DrawImage(Texture* texture, float x, float y)
{
    Debug::Assert(texture != nullptr);
    DrawImage(texture, x, y, static_cast<float>(texture->GetWidth(0)), static_cast<float>(texture->GetHeight(0)));
}

void Context::DrawImage(Texture* texture, float x, float y, float width, float height)
{
    Debug::Assert(texture != nullptr);
    GraphicsDriver::GetCurrent()->DrawImage(texture, x, y, width, height);
}

Vec4 Context::GetColor()
{
    return driver->drawcolor;
}

void Context::SetTranslation(float x, float y)
{
    GraphicsDriver::GetCurrent()->SetTranslation(x, y);
}

void Context::SetRotation(float angle)
{
    GraphicsDriver::GetCurrent()->SetRotation(angle);
}

void Context::SetScale(float x, float y)
{
    GraphicsDriver::GetCurrent()->SetScale(x, y);
}

void Context::SetBlendMode(int mode)
{
    driver->SetBlendMode(mode);
}

int Context::GetBlendMode()
{
    return driver->blendmode;
}

bool Context::SetColorTexture(Texture*, int, int)
{
    Debug::Error("Can't call SetColor() for a graphics context");
}

bool Context::SetDepthTexture(Texture*, int)
{
    Debug::Error("Can't call SetDepth() for a graphics context");
}

void Context::DetachWindow()
{
    window = nullptr;
}
