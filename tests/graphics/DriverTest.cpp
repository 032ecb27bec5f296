// Start-up, capabilities and the 2-D state of the OpenGL 4 driver.
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL4GraphicsDriver.h"
#include "math/Quat.h"
#include "graphics/GraphicsTestSupport.h"
#include "support/MathExpectations.h"

namespace {
// Reaches the driver's version parsing without making a driver.
struct VersionParser : OpenGL4GraphicsDriver
{
    static int Parse(const char* text) { return VersionNumber(text); }
};

// A version text as a GL implementation may report it, and the number it must become: the major
// version times 100 plus the minor version as two digits.
struct VersionCase
{
    const char* text;
    int number;
};

// A single minor digit counts as tens, so "4.1" is 410 while "4.60" is 460. A missing minor part
// counts as zero, leading spaces are skipped, and a third number or a vendor's text after the
// version changes nothing.
const VersionCase VersionCases[] = {
    {"4.5.0 NVIDIA 388.13", 450}, {"4.1", 410}, {"2.1", 210}, {"4.60 NVIDIA", 460},
    {"1.20", 120}, {"4.5 (Core Profile) Mesa 22.3.6", 450}, {"4", 400}, {"  3.3.0 ", 330},
};
}

TEST(DriverTest, StartUpPrintsItsLinesOnce)
{
    // Whatever ran before in this process, the next request starts a new driver.
    GraphicsDriver* earlier = GraphicsDriver::GetCurrent();
    GraphicsDriver::SetCurrent(nullptr);
    // The capture has to exist before GetCurrent, because the lines are printed while the new
    // driver starts.
    PrintCapture capture;
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    ASSERT_NE(nullptr, driver);
    EXPECT_NE(earlier, driver);
    ASSERT_EQ(4u, capture.Lines().size()) << capture.Text();
    EXPECT_EQ("Initializing OpenGL4 graphics driver...", capture.Lines()[0]);
    EXPECT_EQ("OpenGL version 450", capture.Lines()[1]);
    EXPECT_EQ("GLSL version 450", capture.Lines()[2]);
    EXPECT_EQ("Device: " + driver->GetDeviceName(), capture.Lines()[3]);
    // A position of 0 means the name begins with this text; a name without it would give npos.
    EXPECT_EQ(0u, driver->GetDeviceName().find("llvmpipe"));

    EXPECT_EQ(driver, GraphicsDriver::GetCurrent());
    // The count is still 4, so asking again returned the running driver without a second start-up.
    EXPECT_EQ(4u, capture.Lines().size());
    EXPECT_EQ("OpenGL4", driver->GetName());
    EXPECT_TRUE(driver->IsReady());
    EXPECT_TRUE(driver->IsAvailable());
    EXPECT_EQ(nullptr, driver->GetReserved());
    // The API level is 400 even though the GL version reported is 450, so the two must not be used
    // for each other.
    EXPECT_EQ(400, driver->apilevel);
    EXPECT_EQ(2, driver->deferredlightinglevel);
    EXPECT_TRUE(driver->occlusionqueriessupported);
    // The hidden background context is current until a window context is made.
    ASSERT_NE(nullptr, Context::GetCurrent());
    // A context is also a buffer, so one object is expected as the current context, the current
    // target and the listener of its own window.
    EXPECT_EQ(Context::GetCurrent(), Buffer::GetCurrent());
    EXPECT_EQ(Context::GetCurrent(), Context::GetCurrent()->GetWindow()->GetListener());
}

TEST(DriverTest, CapabilitiesOfTheSoftwareRenderer)
{
    auto* driver = dynamic_cast<OpenGL4GraphicsDriver*>(GraphicsDriver::GetCurrent());
    ASSERT_NE(nullptr, driver);
    EXPECT_EQ(450, driver->GetVersion());
    EXPECT_EQ(450, driver->GetShadingLanguageVersion());
    EXPECT_EQ(8, driver->GetMaxColorAttachments());
    EXPECT_GE(driver->GetMaxTextureUnits(), 16);
    EXPECT_GT(driver->maxtexturesize, 1024);
    // Xvfb offers 4-sample visuals; nothing above.
    EXPECT_EQ(4, driver->GetMaxContextSamples());
    EXPECT_GE(driver->GetMaxTextureSamples(), 4);
    EXPECT_EQ(0, driver->GetVendor());
    EXPECT_TRUE(driver->HasExtension("GL_ARB_texture_float"));
    // The same name in lower case is not found, so extension names are compared with regard to
    // case.
    EXPECT_FALSE(driver->HasExtension("gl_arb_texture_float"));
    EXPECT_TRUE(driver->HasExtension("GL_EXT_texture_filter_anisotropic"));
    EXPECT_GT(driver->maxanisotropy, 1.0f);
    EXPECT_EQ(driver->maxanisotropy, Texture::GetMaxAnisotropy());
}

TEST(DriverTest, TheSoftwareRasteriserSamplesWithoutAnisotropyUnlessTheGameChoseSome)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    ASSERT_NE(nullptr, driver);
    // Mesa's llvmpipe, by its name; an adapter's name is not.
    EXPECT_TRUE(driver->IsSoftwareRasteriser()) << driver->GetDeviceName();
    EXPECT_EQ(1.0f, Texture::GetAnisotropy());

    // A mipmapped smooth texture is bound with what the game chose; a driver's default does not override it.
    Ref<Texture> texture = Ref<Texture>::Adopt(Texture::Create(4, 4));
    ASSERT_NE(nullptr, texture);
    // The texture needs mipmaps before the bind below, since the chosen anisotropy is expected on
    // a mipmapped smooth texture.
    texture->GenerateMipmaps();
    Texture::SetAnisotropy(4);
    // The default is set after the game's choice, the order in which it could wrongly overwrite
    // it.
    Texture::SetDefaultAnisotropy(1);
    // Binding is what hands the value to GL, so the parameter is queried only after it.
    texture->Bind(0);
    GLfloat bound = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &bound);
    EXPECT_EQ(4.0f, bound);
    EXPECT_EQ(4.0f, Texture::GetAnisotropy());
    // The setting is shared by all textures, so the value the test began with is put back.
    Texture::SetAnisotropy(1);
}

TEST(DriverTest, VersionTextsBecomeThreeDigits)
{
    for (const VersionCase& versioncase : VersionCases)
        EXPECT_EQ(versioncase.number, VersionParser::Parse(versioncase.text)) << versioncase.text;
}

TEST(DriverTest, TestsCanMakeAnotherDriverCurrent)
{
    GraphicsDriver* real = GraphicsDriver::GetCurrent();
    // With no current driver the next GetCurrent starts another one, which is how a second driver
    // is made here.
    GraphicsDriver::SetCurrent(nullptr);
    GraphicsDriver* second = GraphicsDriver::GetCurrent();
    EXPECT_NE(real, second);
    // The first driver is put back so that the buffer below, and the tests that follow, use it.
    GraphicsDriver::SetCurrent(real);
    EXPECT_EQ(real, GraphicsDriver::GetCurrent());
    // Objects record the driver that was current when they were made.
    Buffer* buffer = Buffer::Create(4, 4);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(real, buffer->GetDriver());
    buffer->Release();
}

TEST(DriverTest, TwoDimensionalStateStartsNeutralAndBuildsTheDrawMatrix)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    // This holds only if whatever ran earlier in the process restored the neutral state, as
    // ResetDrawingState does at the end of this test.
    EXPECT_EQ(Vec4(1, 1, 1, 1), driver->drawcolor);
    EXPECT_EQ(Vec4(0, 0, 0, 0), driver->GetColor2());
    EXPECT_EQ(GraphicsDriver::Solid, driver->blendmode);
    ExpectMat4Near(Mat4(), driver->drawmatrix);

    driver->SetTranslation(10, 20);
    driver->SetRotation(90);
    Mat4 expected;
    // The 2-D state corresponds to a 3-D transform with z left at 0 and the turn about the z axis,
    // and the setters update the matrix without a separate call.
    expected.SetTRS(Vec3(10, 20, 0), Quat(Vec3(0, 0, 90)), Vec3(1, 1, 1));
    ExpectMat4Near(expected, driver->drawmatrix);
    EXPECT_NEAR(10.0f, driver->drawmatrix.t.x, 1e-5f);
    EXPECT_NEAR(20.0f, driver->drawmatrix.t.y, 1e-5f);
    // x turns into y: a 90-degree turn about z.
    EXPECT_NEAR(0.0f, driver->drawmatrix.i.x, 1e-5f);
    // The absolute value leaves the direction of the turn open here; the comparison with the
    // expected matrix above fixes it.
    EXPECT_NEAR(1.0f, std::fabs(driver->drawmatrix.i.y), 1e-5f);
    driver->SetScale(2, 3);
    // Under a rotation the scale is no longer in single elements, so it is measured as the length
    // of each axis: 2 for i and 3 for j.
    EXPECT_NEAR(2.0f, Vec3(driver->drawmatrix.i.x, driver->drawmatrix.i.y, driver->drawmatrix.i.z).Length(), 1e-5f);
    EXPECT_NEAR(3.0f, Vec3(driver->drawmatrix.j.x, driver->drawmatrix.j.y, driver->drawmatrix.j.z).Length(), 1e-5f);

    driver->SetColor(0.1f, 0.2f, 0.3f, 0.4f);
    // Without a fourth argument the alpha stays as it was, so 0.4 from the line above remains.
    // SetColor2 likewise keeps its starting alpha of 0.
    driver->SetColor(1, 0, 0);
    EXPECT_EQ(Vec4(1, 0, 0, 0.4f), driver->drawcolor);
    driver->SetColor2(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(Vec4(0.5f, 0.5f, 0.5f, 0), driver->GetColor2());
    driver->SetBlendMode(GraphicsDriver::Alpha);
    EXPECT_EQ(GraphicsDriver::Alpha, driver->blendmode);

    // The neutral state again for the tests that follow in this process.
    ResetDrawingState(driver);
    ExpectMat4Near(Mat4(), driver->drawmatrix);
}

TEST(DriverTest, ScissorCountsFromTheTopOfTheTarget)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    Buffer* buffer = Buffer::Create(800, 600, 1, 0);
    ASSERT_NE(nullptr, buffer);
    // The flip needs the height of the current target, so the buffer is enabled before the scissor
    // is set.
    buffer->Enable();
    driver->SetScissor(10, 20, 100, 50);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(10, box[0]);
    // GL measures the box from the bottom: 600 - 20 - 50 = 530.
    EXPECT_EQ(530, box[1]);
    EXPECT_EQ(100, box[2]);
    EXPECT_EQ(50, box[3]);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // An empty rectangle turns the scissor test off rather than clipping everything away.
    driver->SetScissor(0, 0, 0, 0);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    buffer->Release();
}
