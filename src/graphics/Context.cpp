#include "graphics/Context.h"

#include "core/Debug.h"
#include "core/Ref.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"
#include "graphics/TgaImage.h"
#include "platform/Window.h"
#include "steam/Steamworks.h"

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
    // The queries' objects live in this context: they go with it.
    while (OcclusionQuery* query = occlusionqueries.Front()) delete query;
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

void Context::Sync(bool)
{
    Steamworks::UpdateControllers();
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

void Context::SetShader(Shader* shader)
{
    GraphicsDriver::GetCurrent()->SetShader(shader);
}

Shader* Context::GetShader()
{
    return Shader::GetCurrent();
}

void Context::SetBlendMode(int mode)
{
    driver->SetBlendMode(mode);
}

int Context::GetBlendMode()
{
    return driver->blendmode;
}

// The two texts name the script functions (SetColor, SetDepth) as scripts have always seen them.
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

std::string Context::ScreenshotPath(const std::string& path)
{
    if (!path.empty()) return path;
    std::string appdata = FileSystem::GetAppDataPath();
    if (appdata.empty()) return "";
    std::string folder = appdata + "/" + System::GetApplicationName() + "/Screenshots";
    std::string file;
    for (int n = 1;; ++n)
    {
        file = folder + "/screenshot" + String::FromInt(n) + ".tga";
        if (FileSystem::GetFileType(file) == 0) break;
    }
    if (FileSystem::GetFileType(folder) != FileSystem::Dir) FileSystem::CreateDir(folder, true);
    return file;
}

bool Context::WriteScreenshot(const std::string& file, int width, int height, PixelReader read)
{
    System::Print("Writing screenshot \"" + file + "\"...");
    Ref<Stream> stream = Ref<Stream>::Adopt(FileSystem::WriteFile(file));
    if (stream == nullptr) return ScreenshotFailed(file);
    TgaImage image;
    if (!image.Allocate(width, height))
    {
        System::Print("Failed to allocate screenshot memory.");
        return false;
    }
    read(image.GetPixels(), width, height);
    bool written = image.Write(*stream);
    stream = nullptr;  // closed before anyone else opens the file
    if (!written) return ScreenshotFailed(file);
    Steamworks::AddScreenshot(file, width, height);
    System::Print("Saved screenshot \"" + file + "\".");
    return true;
}

bool Context::ScreenshotFailed(const std::string& file)
{
    System::Print("Failed to write screenshot \"" + file + "\".");
    return false;
}
