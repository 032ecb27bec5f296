// 2-D drawing on the OpenGL 4 driver, read back from a window's back buffer
// and from a render target: which pixels rectangles, lines, points and
// images cover, blending, the 2-D transform, and that every operation leaves
// the current shader and the blend state as it found them.
#include <functional>
#include <string>

#include "core/Ref.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL.h"

namespace {
const int Width = 48;
const int Height = 32;
const Rgba Black = {0, 0, 0, 255};
const Rgba White = {255, 255, 255, 255};

struct PixelRect
{
    int x, y, width, height;
};

// Every pixel inside one of the rectangles has the colour, every other one is black.
::testing::AssertionResult Covers(const std::vector<unsigned char>& pixels, const std::vector<PixelRect>& lit,
                                  const Rgba& colour = White)
{
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
        {
            bool inside = false;
            for (const PixelRect& r : lit)
                inside = inside || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
            ::testing::AssertionResult result = NearColor(inside ? colour : Black, PixelAt(pixels, Width, x, y));
            if (!result) return result << " at (" << x << ", " << y << ")";
        }
    return ::testing::AssertionSuccess();
}

struct CoverageCase
{
    const char* name;
    std::function<void(Context*)> draw;
    std::vector<PixelRect> lit;
};

class DrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, window.context);
        driver = GraphicsDriver::GetCurrent();
    }
    void TearDown() override
    {
        driver->SetColor(1, 1, 1, 1);
        driver->SetBlendMode(GraphicsDriver::Solid);
        driver->SetTranslation(0, 0);
        driver->SetRotation(0);
        driver->SetScale(1, 1);
        CheckGLError();
    }

    // Clears the target black, draws in white and reads the colour back.
    std::vector<unsigned char> Draw(Buffer* target, const std::function<void(Context*)>& draw)
    {
        target->Enable();
        driver->SetColor(0, 0, 0, 1);
        target->Clear(Buffer::Color);
        driver->SetColor(1, 1, 1, 1);
        draw(window.context);
        return ReadColor(target, target->IsBackBuffer() ? Buffer::Color : Buffer::Color0);
    }

    ShaderFolder shaders;
    WindowContext window{Width, Height};
    GraphicsDriver* driver = nullptr;
};

// A texture of width x height whose texels are given as RGBA bytes.
Ref<Texture> MakeTexture(int width, int height, const std::vector<unsigned char>& texels)
{
    Ref<Texture> texture = Ref<Texture>::Adopt(Texture::Create(width, height));
    texture->SetPixels(reinterpret_cast<const char*>(texels.data()));
    return texture;
}
}

TEST_F(DrawingTest, ShapesCoverWholePixelsOnWindowsAndRenderTargets)
{
    const std::vector<CoverageCase> cases = {
        {"filled rectangle", [](Context* c) { c->DrawRect(10, 10, 10, 5); }, {{10, 10, 10, 5}}},
        {"outline", [](Context* c) { c->DrawRect(10, 10, 10, 5, 1); },
         {{10, 10, 10, 1}, {10, 14, 10, 1}, {10, 10, 1, 5}, {19, 10, 1, 5}}},
        {"outline of negative width", [](Context* c) { c->DrawRect(20, 10, -10, 5, 1); },
         {{10, 10, 10, 1}, {10, 14, 10, 1}, {10, 10, 1, 5}, {19, 10, 1, 5}}},
        {"rectangle of negative height", [](Context* c) { c->DrawRect(10, 20, 5, -5); }, {{10, 15, 5, 5}}},
        {"zero width", [](Context* c) { c->DrawRect(10, 10, 0, 5); }, {}},
        {"zero height", [](Context* c) { c->DrawRect(10, 10, 5, 0, 1); }, {}},
        {"one pixel", [](Context* c) { c->DrawRect(10, 10, 1, 1); }, {{10, 10, 1, 1}}},
        {"one column: a line without its end point", [](Context* c) { c->DrawRect(10, 10, 1, 5); },
         {{10, 10, 1, 4}}},
        {"one row", [](Context* c) { c->DrawRect(3, 7, 6, 1); }, {{3, 7, 5, 1}}},
        {"line without end point", [](Context* c) { c->DrawLine(2, 3, 12, 3, false); }, {{2, 3, 10, 1}}},
        {"line with end point", [](Context* c) { c->DrawLine(2, 3, 12, 3, true); }, {{2, 3, 11, 1}}},
        {"line drawn backwards", [](Context* c) { c->DrawLine(30, 20, 30, 12, false); }, {{30, 13, 1, 8}}},
        {"line of one point", [](Context* c) { c->DrawLine(5, 5, 5, 5, false); }, {{5, 5, 1, 1}}},
        {"plot", [](Context* c) { c->Plot(7, 9); }, {{7, 9, 1, 1}}},
        {"plot at the corner", [](Context* c) { c->Plot(0, 0); }, {{0, 0, 1, 1}}},
        {"whole target", [](Context* c) { c->DrawRect(0, 0, Width, Height); }, {{0, 0, Width, Height}}},
        {"translated", [](Context* c) {
             c->SetTranslation(3, 4);
             c->DrawRect(0, 0, 2, 2);
             c->SetTranslation(0, 0);
         }, {{3, 4, 2, 2}}},
        {"scaled", [](Context* c) {
             c->SetScale(2, 2);
             c->DrawRect(1, 1, 3, 2);
             c->SetScale(1, 1);
         }, {{1, 1, 6, 4}}},
        {"rotated a quarter turn about its translation", [](Context* c) {
             c->SetTranslation(30, 10);
             c->SetRotation(90);
             c->DrawRect(0, 0, 6, 3);
             c->SetRotation(0);
             c->SetTranslation(0, 0);
         }, {{27, 10, 3, 6}}},
    };
    Ref<Buffer> buffer = Ref<Buffer>::Adopt(Buffer::Create(Width, Height, 1, 0));
    ASSERT_NE(nullptr, buffer);
    for (Buffer* target : {static_cast<Buffer*>(window.context), buffer.Get()})
        for (const CoverageCase& test : cases)
        {
            SCOPED_TRACE(std::string(test.name) + (target->IsBackBuffer() ? " on the window" : " on a render target"));
            EXPECT_TRUE(Covers(Draw(target, test.draw), test.lit));
            EXPECT_EQ(nullptr, Shader::GetCurrent());
        }
}
