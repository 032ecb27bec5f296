/*
 * Implements the driver-independent half of a window's context. 2-D calls pass to the driver,
 * which holds the colour, font, blend mode and transform, so contexts of one driver share that
 * state. Create ties window and context together through the window's listener slot, and either
 * side may go first: the destructor clears the slot, DetachWindow the window pointer. Screenshots
 * take two steps for derived classes, ScreenshotPath to choose the file and WriteScreenshot to
 * read and save the pixels. The store and the scene are reached through hook tables, whose entries
 * are tested for null before use.
 */
#include "graphics/Context.h"

#include <cmath>
#include <vector>

#include "core/Debug.h"
#include "core/Ref.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "core/Time.h"
#include "files/FileSystem.h"
#include "graphics/ContextHooks.h"
#include "graphics/Font.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/SceneHooks.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"
#include "graphics/TgaImage.h"
#include "platform/Window.h"

namespace {
// The default font: Arial where a game or the system has it, else DejaVu
// Sans, a free font every installation of the engine has. No font file is
// shipped under another font's name.
const char* const DefaultFontName = "Arial.ttf";
const char* const GameDefaultFont = "Fonts/Arial.ttf";
const char* const FallbackFontName = "DejaVuSans.ttf";
const int DefaultFontSize = 10;  // points
// The statistics overlay: the frame rate it counts against, and its line spacing in pixels.
const float StatsFrameRate = 60;
const float StatsLineSpacing = 18;

Font* LoadDefaultFont(const std::string& path)
{
    return Font::Load(path, DefaultFontSize, Font::Smooth, Font::English, 0);
}

// Arial from the fonts folder (the game's Fonts/, which may live in a
// package, first), else the fallback from the fonts folder. When neither is
// there, loading the game's Fonts/Arial.ttf still runs, so that the failure
// is reported.
Font* LoadDefaultFont()
{
    std::string arial = Font::FindFontFile(DefaultFontName);
    Font* font = arial.empty() ? nullptr : LoadDefaultFont(arial);
    if (font != nullptr) return font;
    std::string fallback = Font::FindFontFile(FallbackFontName);
    if (!fallback.empty()) return LoadDefaultFont(fallback);
    // An empty name means no Arial was found, so the fixed path is tried for its failure report.
    // An Arial that was found but did not load has had its attempt, and null is returned.
    return arial.empty() ? LoadDefaultFont(GameDefaultFont) : nullptr;
}
}

Context* Context::Create(Window* window, int samples)
{
    Debug::Assert(window != nullptr);
    // The listener slot holds one object, so an occupied slot means the window cannot take another
    // context.
    if (window->GetListener() != nullptr) Debug::Error("Window already has a context.");
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    if (driver == nullptr || !driver->IsReady()) return nullptr;
    Context* context = driver->CreateContext(window, samples);
    if (context != nullptr) context->Enable();
    // When the driver refuses, this stores null, which leaves the window free for a later attempt.
    window->SetListener(context);
    return context;
}

Context* Context::GetCurrent()
{
    return GraphicsDriver::GetCurrent()->currentcontext;
}

void Context::SetCurrent(Context* context)
{
    // Null is ignored: the context that was current stays current.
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
    // After DetachWindow the pointer is null and the destroyed window is not touched. The
    // comparison leaves a listener alone that has since been set to another object.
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
    if (ContextHooks::current.beforesync != nullptr) ContextHooks::current.beforesync();
}

void Context::DrawShadowedText(const std::string& text, float x, float y)
{
    // The shadow goes first so that the white text covers it where the two overlap.
    SetColor(0, 0, 0, 1);
    DrawText(text, x + 1, y + 1, 1);
    SetColor(1, 1, 1, 1);
    DrawText(text, x, y, 1);
}

void Context::DrawStats(float x, float y, bool extended)
{
    // Set ahead of the checks below, so the blend mode ends up Alpha even when no line is drawn.
    SetBlendMode(GraphicsDriver::Alpha);
    // Dropping the fraction keeps the lines on whole pixel rows: y = 10.7 puts them at 10, 28, 46
    // and so on.
    float top = std::trunc(y);
    Font* font = GetFont();
    WorldStatistics world;
    SceneHooks& scene = SceneHooks::current;
    // Filling the statistics and learning whether there are any is one call; its false ends the
    // overlay before any text is built.
    if (scene.worldstatistics == nullptr || !scene.worldstatistics(world) || font == nullptr) return;

    std::vector<std::string> lines = {
        "FPS: " + String::FromDouble(Time::UPS(StatsFrameRate)),
        String::FromInt(world.polygons) + " polygons",
        String::FromInt(world.shadowpolygons) + " shadow polygons",
        String::FromInt(world.lightsdrawn) + " lights drawn",
        String::FromInt(world.shadowsrendered) + " shadows rendered",
    };
    if (extended)
    {
        // Script memory is part of the process total, so it is subtracted there and shown on its
        // own line: 100 in all with 30 for scripts reads 70 and 30. Without the hook it counts as
        // 0.
        long scriptmemory = scene.scriptmemory != nullptr ? scene.scriptmemory() : 0;
        lines.push_back(String::FromInt(world.batches) + " batches");
        lines.push_back(String::FromInt(world.drawcalls) + " draw calls");
        lines.push_back("Render time: " + String::FromInt(world.rendertime));
        lines.push_back("Update time: " + String::FromInt(world.updatetime));
        lines.push_back("Memory usage: " + String::FromLong(System::GetMemoryUsage() - scriptmemory));
        lines.push_back("Script memory usage: " + String::FromLong(scriptmemory));
    }
    // There are five lines, or eleven when extended, so the last one starts 72 or 180 pixels below
    // the top.
    for (size_t line = 0; line < lines.size(); ++line)
        DrawShadowedText(lines[line], x, top + StatsLineSpacing * static_cast<float>(line));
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

void Context::SetFont(Font* font)
{
    Debug::Assert(font != nullptr);
    GraphicsDriver* graphics = GraphicsDriver::GetCurrent();
    // Setting the current font again returns early, before the next line drops the driver's
    // reference to it.
    if (font == graphics->font) return;
    graphics->font = nullptr;
    // The old font is already gone at this point, so a font made by another driver leaves the slot
    // empty and GetFont falls back to the default.
    if (font->driver == graphics) graphics->font.Reset(font);
}

Font* Context::GetFont()
{
    GraphicsDriver* graphics = GraphicsDriver::GetCurrent();
    // Adopt takes over the reference that loading returned instead of adding one. If nothing
    // loads, the slot stays null and the next call tries again.
    if (graphics->font == nullptr) graphics->font = Ref<Font>::Adopt(LoadDefaultFont());
    return graphics->font;
}

void Context::DrawText(const std::string& text, float x, float y, float kerning)
{
    GraphicsDriver* graphics = GraphicsDriver::GetCurrent();
    // GetFont is virtual and may load a file, so it is called just when no font is set. If that
    // fails too, the text is silently dropped.
    Font* font = graphics->font != nullptr ? graphics->font.Get() : GetFont();
    if (font != nullptr) font->DrawText(text, x, y, kerning);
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
    // Nulling the pointer also tells the destructor that there is no listener slot left to clear.
    window = nullptr;
}

std::string Context::ScreenshotPath(const std::string& path)
{
    if (!path.empty()) return path;
    std::string appdata = FileSystem::GetAppDataPath();
    // The empty name means there is nowhere to write; callers have to test for it before going on.
    if (appdata.empty()) return "";
    std::string folder = appdata + "/" + System::GetApplicationName() + "/Screenshots";
    std::string file;
    // Numbers are tried upwards from 1 and the first free one wins, so gaps are refilled: with
    // screenshot1 and screenshot3 on disk the result is screenshot2.
    for (int n = 1;; ++n)
    {
        file = folder + "/screenshot" + String::FromInt(n) + ".tga";
        if (FileSystem::GetFileType(file) == 0) break;
    }
    // Creating the folder can wait until after the search, because in a missing folder no file
    // exists and number 1 is free at once.
    if (FileSystem::GetFileType(folder) != FileSystem::Dir) FileSystem::CreateDir(folder, true);
    return file;
}

bool Context::WriteScreenshot(const std::string& file, int width, int height, PixelReader read)
{
    System::Print("Writing screenshot \"" + file + "\"...");
    // The file is opened before any pixel memory is taken, so an unwritable path fails early.
    Ref<Stream> stream = Ref<Stream>::Adopt(FileSystem::WriteFile(file));
    if (stream == nullptr) return ScreenshotFailed(file);
    TgaImage image;
    if (!image.Allocate(width, height))
    {
        System::Print("Failed to allocate screenshot memory.");
        return false;
    }
    // The reader fills the image's own buffer directly, in the row order PixelReader promises, so
    // no second copy of the frame is needed.
    read(image.GetPixels(), width, height);
    bool written = image.Write(*stream);
    stream = nullptr;  // closed before anyone else opens the file
    if (!written) return ScreenshotFailed(file);
    // The hook runs for complete files alone, and its answer is ignored: a refusal there does not
    // make the screenshot fail.
    if (ContextHooks::current.screenshotwritten != nullptr)
        ContextHooks::current.screenshotwritten(file, width, height);
    System::Print("Saved screenshot \"" + file + "\".");
    return true;
}

bool Context::ScreenshotFailed(const std::string& file)
{
    System::Print("Failed to write screenshot \"" + file + "\".");
    return false;
}
