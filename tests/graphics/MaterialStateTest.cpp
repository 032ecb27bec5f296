// The OpenGL material around a draw: the state Enable sets and Disable
// leaves, the shader chosen for each camera render mode and pass, the
// textures it binds, and what the model shader writes into the three targets
// of the geometry buffer.
#include "fixtures/ShaderFileWriter.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Material.h"
#include "graphics/RenderingCamera.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL4GraphicsDriver.h"
#include "support/TestRenderingCamera.h"

namespace {
// Sets the driver's rendering camera while it lives.
class Rendering
{
public:
    // The driver keeps the bare pointer, so the camera must outlive this object. Callers declare
    // the camera first, and it is then destroyed last.
    Rendering(GraphicsDriver* driver, RenderingCamera* camera) : driver(driver) { driver->renderingcamera = camera; }
    // Clears the camera instead of putting an earlier one back, so two of these must not be nested
    // on one driver: the end of the inner one would leave the outer one without a camera.
    ~Rendering() { driver->renderingcamera = nullptr; }
    // A copy would clear the driver's camera when it died, while the original was still in scope.
    Rendering(const Rendering&) = delete;
    Rendering& operator=(const Rendering&) = delete;

private:
    GraphicsDriver* driver;
};

// Reads a single integer of OpenGL state. Names that return several values, such as a viewport,
// would write past the one local variable.
GLint Integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Holds a real OpenGL context and one new material for each test. Members are destroyed in reverse
// order, so the material is released while the window still stands; keep it declared after the
// window.
class MaterialStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so the bodies use the
        // driver and the material without checking them again.
        ASSERT_NE(nullptr, window.context);
        driver = GraphicsDriver::GetCurrent();
        material = Ref<Material>::Adopt(Material::Create());
        ASSERT_NE(nullptr, material);
    }

    // The state Disable must leave, whatever the material was.
    static void ExpectNeutralState(const char* after)
    {
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << after;
        // The mask matters beyond the next draw: glClear leaves the depth buffer untouched while
        // depth writes are off.
        EXPECT_EQ(GL_TRUE, Integer(GL_DEPTH_WRITEMASK)) << after;
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << after;
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << after;
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL)) << after;
    }

    ShaderFolder shaders;
    WindowContext window{32, 32};
    GraphicsDriver* driver = nullptr;
    Ref<Material> material;
};
}

// Runs one material through the blend modes, checking OpenGL after Enable and again after Disable.
// The last part calls Enable twice in a row to show what it does when blending is already on.
TEST_F(MaterialStateTest, BlendModesSetTheirFactorsAndDisableLeavesOneState)
{
    struct Case
    {
        int mode;
        bool blending;  // after Enable, with blending off before
        GLenum source;
        GLenum destination;
    };
    // Mode 5 lies outside the known modes: it must reach driver->blendmode unchanged and still
    // leave blending off. The zero factors in the rows without blending are not compared.
    const Case cases[] = {
        {GraphicsDriver::Solid, false, 0, 0},
        {GraphicsDriver::Alpha, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {GraphicsDriver::Shade, true, GL_ZERO, GL_SRC_COLOR},
        {GraphicsDriver::Light, true, GL_ONE, GL_ONE},
        {GraphicsDriver::Mod2X, true, GL_DST_COLOR, GL_SRC_COLOR},
        {5, false, 0, 0},
    };
    for (const Case& test : cases)
    {
        // The Solid row expects blending to stay as it was, so each row must start from a known
        // off state.
        glDisable(GL_BLEND);
        material->SetBlendMode(test.mode);
        material->Enable(0, 0);
        EXPECT_EQ(test.mode, driver->blendmode);
        EXPECT_EQ(test.blending, glIsEnabled(GL_BLEND) == GL_TRUE) << "blend mode " << test.mode;
        if (test.blending)
        {
            EXPECT_EQ(static_cast<GLint>(test.source), Integer(GL_BLEND_SRC_RGB)) << "blend mode " << test.mode;
            EXPECT_EQ(static_cast<GLint>(test.destination), Integer(GL_BLEND_DST_RGB)) << "blend mode " << test.mode;
        }
        material->Disable();
        ExpectNeutralState("Disable");
    }
    // A solid material leaves blending as it found it; other modes outside 1-4 switch it off.
    glEnable(GL_BLEND);
    material->SetBlendMode(GraphicsDriver::Solid);
    material->Enable(0, 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // No Disable comes between the two Enable calls, so blending is still on here and only this
    // Enable can switch it off.
    material->SetBlendMode(7);
    material->Enable(0, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    material->Disable();
}

// Checks the default switches first and then the same material with each of them turned round. The
// second Disable runs while the material still has depth test, depth writes and culling off, so
// the neutral state must come from Disable itself and not from the material's settings.
TEST_F(MaterialStateTest, SwitchesAndTheDecalOffset)
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    material->Enable(0, 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GL_TRUE, Integer(GL_DEPTH_WRITEMASK));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    // Binding textures moves the active unit, so Enable must end with unit 0 selected for code
    // that binds without choosing a unit.
    EXPECT_EQ(GL_TEXTURE0, Integer(GL_ACTIVE_TEXTURE));
    material->Disable();

    material->SetDepthTestMode(false);
    material->SetDepthMaskMode(false);
    material->SetBackFaceCullMode(false);
    material->decal = true;
    material->Enable(0, 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GL_FALSE, Integer(GL_DEPTH_WRITEMASK));
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    // The offsets are floating-point state, so they are read with glGetFloatv; Integer would round
    // them.
    GLfloat factor = 0, units = 0;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    // A negative factor and negative units pull the depth of filled polygons towards the viewer,
    // which lets a decal win over the surface it lies on.
    EXPECT_EQ(-1.0f, factor);
    EXPECT_EQ(-1.0f, units);
    material->Disable();
    ExpectNeutralState("Disable of a decal");
}

// Each row sets up the material and the camera, calls Enable, and compares the shader that is then
// current. One material serves all rows, so each row sets its shader, texture and alwaysuseshader
// anew.
TEST_F(MaterialStateTest, TheShaderOfEachRenderModeAndPass)
{
    shaders.folder.Write("own.shader", SolidColorShaderFile(1, 0, 0));
    Ref<Shader> own = Ref<Shader>::Adopt(Shader::Load("own.shader"));
    ASSERT_NE(nullptr, own);
    Ref<Texture> texture = Ref<Texture>::Adopt(Texture::Create(2, 2));
    Shader* wireframe = driver->GetBuiltInShader(GraphicsDriver::WireframeShader);
    Shader* solid = driver->GetBuiltInShader(GraphicsDriver::SolidShader);
    Shader* textured = driver->GetBuiltInShader(GraphicsDriver::TexturedShader);
    Shader* fallback = driver->GetDefaultShader();
    Shader* shadow = driver->GetShadowShader();
    // A null entry would equal the null current shader that an Enable without effect leaves
    // behind, and its rows would pass for nothing.
    for (Shader* shader : {wireframe, solid, textured, fallback, shadow}) ASSERT_NE(nullptr, shader);

    struct Case
    {
        int rendermode;  // -1: no camera renders
        bool ownshader;
        bool texture0;
        bool alwaysuseshader;
        int pass;
        Shader* expected;
    };
    // Without a camera, or in mode 3, the material's own shader is used; without one, pass 0 takes
    // the default shader and pass 1 the shadow shader. Mode 0 gives wireframe and mode 1 solid.
    // Mode 2 gives textured only if slot 0 holds a texture, otherwise solid. Mode 4 is tested only
    // without an own shader. With alwaysuseshader the own shader wins in modes 0 to 2.
    const Case cases[] = {
        {-1, true, false, false, 0, own},          {-1, false, false, false, 0, fallback},
        {-1, false, false, false, 1, shadow},      {3, true, false, false, 0, own},
        {0, true, false, false, 0, wireframe},     {1, true, true, false, 0, solid},
        {2, true, true, false, 0, textured},       {2, true, false, false, 0, solid},
        {2, false, false, false, 1, solid},        {4, false, false, false, 0, fallback},
        {0, true, true, true, 0, own},             {1, true, true, true, 0, own},
        {2, true, true, true, 0, own},
    };
    TestRenderingCamera camera;
    for (const Case& test : cases)
    {
        material->SetShader(test.ownshader ? own.Get() : nullptr, 0);
        material->SetTexture(test.texture0 ? texture.Get() : nullptr, 0);
        material->alwaysuseshader = test.alwaysuseshader;
        camera.rendermode = test.rendermode;
        // Lives for one row, so the camera is taken off the driver before the next row, which may
        // need none.
        std::unique_ptr<Rendering> rendering;
        if (test.rendermode >= 0) rendering = std::make_unique<Rendering>(driver, &camera);
        // Neighbouring rows can expect the same shader, as the last three do. Clearing the current
        // one makes each row prove that its own Enable set it.
        driver->SetShader(nullptr);
        material->Enable(0, test.pass);
        EXPECT_EQ(test.expected, Shader::GetCurrent())
            << "mode " << test.rendermode << ", own " << test.ownshader << ", texture " << test.texture0
            << ", always " << test.alwaysuseshader << ", pass " << test.pass << ": got "
            << (Shader::GetCurrent() != nullptr ? Shader::GetCurrent()->GetPath() : "none");
        material->Disable();
    }
}

// Gives the material textures in slots 2, 3 and 20 while its shader samples only texture3, then
// looks at what each unit holds after Enable.
TEST_F(MaterialStateTest, TexturesBindOnlyWhereTheShaderSamples)
{
    // The sampled value goes into the output, because a uniform that does not affect the result
    // may be dropped when the program is linked.
    shaders.folder.Write("three.shader", WriteShaderFile({{"@OpenGL4.Vertex", "#version 400\n"
                                                                              "in vec3 vertex_position;\n"
                                                                              "void main() { gl_Position = vec4(vertex_position, 1.0); }"},
                                                          {"@OpenGL4.Fragment", "#version 400\n"
                                                                                "uniform sampler2D texture3;\n"
                                                                                "out vec4 fragData0;\n"
                                                                                "void main() { fragData0 = texture(texture3, vec2(0.5)); }"}}));
    Ref<Shader> shader = Ref<Shader>::Adopt(Shader::Load("three.shader"));
    ASSERT_NE(nullptr, shader);
    // Without this uniform slot 3 would stay unbound as well, and the test could not tell the
    // slots apart.
    ASSERT_NE(nullptr, shader->GetTextureUniform(3));
    Ref<Texture> textures[3];
    for (Ref<Texture>& texture : textures) texture = Ref<Texture>::Adopt(Texture::Create(2, 2));
    material->SetShader(shader);
    material->SetTexture(textures[0], 2);
    material->SetTexture(textures[1], 3);
    material->SetTexture(textures[2], 20);
    material->Enable(0, 0);
    EXPECT_EQ(nullptr, Texture::GetBound(2)) << "the shader has no texture2";
    EXPECT_EQ(textures[1].Get(), Texture::GetBound(3));
    EXPECT_EQ(nullptr, Texture::GetBound(20)) << "slots from 16 on are never bound";
    material->Disable();
}

// Draws one quad that covers the target and compares every pixel of the three colour targets.
// Position aside, the four vertices are alike, so interpolation yields one value over the whole
// quad.
TEST_F(MaterialStateTest, TheModelShaderFillsTheGeometryBuffer)
{
    Ref<Buffer> target = Ref<Buffer>::Adopt(Buffer::Create(8, 8, 3, 0));
    ASSERT_NE(nullptr, target);
    Ref<Surface> quad = Ref<Surface>::Adopt(driver->CreateSurface());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners)
    {
        // The second three numbers are the normal (0, 0, 1). Packed as n x 0.5 + 0.5 it becomes
        // (0.5, 0.5, 1), the 128, 128, 255 expected in the second target.
        int v = quad->AddVertex(corner[0], corner[1], 0, 0, 0, 1, 0.5f, 0.5f);
        quad->SetVertexColor(v, 1, 0.5f, 1, 1);
    }
    quad->AddTriangle(0, 1, 2);
    quad->AddTriangle(0, 2, 3);

    Ref<Texture> white = Ref<Texture>::Adopt(Texture::Create(1, 1));
    const unsigned char texel[4] = {255, 255, 128, 255};
    white->SetPixels(reinterpret_cast<const char*>(texel));
    material->SetTexture(white, 0);
    // Red comes out as 1 x 0.5 x 1 x 1 = 0.5, stored as 128. Blue is 1 x 1 x 128/255 x 0.5, about
    // 0.251, stored as 64.
    material->SetColor(0.5f, 1, 1, 1);
    // With culling off the winding of the quad does not matter, and with the depth test off
    // neither does any depth value: nothing here clears the target before the draw.
    material->SetBackFaceCullMode(false);
    material->SetDepthTestMode(false);
    quad->SetMaterial(material);

    // One instance record: the identity with the instance colour in the rows' fourth components.
    const float record[16] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0.5f, 0, 0, 0, 1};
    // The instance buffer is a member of the OpenGL driver, not of the general interface.
    auto* gldriver = dynamic_cast<OpenGL4GraphicsDriver*>(driver);
    ASSERT_NE(nullptr, gldriver);
    glBindBuffer(GL_UNIFORM_BUFFER, gldriver->instancematrixbuffer);
    // Writes 64 bytes at offset 0, the record of the first instance, which is the only one Draw(1)
    // draws.
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(record), record);

    TestRenderingCamera camera;
    Rendering rendering(driver, &camera);
    target->Enable();
    quad->Enable(0, 0);
    quad->Draw(1);
    // The surface and then the target are disabled before the pixels are read back.
    quad->Disable();
    target->Disable();

    // Vertex colour (1, 0.5, 1) x diffuse (0.5, 1, 1) x texel (1, 1, 0.5) x instance (1, 1, 0.5).
    EXPECT_TRUE(AllPixels(ReadColor(target, Buffer::Color0), {128, 128, 64, 255}));
    // The normal (0, 0, 1) packed, and the mean of the specular colour (0.5).
    EXPECT_TRUE(AllPixels(ReadColor(target, Buffer::Color1), {128, 128, 255, 128}));
    EXPECT_TRUE(AllPixels(ReadColor(target, Buffer::Color2), {0, 0, 0, 0}));
}

TEST_F(MaterialStateTest, TheDriversDefaultAndFallbackMaterials)
{
    ASSERT_NE(nullptr, driver->fallbackmaterial);
    // The pointer is not adopted: the driver keeps the reference, and releasing it here would take
    // the material away from the driver.
    Material* grey = driver->GetDefaultMaterial();
    ASSERT_NE(nullptr, grey);
    EXPECT_EQ(grey, driver->GetDefaultMaterial());
    EXPECT_TRUE(grey->GetColor(0) == Vec4(0.5f, 0.5f, 0.5f, 1));
    ASSERT_NE(nullptr, grey->GetShader(0));
    EXPECT_EQ(driver->GetDefaultShader(), grey->GetShader(0));
    // The driver keeps it for its life, from whichever working folder first asked.
    std::string path = grey->GetShader(0)->GetPath();
    // 29 is the length of the expected ending and must change with it. The folder before it
    // depends on where the tests run, so it is not compared.
    EXPECT_EQ("/Shaders/Model/default.shader", path.substr(path.size() - 29)) << path;
}
