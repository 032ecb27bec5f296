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
// Covers, the window, the render targets and the row length for PixelAt all use this size. The
// cases below place their shapes within 48 by 32.
const int Width = 48;
const int Height = 32;
const Rgba Black = {0, 0, 0, 255};
const Rgba White = {255, 255, 255, 255};

// The right and bottom edges are exclusive: x = 10 with width 10 covers columns 10 to 19.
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
            // The rectangles are joined with "or", so they may overlap, as the sides of an outline
            // do at its corners. An empty list expects a wholly black picture.
            bool inside = false;
            for (const PixelRect& r : lit)
                inside = inside || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
            ::testing::AssertionResult result = NearColor(inside ? colour : Black, PixelAt(pixels, Width, x, y));
            // The first wrong pixel in row order ends the check, so a failure names one place
            // instead of listing them all.
            if (!result) return result << " at (" << x << ", " << y << ")";
        }
    return ::testing::AssertionSuccess();
}

// One shape and the pixels it must light. The function draws through the context it is given,
// while the target is chosen by the test, so each case runs unchanged on the window and on a
// render target.
struct CoverageCase
{
    const char* name;
    std::function<void(Context*)> draw;
    std::vector<PixelRect> lit;
};

// Fixture for tests that compare whole pictures. Its driver is shared with other tests in the
// process, so TearDown puts the drawing state back and checks for GL errors left by the test.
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
        ResetDrawingState(driver);
        CheckGLError();
    }

    // Clears the target black, draws in white and reads the colour back.
    std::vector<unsigned char> Draw(Buffer* target, const std::function<void(Context*)>& draw)
    {
        // The window's context issues the drawing calls even when the target is a render target,
        // since shapes go to the enabled buffer.
        return DrawWhiteOnBlack(window.context, target, draw);
    }

    // The shader folder is built before the window and destroyed after it, because members are
    // constructed in the order they are declared.
    ShaderFolder shaders;
    WindowContext window{Width, Height};
    GraphicsDriver* driver = nullptr;
};

// A texture of width x height whose texels are given as RGBA bytes.
Ref<Texture> MakeTexture(int width, int height, const std::vector<unsigned char>& texels)
{
    Ref<Texture> texture = Ref<Texture>::Adopt(Texture::Create(width, height));
    // SetPixels gets no length, so the vector must hold width * height * 4 bytes.
    texture->SetPixels(reinterpret_cast<const char*>(texels.data()));
    return texture;
}
}

TEST_F(DrawingTest, ShapesCoverWholePixelsOnWindowsAndRenderTargets)
{
    // A negative size extends the other way: width -10 from x = 20 covers 10 to 19. A filled
    // rectangle one pixel wide or high follows the line rule and loses its end point, so 1 by 5
    // lights 4 pixels, yet 1 by 1 still lights one. A line from y = 20 back to 12 without its end
    // covers 20 down to 13, which is 8 pixels from 13.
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
             // The translation belongs to the driver's state and would move the shapes of later
             // cases, so each transformed case undoes its own change.
             c->SetTranslation(3, 4);
             c->DrawRect(0, 0, 2, 2);
             c->SetTranslation(0, 0);
         }, {{3, 4, 2, 2}}},
        {"scaled", [](Context* c) {
             c->SetScale(2, 2);
             // Scaling enlarges the size but not the place given to DrawRect: 3 by 2 at (1, 1)
             // becomes 6 by 4, still starting at (1, 1).
             c->DrawRect(1, 1, 3, 2);
             c->SetScale(1, 1);
         }, {{1, 1, 6, 4}}},
        {"rotated a quarter turn about its translation", [](Context* c) {
             c->SetTranslation(30, 10);
             c->SetRotation(90);
             // The quarter turn sends a local point (x, y) to (30 - y, 10 + x). The 6 by 3
             // rectangle therefore spans x from 27 to 30 and y from 10 to 16, which is 3 wide and
             // 6 high.
             c->DrawRect(0, 0, 6, 3);
             c->SetRotation(0);
             c->SetTranslation(0, 0);
         }, {{27, 10, 3, 6}}},
    };
    Ref<Buffer> buffer = Ref<Buffer>::Adopt(Buffer::Create(Width, Height, 1, 0));
    ASSERT_NE(nullptr, buffer);
    // OpenGL counts rows from the bottom, and both kinds of target must still place y = 0 at the
    // top, so every case is checked on each with the same expected pixels.
    for (Buffer* target : {static_cast<Buffer*>(window.context), buffer.Get()})
        for (const CoverageCase& test : cases)
        {
            SCOPED_TRACE(std::string(test.name) + (target->IsBackBuffer() ? " on the window" : " on a render target"));
            EXPECT_TRUE(Covers(Draw(target, test.draw), test.lit));
            // Drawing with the built-in shaders must not leave one of them current.
            EXPECT_EQ(nullptr, Shader::GetCurrent());
        }
}

TEST_F(DrawingTest, ImagesAtTheirSizeScaledAndCubeMaps)
{
    // 4 x 2 texels: red, green, blue, white on the first row; grey shades on the second.
    Ref<Texture> texture = MakeTexture(4, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255,
                                              40, 40, 40, 255, 80, 80, 80, 255, 120, 120, 120, 255, 160, 160, 160, 255});
    const Rgba texels[2][4] = {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}},
                               {{40, 40, 40, 255}, {80, 80, 80, 255}, {120, 120, 120, 255}, {160, 160, 160, 255}}};
    Ref<Buffer> buffer = Ref<Buffer>::Adopt(Buffer::Create(Width, Height, 1, 0));
    for (Buffer* target : {static_cast<Buffer*>(window.context), buffer.Get()})
    {
        SCOPED_TRACE(target->IsBackBuffer() ? "on the window" : "on a render target");
        // At its own size, and three times as large; the first texel row at the top.
        std::vector<unsigned char> pixels = Draw(target, [&](Context* c) {
            // Without a size the image takes the texture's own, so it covers columns 5 to 8 and
            // rows 6 and 7.
            c->DrawImage(texture, 5, 6);
            c->DrawImage(texture, 20, 10, 12, 6);
        });
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
            {
                EXPECT_TRUE(NearColor(texels[y][x], PixelAt(pixels, Width, 5 + x, 6 + y))) << x << ", " << y;
                // Each texel fills a 3 by 3 block, and the four corners are offsets 0 and 2 each
                // way. Texel (1, 0) is checked at x = 23 and 25, y = 10 and 12, where a shift of
                // one pixel would show a neighbour.
                for (int corner = 0; corner < 4; ++corner)
                    EXPECT_TRUE(NearColor(texels[y][x], PixelAt(pixels, Width, 20 + x * 3 + corner % 2 * 2, 10 + y * 3 + corner / 2 * 2)))
                        << x << ", " << y;
            }
        // These four pixels lie just past the right and bottom edges of the two images: 5 + 4 = 9,
        // 6 + 2 = 8, 20 + 12 = 32 and 10 + 6 = 16.
        EXPECT_TRUE(NearColor(Black, PixelAt(pixels, Width, 9, 6)));
        EXPECT_TRUE(NearColor(Black, PixelAt(pixels, Width, 5, 8)));
        EXPECT_TRUE(NearColor(Black, PixelAt(pixels, Width, 32, 10)));
        EXPECT_TRUE(NearColor(Black, PixelAt(pixels, Width, 20, 16)));
        // The draw colour tints an image.
        pixels = Draw(target, [&](Context* c) {
            // Half of the red texel's 255 is 127.5, read as 128. The width and height of 0 must
            // still draw the image, or the pixel would be black.
            c->SetColor(0.5f, 1, 1, 1);
            c->DrawImage(texture, 0, 0, 0, 0);
        });
        EXPECT_TRUE(NearColor({128, 0, 0, 255}, PixelAt(pixels, Width, 0, 0)));
    }

    // A cube map shows its positive x face.
    Ref<Texture> cube = Ref<Texture>::Adopt(Texture::CubeMap(2, 2));
    ASSERT_NE(nullptr, cube);
    for (int face = 0; face < 6; ++face)
    {
        std::vector<unsigned char> texels(16, 255);
        // Each face gets its own red, 0, 40 and so on up to 200, with green and blue at 255. The
        // colour seen therefore tells which face was sampled, and only face 0 gives (0, 255, 255).
        for (int t = 0; t < 4; ++t) texels[t * 4] = static_cast<unsigned char>(face * 40);
        cube->SetPixels(reinterpret_cast<const char*>(texels.data()), 0, 0, face);
    }
    std::vector<unsigned char> pixels = Draw(window.context, [&](Context* c) { c->DrawImage(cube, 8, 8, 4, 4); });
    EXPECT_TRUE(Covers(pixels, {{8, 8, 4, 4}}, {0, 255, 255, 255}));
    EXPECT_EQ(nullptr, Shader::GetCurrent());
}

TEST_F(DrawingTest, BlendModesBlendOverWhatIsBelowAndLeaveBlendingOff)
{
    struct BlendCase
    {
        int mode;
        Rgba expected;  // white at half alpha, then this colour over grey (0.5, 0.25, 1)
    };
    // The source is (51, 102, 153) at half alpha over (128, 64, 255). In red, Alpha gives half of
    // each, about 90; Shade multiplies, 0.2 * 0.5 = 0.1 or 26; Light adds, 51 + 128 = 179; Mod2X
    // doubles the product, giving 51. Blue passes 1 under Light and Mod2X and stops at 255.
    const BlendCase cases[] = {
        {GraphicsDriver::Solid, {51, 102, 153, 128}},
        {GraphicsDriver::Alpha, {90, 83, 204, 191}},
        {GraphicsDriver::Shade, {26, 26, 153, 64}},
        {GraphicsDriver::Light, {179, 166, 255, 255}},
        {GraphicsDriver::Mod2X, {51, 51, 255, 128}},
    };
    for (const BlendCase& test : cases)
    {
        SCOPED_TRACE(test.mode);
        std::vector<unsigned char> pixels = Draw(window.context, [&](Context* c) {
            c->SetColor(0.5f, 0.25f, 1, 1);
            c->DrawRect(0, 0, Width, Height);
            // The backdrop is drawn before the mode is set, so only the rectangle, line and point
            // after it are blended.
            c->SetBlendMode(test.mode);
            c->SetColor(0.2f, 0.4f, 0.6f, 0.5f);
            c->DrawRect(4, 4, 8, 8);
            c->DrawLine(4, 20, 12, 20, false);
            c->Plot(30, 20);
        });
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        // The next case draws its backdrop first, and that has to replace what is below instead of
        // blending with it.
        driver->SetBlendMode(GraphicsDriver::Solid);
        // The three samples are the inside of the rectangle, the middle of the line and the point,
        // since each kind of shape has to honour the mode.
        for (int at : {0, 1, 2})
        {
            int x = at == 0 ? 6 : at == 1 ? 8 : 30;
            int y = at == 0 ? 6 : 20;
            Rgba seen = PixelAt(pixels, Width, x, y);
            // The alpha seen is put into the expected colour, so only red, green and blue are
            // compared here.
            EXPECT_TRUE(NearColor({test.expected.r, test.expected.g, test.expected.b, seen.a}, seen)) << x << ", " << y;
        }
    }
}

TEST_F(DrawingTest, AScriptShaderDrawsAndStaysCurrent)
{
    // The driver supplies these uniforms by name. The vertex's x serves as an index into the four
    // corner positions, not as a coordinate.
    shaders.folder.Write("red.shader", R"(@OpenGL4.Vertex
#version 400
uniform mat4 projectionmatrix;
uniform mat4 drawmatrix;
uniform vec2 position[4];
in vec3 vertex_position;
void main()
{
    gl_Position = projectionmatrix * drawmatrix * vec4(position[int(vertex_position.x)], 0.0, 1.0);
}
@OpenGL4.Fragment
#version 400
out vec4 fragData0;
void main()
{
    fragData0 = vec4(1.0, 0.0, 0.0, 1.0);
}
)");
    Ref<Shader> red = Ref<Shader>::Adopt(Shader::Load("red.shader"));
    ASSERT_NE(nullptr, red);
    window.context->SetShader(red);
    EXPECT_EQ(red.Get(), window.context->GetShader());
    std::vector<unsigned char> pixels = Draw(window.context, [](Context* c) { c->DrawRect(2, 2, 6, 4); });
    EXPECT_TRUE(Covers(pixels, {{2, 2, 6, 4}}, {255, 0, 0, 255}));
    // The picture included a clear, a rectangle and a read-back, and none of them may replace the
    // shader set by the caller.
    EXPECT_EQ(red.Get(), Shader::GetCurrent());
    // The shader is taken off the driver while the local reference still holds it.
    window.context->SetShader(nullptr);
    EXPECT_EQ(nullptr, window.context->GetShader());
}

TEST_F(DrawingTest, WithoutItsShaderFileNothingIsDrawnAndTheLoadIsTriedAgain)
{
    // Earlier tests may have left the built-in shaders loaded. The test relies on this call making
    // the next draw load its file again.
    driver->ReleaseTextures();
    ShaderFolder elsewhere;
    std::filesystem::remove(elsewhere.folder / "Shaders");
    PrintCapture capture;
    // Two shapes are drawn so that a second attempt at loading can be told from a remembered
    // failure.
    std::vector<unsigned char> pixels = Draw(window.context, [](Context* c) {
        c->DrawRect(2, 2, 6, 4);
        c->Plot(1, 1);
    });
    EXPECT_TRUE(Covers(pixels, {}));
    // Each shape prints two lines, and the second of each pair is the error. Equal texts at 1 and
    // 3 show that the point tried the same file again after the rectangle had failed.
    ASSERT_EQ(4u, capture.Lines().size()) << capture.Text();
    EXPECT_EQ(capture.Lines()[1], capture.Lines()[3]);
    EXPECT_EQ(0u, capture.Lines()[1].find("Error: Failed to load shader"));
    // Tests that run later have the shader files again and must start from a fresh load.
    driver->ReleaseTextures();
}

TEST_F(DrawingTest, AFullScreenImageMapsTexelsOntoPixels)
{
    // 8 x 4 texels, each with its own red and green; the texture repeats over the target.
    std::vector<unsigned char> texels;
    // Red tells the column and green the row, so a shifted, scaled or upside-down image shows in
    // the colour itself. The largest values are 7 * 30 = 210 and 3 * 60 = 180, within a byte.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) texels.insert(texels.end(), {static_cast<unsigned char>(x * 30), static_cast<unsigned char>(y * 60), 0, 255});
    Ref<Texture> texture = MakeTexture(8, 4, texels);
    Ref<Buffer> buffer = Ref<Buffer>::Adopt(Buffer::Create(Width, Height, 1, 0));
    for (Buffer* target : {static_cast<Buffer*>(window.context), buffer.Get()})
    {
        SCOPED_TRACE(target->IsBackBuffer() ? "on the window" : "on a render target");
        std::vector<unsigned char> pixels = Draw(target, [&](Context*) { driver->DrawFullScreenImage(texture); });
        // The remainders express the repeat: pixel (9, 5) shows texel (1, 1), which is (30, 60,
        // 0). The assertion ends the test at the first mismatch rather than reporting up to 1536
        // of them.
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                ASSERT_TRUE(NearColor({x % 8 * 30, y % 4 * 60, 0, 255}, PixelAt(pixels, Width, x, y))) << x << ", " << y;
    }
}

TEST_F(DrawingTest, RenderTargetsBlitTheirColourAndDepthIntoAWindow)
{
    Ref<Buffer> buffer = Ref<Buffer>::Adopt(Buffer::Create(Width, Height, 1, 1));
    ASSERT_NE(nullptr, buffer);
    buffer->Enable();
    driver->SetColor(0.2f, 0.4f, 0.6f, 1);
    buffer->Clear(Buffer::Color);
    driver->SetColor(1, 0, 0, 1);
    // The render target is enabled, so this lands there although it is called on the window's
    // context. It covers columns 3 to 12 and rows 5 to 8.
    window.context->DrawRect(3, 5, 10, 4);
    // The depth texture at 0.25 everywhere.
    glClearDepth(0.25);
    buffer->Clear(Buffer::Depth);
    // The clear depth is GL state that stays set, so it returns to GL's default of 1 before the
    // window is cleared. Otherwise the window would already hold 0.25 and the depth blit would
    // prove nothing.
    glClearDepth(1.0);

    window.context->Enable();
    driver->SetColor(0, 0, 0, 1);
    window.context->Clear();
    Ref<Shader> kept = Ref<Shader>::Adopt(Shader::Load("./Shaders/Drawing/drawprimitive.shader"));
    // A caller's shader is made current on purpose, so that the check after both blits can tell
    // whether they put it back.
    driver->SetShader(kept);
    buffer->Blit(window.context, Buffer::Depth);
    // Depth only: the colour stays black.
    EXPECT_TRUE(Covers(ReadColor(window.context, Buffer::Color), {}));
    std::vector<float> depths = ReadDepth(window.context);
    // The first, a middle and the last sample show that the blit filled the whole window. The
    // tolerance allows for the rounding of a fixed-point depth buffer.
    EXPECT_NEAR(0.25f, depths[0], 1e-3f);
    EXPECT_NEAR(0.25f, depths[depths.size() / 2 + 7], 1e-3f);
    EXPECT_NEAR(0.25f, depths.back(), 1e-3f);

    // This time the source is the current target, and the blit must leave it so although it writes
    // into the window.
    buffer->Enable();
    buffer->Blit(window.context, Buffer::Color);
    EXPECT_EQ(buffer.Get(), Buffer::GetCurrent());
    EXPECT_EQ(kept.Get(), Shader::GetCurrent());
    std::vector<unsigned char> pixels = ReadColor(window.context, Buffer::Color);
    EXPECT_TRUE(NearColor({51, 102, 153, 255}, PixelAt(pixels, Width, 0, 0)));
    // (3, 5) and (12, 8) are the first and last pixels of the red rectangle; (13, 8) and (3, 9)
    // lie just outside it. An upside-down copy would put the rectangle in rows 23 to 26 and fail.
    EXPECT_TRUE(NearColor({255, 0, 0, 255}, PixelAt(pixels, Width, 3, 5)));
    EXPECT_TRUE(NearColor({255, 0, 0, 255}, PixelAt(pixels, Width, 12, 8)));
    EXPECT_TRUE(NearColor({51, 102, 153, 255}, PixelAt(pixels, Width, 13, 8)));
    EXPECT_TRUE(NearColor({51, 102, 153, 255}, PixelAt(pixels, Width, 3, 9)));
    driver->SetShader(nullptr);
}
