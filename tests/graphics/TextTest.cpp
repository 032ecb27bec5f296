// Text on the OpenGL 4 driver, read back from a window's back buffer and from
// a render target: glyph pixels of DejaVu Sans in each style, where glyphs of
// chosen metrics land and how far apart with each kerning and 2-D transform,
// a script's shader, and the shader and blend state text leaves behind.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "core/Ref.h"
#include "files/FileSystem.h"
#include "fixtures/TrueTypeWriter.h"
#include "graphics/Font.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Shader.h"
#include "graphics/opengl/OpenGL.h"

namespace {
const int Width = 64;
const int Height = 32;
const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// At 12 points (16 pixels to the em) a font of 16 units to the em has one unit to the pixel.
const int BoxFontSize = 12;

// Glyphs that are boxes on whole pixels, so that text of them covers whole
// pixels: "M" sets the height (12), "a" and "b" differ in bearings and advance.
TestFont PixelBoxFont()
{
    TestFont font;
    font.unitsperem = 16;
    font.ascender = 14;
    font.descender = -2;
    font.glyphs = {{'M', 1, 0, 7, 12, 8}, {'a', 1, 0, 6, 9, 8}, {'b', 0, -2, 4, 7, 6}};
    return font;
}

struct PixelRect
{
    int x, y, width, height;
};

// Every pixel inside one of the rectangles is white, every other one black.
::testing::AssertionResult Covers(const std::vector<unsigned char>& pixels, const std::vector<PixelRect>& lit)
{
    const Rgba black = {0, 0, 0, 255};
    const Rgba white = {255, 255, 255, 255};
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
        {
            bool inside = false;
            for (const PixelRect& r : lit)
                inside = inside || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
            Rgba expected = inside ? white : black;
            Rgba seen = PixelAt(pixels, Width, x, y);
            seen.a = expected.a;  // a window's alpha is whatever blending left
            ::testing::AssertionResult result = NearColor(expected, seen);
            if (!result) return result << " at (" << x << ", " << y << ")";
        }
    return ::testing::AssertionSuccess();
}

// A glyph pixel's coverage from 0 to 1: LCD glyphs keep their three
// sub-pixel coverages inverted, which the LCD shader averages.
float Coverage(const Font& font, const Character& glyph, int i, int j)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(glyph.bitmap->GetBuffer());
    if (font.style != Font::LCD) return bytes[j * glyph.width + i] / 255.0f;
    const unsigned char* pixel = bytes + (j * glyph.width + i) * 3;
    return (765 - pixel[0] - pixel[1] - pixel[2]) / 765.0f;
}

// The grey levels white text at (x, y) leaves on black: each glyph's
// coverage at its place, blended over what is below, or without blending
// drawn wherever the glyph touches the pixel.
std::vector<float> ExpectedText(const Font& font, const std::string& text, int x, int y, bool blended)
{
    std::vector<float> grey(static_cast<size_t>(Width) * Height, 0);
    int pen = 0;
    for (char code : text)
    {
        const Character& glyph = *font.glyphs.at(code);
        for (int j = 0; j < glyph.height; ++j)
            for (int i = 0; i < glyph.width; ++i)
            {
                int px = x + glyph.bearingx + pen + i;
                int py = y + font.height - glyph.bearingy + j;
                if (px < 0 || px >= Width || py < 0 || py >= Height) continue;
                float alpha = Coverage(font, glyph, i, j);
                float& below = grey[static_cast<size_t>(py) * Width + px];
                if (alpha > 0) below = blended ? alpha + (1 - alpha) * below : 1;
            }
        pen += glyph.advance;
    }
    return grey;
}

::testing::AssertionResult MatchesGrey(const std::vector<unsigned char>& pixels, const std::vector<float>& grey,
                                       int tolerance)
{
    int lit = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
        {
            int expected = static_cast<int>(std::lround(grey[static_cast<size_t>(y) * Width + x] * 255));
            Rgba seen = PixelAt(pixels, Width, x, y);
            for (int channel : {seen.r, seen.g, seen.b})
                if (std::abs(channel - expected) > tolerance)
                    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is (" << seen.r << "," << seen.g
                                                         << "," << seen.b << "), not grey " << expected;
            lit += expected > 0 ? 1 : 0;
        }
    // A picture of nothing would match an empty expectation.
    if (lit == 0) return ::testing::AssertionFailure() << "the text covers no pixel";
    return ::testing::AssertionSuccess();
}

class TextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, window.context);
        driver = GraphicsDriver::GetCurrent();
        folder = &shaders.folder;
        // A shader an earlier test left current in this process would draw the text instead.
        driver->SetShader(nullptr);
    }
    void TearDown() override
    {
        ResetDrawingState(driver);
        CheckGLError();
    }

    // Clears the target black, draws in white and reads the colour back.
    std::vector<unsigned char> Draw(Buffer* target, const std::function<void(Context*)>& draw)
    {
        return DrawWhiteOnBlack(window.context, target, draw);
    }

    // The box font, loaded unmanaged from the working folder. One-bit glyphs
    // are drawn unfiltered, so they cover whole pixels even when scaled.
    Ref<Font> LoadBoxFont(int style = Font::Pixel)
    {
        folder->Write("boxes.ttf", WriteTrueType(PixelBoxFont()));
        return Ref<Font>::Adopt(Font::Load("boxes.ttf", BoxFontSize, style, Font::English, Asset::Unmanaged));
    }

    ShaderFolder shaders;
    WindowContext window{Width, Height};
    GraphicsDriver* driver = nullptr;
    TempDir* folder = nullptr;
};
}

TEST_F(TextTest, GlyphPixelsOfEachStyleLandWhereTheFontPlacesThem)
{
    struct StyleCase
    {
        const char* name;
        int style;
        int blendmode;
        int tolerance;  // filtering and blending round either way
    };
    const StyleCase cases[] = {
        {"one-bit glyphs without blending", Font::Pixel, GraphicsDriver::Solid, 1},
        {"one-bit glyphs blended", Font::Pixel, GraphicsDriver::Alpha, 1},
        {"smooth glyphs blended", Font::Smooth, GraphicsDriver::Alpha, 2},
        {"sub-pixel glyphs blended", Font::LCD, GraphicsDriver::Alpha, 2},
    };
    Ref<Buffer> buffer = Ref<Buffer>::Adopt(Buffer::Create(Width, Height, 1, 0));
    ASSERT_NE(nullptr, buffer);
    for (const StyleCase& test : cases)
    {
        Ref<Font> font = Ref<Font>::Adopt(Font::Load(DejaVuSans, 12, test.style));
        ASSERT_NE(nullptr, font);
        window.context->SetFont(font);
        std::vector<float> expected = ExpectedText(*font, "Mg,j", 3, 4, test.blendmode == GraphicsDriver::Alpha);
        for (Buffer* target : {static_cast<Buffer*>(window.context), buffer.Get()})
        {
            SCOPED_TRACE(std::string(test.name) + (target->IsBackBuffer() ? " on the window" : " on a render target"));
            std::vector<unsigned char> pixels = Draw(target, [&](Context* context) {
                context->SetBlendMode(test.blendmode);
                context->DrawText("Mg,j", 3, 4);
            });
            EXPECT_TRUE(MatchesGrey(pixels, expected, test.tolerance));
        }
    }
}

TEST_F(TextTest, CharactersAdvanceByTheirWidthTimesTheKerning)
{
    Ref<Font> font = LoadBoxFont();
    ASSERT_NE(nullptr, font);
    ASSERT_EQ(12, font->GetHeight());
    window.context->SetFont(font);
    driver->SetBlendMode(GraphicsDriver::Alpha);

    // "a" is a 5 x 9 box one pixel right of the pen, 3 rows below the
    // origin; "b" a 4 x 9 box at the pen, 5 rows below it.
    struct SpacingCase
    {
        const char* name;
        std::function<void(Context*)> draw;
        std::vector<PixelRect> lit;
    };
    const SpacingCase cases[] = {
        {"kerning 1", [&](Context*) { font->DrawText("ab", 10, 5, 1); }, {{11, 8, 5, 9}, {18, 10, 4, 9}}},
        {"kerning 0 draws as 1", [&](Context*) { font->DrawText("ab", 10, 5, 0); }, {{11, 8, 5, 9}, {18, 10, 4, 9}}},
        {"kerning 2", [&](Context*) { font->DrawText("ab", 10, 5, 2); }, {{11, 8, 5, 9}, {26, 10, 4, 9}}},
        {"kerning 1.5", [&](Context*) { font->DrawText("aab", 10, 5, 1.5f); },
         {{11, 8, 5, 9}, {23, 8, 5, 9}, {34, 10, 4, 9}}},
        {"the context's text, kerning 1 by default", [](Context* c) { c->DrawText("ba", 0, 0); },
         {{0, 5, 4, 9}, {7, 3, 5, 9}}},
        {"characters without a glyph take no room", [](Context* c) { c->DrawText("a\tz\x80" "b", 10, 5); },
         {{11, 8, 5, 9}, {18, 10, 4, 9}}},
        {"the 2-D translation moves the origin", [](Context* c) {
             c->SetTranslation(20, 4);
             c->DrawText("a", 0, 0);
             c->SetTranslation(0, 0);
         }, {{21, 7, 5, 9}}},
        {"the 2-D scale scales the glyphs about the origin", [](Context* c) {
             c->SetScale(2, 2);
             c->DrawText("a", 10, 5);
             c->SetScale(1, 1);
         }, {{12, 11, 10, 18}}},
    };
    Ref<Buffer> buffer = Ref<Buffer>::Adopt(Buffer::Create(Width, Height, 1, 0));
    ASSERT_NE(nullptr, buffer);
    for (Buffer* target : {static_cast<Buffer*>(window.context), buffer.Get()})
        for (const SpacingCase& test : cases)
        {
            SCOPED_TRACE(std::string(test.name) + (target->IsBackBuffer() ? " on the window" : " on a render target"));
            EXPECT_TRUE(Covers(Draw(target, test.draw), test.lit));
        }
}

TEST_F(TextTest, TextLeavesTheShaderAsItFoundItAndBlendingOff)
{
    // The built-in text shaders are disabled again; blending is off whatever it was before.
    for (int style : {Font::Smooth, Font::LCD})
        for (int mode : {GraphicsDriver::Solid, GraphicsDriver::Alpha, GraphicsDriver::Light})
        {
            SCOPED_TRACE("style " + std::to_string(style) + ", blend mode " + std::to_string(mode));
            Ref<Font> dejavu = Ref<Font>::Adopt(Font::Load(DejaVuSans, 10, style));
            ASSERT_NE(nullptr, dejavu);
            window.context->SetFont(dejavu);
            driver->SetBlendMode(mode);
            glEnable(GL_BLEND);
            window.context->DrawText("ab", 2, 2);
            EXPECT_EQ(nullptr, Shader::GetCurrent());
            EXPECT_FALSE(glIsEnabled(GL_BLEND));
        }

    Ref<Font> font = LoadBoxFont();
    ASSERT_NE(nullptr, font);
    window.context->SetFont(font);

    // A script's shader draws every glyph quad and stays current.
    folder->Write("red.shader",
                  "@OpenGL4.Vertex\n#version 400\nuniform mat4 projectionmatrix;\nuniform mat4 drawmatrix;\n"
                  "uniform vec2 position[4];\nin vec3 vertex_position;\n"
                  "void main() { gl_Position = projectionmatrix * drawmatrix * vec4(position[int(vertex_position.x)], 0.0, 1.0); }\n"
                  "@OpenGL4.Fragment\n#version 400\nout vec4 fragData0;\nvoid main() { fragData0 = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    Ref<Shader> red = Ref<Shader>::Adopt(Shader::Load("red.shader"));
    ASSERT_NE(nullptr, red);
    std::vector<unsigned char> pixels = Draw(window.context, [&](Context* context) {
        context->SetShader(red);
        context->DrawText("ab", 10, 5);
        EXPECT_EQ(red.Get(), Shader::GetCurrent());
        context->SetShader(nullptr);
    });
    EXPECT_TRUE(NearColor({255, 0, 0, 255}, PixelAt(pixels, Width, 11, 8)));
    EXPECT_TRUE(NearColor({255, 0, 0, 255}, PixelAt(pixels, Width, 21, 18)));
    EXPECT_TRUE(NearColor({0, 0, 0, 255}, PixelAt(pixels, Width, 17, 8)));
}

TEST(TextWithoutShaders, DrawsNothingAndLoadsTheShaderAgainNextTime)
{
    TempDir folder;
    ScopedWorkingFolder working(folder.Path());
    WindowContext window(Width, Height);
    ASSERT_NE(nullptr, window.context);
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    driver->ReleaseTextures();  // no built-in shader of an earlier test stays cached
    Ref<Font> font = Ref<Font>::Adopt(Font::Load(DejaVuSans, 12));
    ASSERT_NE(nullptr, font);
    window.context->SetFont(font);

    driver->SetColor(0, 0, 0, 1);
    window.context->Clear(Buffer::Color);
    driver->SetColor(1, 1, 1, 1);
    std::string shader = FileSystem::RealPath("Shaders/Drawing/drawtext.shader");
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        PrintCapture capture;
        window.context->DrawText("Mg", 2, 2);
        EXPECT_EQ(std::vector<std::string>({"Loading shader \"" + shader + "\"...",
                                            "Error: Failed to load shader \"" + shader + "\""}),
                  capture.Lines());
    }
    EXPECT_EQ(nullptr, Shader::GetCurrent());
    EXPECT_TRUE(AllPixels(ReadColor(window.context, Buffer::Color), {0, 0, 0, 255}));
    CheckGLError();
}
