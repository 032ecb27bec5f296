// The debug surfaces' material and shader on the OpenGL driver: the colour a
// camera gives a surface (in the fourth components of the draw matrix) laid
// half-transparent over the geometry buffer, where the projection puts it.
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "navigation/NavFixture.h"
#include "navigation/NavMeshDebugger.h"
#include "support/TestRenderingCamera.h"

TEST(NavMeshMaterialTest, ASurfaceShowsTheCameraColourHalfTransparentOverTheGeometryBuffer)
{
    NavAssetFolder assets;
    WindowContext window(32, 32);
    ASSERT_NE(nullptr, window.context);
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();

    // A quad over the whole view, as the library's debug drawing makes it.
    NavMeshDebugger debugger;
    debugger.begin(DU_DRAW_QUADS, 1);
    debugger.vertex(-1, -1, 0, 0);
    debugger.vertex(1, -1, 0, 0);
    debugger.vertex(1, 1, 0, 0);
    debugger.vertex(-1, 1, 0, 0);
    debugger.end();
    ASSERT_EQ(1u, debugger.GetSurfaces().size());
    Surface* quad = debugger.GetSurfaces()[0];
    Material* material = quad->GetMaterial();
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, material->GetShader(0)) << "the shader compiles and links";
    // Translucent: the camera draws the mesh in the material's diffuse colour.
    EXPECT_EQ(GraphicsDriver::Alpha, material->GetBlendMode());
    EXPECT_LT(material->GetColor(0).w, 1.0f);
    EXPECT_FALSE(material->GetShadowMode());

    Ref<Buffer> target = Ref<Buffer>::Adopt(Buffer::Create(8, 8, 3, 0));
    ASSERT_NE(nullptr, target);
    target->Enable();
    target->SetColor(0, 0, 1, 1);
    target->Clear(Buffer::Color);

    // The materials' own shaders (render mode 3) under a projection that
    // halves x and y: the quad covers the middle 4 x 4 pixels.
    TestRenderingCamera camera;
    camera.values.projectioncameramatrix.i.x = 0.5f;
    camera.values.projectioncameramatrix.j.y = 0.5f;
    driver->renderingcamera = &camera;
    // The draw matrix of the camera's drawing: the identity with the colour (1, 0, 0, 0.5) in the rows' fourth components.
    const float record[16] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f};
    quad->Enable(0, 0);
    ASSERT_NE(nullptr, Shader::GetCurrent());
    Shader::GetCurrent()->SetMat4("entitymatrix", record, 1);
    quad->Draw(0);
    quad->Disable();
    driver->renderingcamera = nullptr;
    target->Disable();

    struct Case
    {
        const char* name;
        int component;
        Rgba inside;  // the colour blended by its alpha over the clear colour
    };
    const Case cases[] = {
        {"base colour", Buffer::Color0, {128, 0, 128, 191}},
        {"the normal below is kept", Buffer::Color1, {0, 0, 255, 255}},
        {"emission: the mesh shows without lights", Buffer::Color2, {128, 0, 128, 191}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> pixels = ReadColor(target, c.component);
        EXPECT_TRUE(NearColor(c.inside, PixelAt(pixels, 8, 3, 4)));
        EXPECT_TRUE(NearColor(c.inside, PixelAt(pixels, 8, 5, 2)));
        EXPECT_TRUE(NearColor({0, 0, 255, 255}, PixelAt(pixels, 8, 0, 0))) << "outside the quad";
        EXPECT_TRUE(NearColor({0, 0, 255, 255}, PixelAt(pixels, 8, 7, 4))) << "outside the quad";
    }
}
