// 2-D shapes of the built-in shaders gathered into one draw: the picture is
// byte for byte the one of every shape drawn alone, and whatever reads the
// target back, changes it or changes a texture an image reads sees every
// shape drawn before it, in order.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "graphics/Font.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Shader.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2GraphicsDriver.h"

namespace {
// The window, the render target in the second test and the row length given to PixelAt share this
// size, so a change here moves the edges the scene draws against.
const int Width = 320;
const int Height = 240;
const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const Rgba Black = {0, 0, 0, 255};
const Rgba Red = {255, 0, 0, 255};

// A texture of side x side texels of a pattern with partial alpha.
Ref<Texture> PatternTexture(int side, int seed)
{
    // Texels are stored row by row as RGBA, and the masks keep each value within a byte. Alpha
    // runs from 128 to 255, so an image blended over others shows what lies below. With seed 0,
    // texel (1, 1) is 37, 53, 22 with alpha 129.
    std::vector<unsigned char> texels;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            texels.insert(texels.end(), {static_cast<unsigned char>((x * 37 + seed) & 0xff),
                                         static_cast<unsigned char>((y * 53 + seed * 3) & 0xff),
                                         static_cast<unsigned char>(((x + y) * 11) & 0xff),
                                         static_cast<unsigned char>(128 + ((x * y + seed) & 0x7f))});
    Ref<Texture> texture = Ref<Texture>::Adopt(Texture::Create(side, side));
    texture->SetPixels(reinterpret_cast<const char*>(texels.data()));
    return texture;
}

class DrawingBatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, window.context);
        // The batching switch is reached through this driver class, so the tests need the cast to
        // succeed; a failed assertion here keeps the test body from running.
        driver = dynamic_cast<OpenGL2GraphicsDriver*>(GraphicsDriver::GetCurrent());
        ASSERT_NE(nullptr, driver);
        // Only shapes of the built-in shaders are gathered, and a null shader selects those.
        driver->SetShader(nullptr);
    }
    void TearDown() override
    {
        // A test that stops early may leave batching off or a colour, blend mode or transform set.
        // Both are put back here because the driver outlives the fixture.
        driver->batching = true;
        ResetDrawingState(driver);
        CheckGLError();
    }

    // What a scene draws into the window, with the shapes batched or each drawn alone.
    std::vector<unsigned char> Picture(bool batching, const std::function<void(Context*)>& scene)
    {
        // The switch is set before anything is drawn, so the whole picture, its clear included, is
        // made in one mode.
        driver->batching = batching;
        window.context->Enable();
        // Clear fills with the current draw colour, so black is set for the clear and white
        // afterwards for the scene to start from.
        driver->SetColor(0, 0, 0, 1);
        window.context->Clear(Buffer::Color);
        driver->SetColor(1, 1, 1, 1);
        scene(window.context);
        // Reading back makes the driver draw whatever is still gathered, so it has to come before
        // batching is switched back on for the next picture.
        std::vector<unsigned char> pixels = ReadColor(window.context, Buffer::Color);
        driver->batching = true;
        return pixels;
    }

    // Byte for byte, with the first pixel that differs.
    static ::testing::AssertionResult SamePicture(const std::vector<unsigned char>& alone,
                                                  const std::vector<unsigned char>& batched)
    {
        // The loop below indexes both pictures with the same offset, so unequal sizes must end the
        // comparison first.
        if (alone.size() != batched.size()) return ::testing::AssertionFailure() << "sizes differ";
        for (size_t i = 0; i < alone.size(); i += 4)
            for (int c = 0; c < 4; ++c)
                if (alone[i + c] != batched[i + c])
                {
                    // Four bytes make a pixel, so i / 4 is its index, and the remainder and
                    // quotient by Width give its place. Byte 1284 belongs to pixel 321, which is
                    // (1, 1) in a picture 320 wide.
                    Rgba a = PixelAt(alone, Width, static_cast<int>(i / 4 % Width), static_cast<int>(i / 4 / Width));
                    Rgba b = PixelAt(batched, Width, static_cast<int>(i / 4 % Width), static_cast<int>(i / 4 / Width));
                    return ::testing::AssertionFailure()
                           << "(" << i / 4 % Width << ", " << i / 4 / Width << ") is (" << b.r << "," << b.g << ","
                           << b.b << "," << b.a << ") batched, (" << a.r << "," << a.g << "," << a.b << "," << a.a
                           << ") drawn alone";
                }
        return ::testing::AssertionSuccess();
    }

    // Members are built in this order and destroyed in reverse, so the shader folder is in place
    // before the window's context exists and outlasts it.
    ShaderFolder shaders;
    WindowContext window{Width, Height};
    OpenGL2GraphicsDriver* driver = nullptr;
};
}

TEST_F(DrawingBatchTest, TheBatchedPictureIsTheOneOfShapesDrawnAlone)
{
    // Two different textures make neighbouring images in the scene switch texture between draws.
    Ref<Texture> small = PatternTexture(8, 1);
    Ref<Texture> large = PatternTexture(64, 7);
    Ref<Font> smooth = Ref<Font>::Adopt(Font::Load(DejaVuSans, 10));
    Ref<Font> lcd = Ref<Font>::Adopt(Font::Load(DejaVuSans, 9, Font::LCD));
    ASSERT_NE(nullptr, smooth);
    ASSERT_NE(nullptr, lcd);
    Ref<Buffer> target = Ref<Buffer>::Adopt(Buffer::Create(64, 48, 1, 0));
    ASSERT_NE(nullptr, target);

    // Every kind of shape in every blend mode, with fractional places, under
    // a turned and scaled draw matrix too, into the window and into a render
    // target whose picture is then drawn as an image.
    auto scene = [&](Context* c) {
        // The order decides which font each mode gets below: Solid, Shade and Mod2X use the smooth
        // one, Alpha and Light the LCD one.
        const int modes[] = {GraphicsDriver::Solid, GraphicsDriver::Alpha, GraphicsDriver::Shade,
                             GraphicsDriver::Light, GraphicsDriver::Mod2X};
        for (int m = 0; m < 5; ++m)
        {
            c->SetBlendMode(modes[m]);
            // Each mode has its own band, 20 pixels apart: the tops are 4, 24, 44, 64 and 84.
            float top = 4.0f + m * 20;
            for (int i = 0; i < 12; ++i)
            {
                c->SetColor(0.1f * i, 1 - 0.07f * i, 0.3f + m * 0.1f, 0.25f + 0.06f * i);
                // Every fourth rectangle is an outline, and the step of 9.3 puts most left edges
                // between pixels, where a rounding difference between the two ways of drawing
                // would show.
                c->DrawRect(4 + i * 9.3f, top, 7 + i % 3, 6 + i % 4, i % 4 == 3 ? 1 : 0);
                // Sloped lines alternate between including and leaving out their end point, so
                // both kinds fall between rectangles and points in the same sequence.
                c->DrawLine(120 + i * 3, top, 130 + i * 5, top + 12 + i % 3, i % 2 == 0);
                c->Plot(200 + i * 2.5f, top + i % 5);
            }
            c->SetColor(1, 0.8f, 0.6f, 0.7f);
            c->DrawImage(small, 220, top, 16, 12);
            // A negative width at a half-pixel place, followed by an image shrunk to 3 by 1,
            // covers mirrored and reduced sampling as well as plain scaling.
            c->DrawImage(large, 240.5f, top, -20, 18);
            c->DrawImage(small, 270, top + 2, 3, 1);
            c->SetFont(m % 2 == 0 ? smooth.Get() : lcd.Get());
            c->DrawText("Batched: shapes, Images & Text!", 4, top + 10, 1);
            c->DrawShadowedText("shadow", 250, top + 8);
        }
        c->SetBlendMode(GraphicsDriver::Alpha);
        // The transform changes after many shapes have been issued. Those shapes must keep the
        // matrix they were drawn under, and the ones below must use the new one.
        c->SetTranslation(160, 170);
        c->SetRotation(30);
        c->SetScale(1.5f, 0.75f);
        for (int i = 0; i < 8; ++i)
        {
            c->SetColor(0.9f, 0.2f * i, 0.5f, 0.6f);
            c->DrawRect(-30 + i * 7, -10, 6, 9);
            c->DrawImage(small, -40 + i * 11, 12, 10, 10);
        }
        c->SetFont(smooth);
        c->DrawText("turned", -20, 30);
        // The neutral transform is needed by the edge shapes that follow, and by the second run of
        // this scene, which has to start from the same state as the first.
        c->SetTranslation(0, 0);
        c->SetRotation(0);
        c->SetScale(1, 1);

        // Shapes on and past the window's edges between shapes well inside,
        // each overlapping the one before: one draw splits where shapes reach
        // out of the target, and the overlaps show the order kept.
        c->SetBlendMode(GraphicsDriver::Solid);
        // Even steps touch the top and left edges exactly at 0, odd steps reach past them by 3 and
        // 2.5 pixels. Each is followed by an overlapping rectangle well inside, so a wrong order
        // changes the colour of the overlap.
        for (int i = 0; i < 6; ++i)
        {
            c->SetColor(0.15f * i, 0.9f - 0.1f * i, 0.4f, 1);
            c->DrawRect(100 + i * 5.0f, i % 2 == 0 ? 0.0f : -3.0f, 9, 7);
            c->DrawRect(103 + i * 5.0f, 4, 9, 7);
            c->DrawRect(i % 2 == 0 ? 0.0f : -2.5f, 140 + i * 4.0f, 6, 6);
            c->DrawRect(3, 142 + i * 4.0f, 6, 6);
            // The line starts at x = 316 and ends at 326, so it crosses the right edge at 320.
            c->DrawLine(Width - 4.0f, 120 + i * 3.0f, Width + 6.0f, 124 + i * 3.0f, true);
            // The points run from x = 314 to 324 in steps of 2, so the last three lie outside the
            // window.
            c->Plot(Width - 6.0f + i * 2, 130);
            c->DrawImage(small, Width - 10.0f + i, Height - 8.0f + i, 12, 12);
        }

        // The calls on c go to whichever target is enabled, so from here until c->Enable() they
        // draw into the 64 by 48 render target.
        target->Enable();
        c->SetColor(0.2f, 0.3f, 0.4f, 1);
        target->Clear(Buffer::Color);
        c->SetBlendMode(GraphicsDriver::Solid);
        for (int i = 0; i < 10; ++i)
        {
            c->SetColor(0.1f * i, 0.5f, 1 - 0.1f * i, 1);
            c->DrawRect(i * 6.0f, i * 4.0f, 9, 7);
            c->Plot(60, i * 4.0f);
        }
        c->DrawImage(small, 40, 30, 16, 16);
        c->DrawText("fb", 2, 30);
        // The window has to be the target again before the render target's texture is read as an
        // image. White keeps the image untinted, and at (250, 180) it ends at (314, 228), inside
        // the window.
        c->Enable();
        c->SetColor(1, 1, 1, 1);
        c->DrawImage(target->GetColorTexture(0), 250, 180);
    };
    // Both runs share one scene, its textures, fonts and render target, so batching is the only
    // thing that differs between the pictures.
    std::vector<unsigned char> alone = Picture(false, scene);
    std::vector<unsigned char> batched = Picture(true, scene);
    EXPECT_TRUE(SamePicture(alone, batched));
    // A picture of nothing would be the same twice.
    EXPECT_FALSE(NearColor(Black, PixelAt(batched, Width, 8, 7)));
}

TEST_F(DrawingBatchTest, WhatReadsOrChangesTheTargetSeesEveryShapeDrawnBefore)
{
    Ref<Buffer> buffer = Ref<Buffer>::Adopt(Buffer::Create(Width, Height, 1, 0));
    ASSERT_NE(nullptr, buffer);
    Ref<Texture> texture = PatternTexture(4, 0);
    const std::vector<unsigned char> white(4 * 4 * 4, 255);
    // The window is read through its back buffer's colour and a render target through its first
    // colour attachment, so the same lambda serves both.
    auto pixel = [](Buffer* target, int x, int y) {
        return PixelAt(ReadColor(target, target->IsBackBuffer() ? Buffer::Color : Buffer::Color0), Width, x, y);
    };
    struct Case
    {
        const char* name;
        Buffer* target;
        // Runs after a red rectangle over (10, 10)-(19, 19) and answers the pixel at (15, 15).
        std::function<Rgba(Buffer*)> after;
        Rgba expected;
    };
    const Case cases[] = {
        {"the window read back", window.context, [&](Buffer* t) { return pixel(t, 15, 15); }, Red},
        {"a render target read back", buffer.Get(), [&](Buffer* t) { return pixel(t, 15, 15); }, Red},
        {"a render target's texture read",
         buffer.Get(),
         [&](Buffer* t) {
             // The whole texture is fetched, so the vector must hold four bytes for every pixel of
             // the target before GetPixels writes into it.
             std::vector<unsigned char> texels(static_cast<size_t>(Width) * Height * 4);
             t->GetColorTexture(0)->GetPixels(reinterpret_cast<char*>(texels.data()));
             return PixelAt(texels, Width, 15, 15);
         },
         Red},
        {"a switch to another target and back",
         window.context,
         [&](Buffer* t) {
             // The red rectangle must land in the window before the switch. If it were held back
             // until later, it would be drawn into the other target and the window would stay
             // black here.
             buffer->Enable();
             t->Enable();
             return pixel(t, 15, 15);
         },
         Red},
        {"a clear after it",
         window.context,
         [&](Buffer* t) {
             // A rectangle held back past the clear would cover the blue again, so a blue pixel
             // shows that the clear came second.
             driver->SetColor(0, 0, 1, 1);
             t->Clear(Buffer::Color);
             return pixel(t, 15, 15);
         },
         {0, 0, 255, 255}},
        {"a script shader's rectangle over it",
         window.context,
         [&](Buffer* t) {
             Ref<Shader> shader = Ref<Shader>::Adopt(Shader::Load("./Shaders/Drawing/drawprimitive.shader"));
             driver->SetColor(0, 1, 0, 1);
             driver->SetShader(shader);
             // This covers (15, 15) to (24, 24), which includes the pixel tested. Green is seen
             // only if the gathered red rectangle was drawn before the script shader's one.
             driver->DrawRect(15, 15, 10, 10, 0);
             driver->SetShader(nullptr);
             return pixel(t, 15, 15);
         },
         {0, 255, 0, 255}},
        {"an image over it whose texture then turns white",
         window.context,
         [&](Buffer* t) {
             driver->SetColor(1, 1, 1, 1);
             // The image starts at (14, 14) in its own size, so pixel (15, 15) shows texel (1, 1).
             // Were the draw put off past SetPixels, that pixel would be white.
             driver->DrawImage(texture, 14, 14, 4, 4);
             texture->SetPixels(reinterpret_cast<const char*>(white.data()));
             return pixel(t, 15, 15);
         },
         // Texel (1, 1) of the pattern.
         {37, 53, 22, 255}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        test.target->Enable();
        driver->SetColor(0, 0, 0, 1);
        test.target->Clear(Buffer::Color);
        driver->SetColor(1, 0, 0, 1);
        driver->DrawRect(10, 10, 10, 10, 0);
        Rgba seen = test.after(test.target);
        // Copying the alpha leaves only the colour to be compared; the pattern texel, for
        // instance, has alpha 129 while its case lists 255.
        seen.a = test.expected.a;
        EXPECT_TRUE(NearColor(test.expected, seen));
    }
    window.context->Enable();

    // A screenshot of the window: its first pixel, the bottom-left one, in blue, green, red.
    TempDir folder;
    std::string file = folder / "shot.tga";
    driver->SetColor(0, 0, 0, 1);
    window.context->Clear(Buffer::Color);
    driver->SetColor(1, 0, 0, 1);
    // The rectangle fills rows 236 to 239 at the left edge, so the bottom-left pixel is red while
    // the window's top-left one stays black. A file written from the wrong end would start with
    // black.
    window.context->DrawRect(0, Height - 4, 4, 4);
    {
        PrintCapture quiet;
        ASSERT_TRUE(window.context->Screenshot(file));
    }
    std::FILE* tga = std::fopen(file.c_str(), "rb");
    ASSERT_NE(nullptr, tga);
    // An uncompressed TGA file without an ID field or colour map has an 18-byte header, so the
    // first pixel's blue, green and red are bytes 18, 19 and 20.
    unsigned char start[18 + 3] = {};
    EXPECT_EQ(sizeof(start), std::fread(start, 1, sizeof(start), tga));
    std::fclose(tga);
    EXPECT_EQ(0, start[18]);
    EXPECT_EQ(0, start[19]);
    EXPECT_EQ(255, start[20]);
}
