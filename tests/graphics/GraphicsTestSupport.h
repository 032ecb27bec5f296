#pragma once
// Rendering tests run the real OpenGL 4 driver on Mesa's software renderer under Xvfb.
// Windows stay hidden: GL draws into them all the same, and no other program on the
// display takes their focus.
#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/Buffer.h"
#include "graphics/Context.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Texture.h"
#include "platform/Window.h"
#include "support/TestSupport.h"

struct Rgba
{
    int r, g, b, a;
};

inline Rgba PixelAt(const std::vector<unsigned char>& pixels, int width, int x, int y)
{
    const unsigned char* p = pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Software rendering rounds colour conversions either way.
inline ::testing::AssertionResult NearColor(const Rgba& expected, const Rgba& actual)
{
    auto close = [](int a, int b) { return std::abs(a - b) <= 1; };
    if (close(expected.r, actual.r) && close(expected.g, actual.g) && close(expected.b, actual.b) &&
        close(expected.a, actual.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.r << "," << expected.g << "," << expected.b << ","
                                         << expected.a << ") but got (" << actual.r << "," << actual.g << ","
                                         << actual.b << "," << actual.a << ")";
}

// Every pixel of an RGBA byte image.
inline ::testing::AssertionResult AllPixels(const std::vector<unsigned char>& pixels, const Rgba& expected)
{
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
    {
        ::testing::AssertionResult result =
            NearColor(expected, {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]});
        if (!result) return result << " at pixel " << i / 4;
    }
    return ::testing::AssertionSuccess();
}

// A 4 x 4 RGBA texture of one opaque colour.
inline Ref<Texture> SolidTexture(unsigned char r, unsigned char g, unsigned char b)
{
    const int side = 4;
    Ref<Texture> texture = Ref<Texture>::Adopt(Texture::Create(side, side, Texture::RGBA, 0, 1, 0));
    if (texture == nullptr) return texture;
    std::vector<unsigned char> texels(side * side * 4);
    for (size_t i = 0; i < texels.size(); i += 4)
    {
        texels[i] = r;
        texels[i + 1] = g;
        texels[i + 2] = b;
        texels[i + 3] = 255;
    }
    texture->SetPixels(reinterpret_cast<const char*>(texels.data()));
    return texture;
}

inline std::vector<unsigned char> ReadColor(Buffer* buffer, int component = Buffer::Color0)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(buffer->GetWidth()) * buffer->GetHeight() * 4, 0xEE);
    buffer->GetPixels(reinterpret_cast<char*>(pixels.data()), component);
    return pixels;
}

// Clears the target black, lets draw draw in white through the context, and
// reads the colour back (a window's back buffer or a frame buffer's first target).
inline std::vector<unsigned char> DrawWhiteOnBlack(Context* context, Buffer* target,
                                                   const std::function<void(Context*)>& draw)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    target->Enable();
    driver->SetColor(0, 0, 0, 1);
    target->Clear(Buffer::Color);
    driver->SetColor(1, 1, 1, 1);
    draw(context);
    return ReadColor(target, target->IsBackBuffer() ? Buffer::Color : Buffer::Color0);
}

// The driver's neutral 2-D state (white, solid, no transform, no second
// colour), which a test that changed it gives back to the tests that follow
// in the same process.
inline void ResetDrawingState(GraphicsDriver* driver)
{
    driver->SetColor(1, 1, 1, 1);
    driver->SetColor2(0, 0, 0, 0);
    driver->SetBlendMode(GraphicsDriver::Solid);
    driver->SetTranslation(0, 0);
    driver->SetRotation(0);
    driver->SetScale(1, 1);
}

inline std::vector<float> ReadDepth(Buffer* buffer)
{
    std::vector<float> depths(static_cast<size_t>(buffer->GetWidth()) * buffer->GetHeight(), -1.0f);
    buffer->GetPixels(reinterpret_cast<char*>(depths.data()), Buffer::Depth);
    return depths;
}

// A hidden window with its context; both released at the end of the scope.
class WindowContext
{
public:
    WindowContext(int width, int height, int samples = 0)
    {
        window = Window::Create("test", 0, 0, width, height, Window::Hidden);
        if (window != nullptr) context = Context::Create(window, samples);
    }
    ~WindowContext()
    {
        if (context != nullptr) context->Release();
        if (window != nullptr) window->Release();
    }
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    Window* window = nullptr;
    Context* context = nullptr;
};

// A working folder whose Shaders folder links to the engine's own
// (assets/Shaders), so that the built-in drawing shaders load from it as they
// do from a game's folder. The working folder before comes back at the end.
class ShaderFolder
{
public:
    ShaderFolder()
    {
        std::filesystem::create_directory_symlink(std::string(ORVANTESK_SOURCE_DIR) + "/assets/Shaders",
                                                  folder / "Shaders");
        working = std::make_unique<ScopedWorkingFolder>(folder.Path());
    }

    TempDir folder;

private:
    std::unique_ptr<ScopedWorkingFolder> working;
};
