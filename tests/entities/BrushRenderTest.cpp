// Brushes drawn by the OpenGL driver, read back from a render target: the
// faces turned towards the camera are the ones drawn (the material culls
// nothing, so a face the brush wrongly queued would show), each face in its
// own colour, and line drawing draws the edges. Until the camera's render
// draws its batches, the test sets the rendering camera and its matrices
// itself and draws what the brush queued as the main pass does.
#include <string>
#include <vector>

#include "entities/Brush.h"
#include "entities/CameraDrawFixture.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "graphics/opengl/OpenGL.h"
#include "scene/World.h"

namespace {
const int Width = 160;
const int Height = 120;
const float NearRange = 0.1f;
const float FarRange = 100;

// Each face coloured by its global normal: red x, green y, blue z (either way).
const char* const NormalVertex = R"(#version 400
layout(std140) uniform instancematrices { mat4 matrix[256]; } instances;
uniform mat4 projectioncameramatrix;
in vec3 vertex_position;
in vec3 vertex_normal;
out vec4 ex_color;
void main()
{
    mat4 model = instances.matrix[gl_InstanceID];
    model[0][3] = 0.0; model[1][3] = 0.0; model[2][3] = 0.0; model[3][3] = 1.0;
    gl_Position = projectioncameramatrix * model * vec4(vertex_position, 1.0);
    ex_color = vec4(abs(normalize(mat3(model) * vertex_normal)), 1.0);
})";
const char* const ColorFragment = R"(#version 400
in vec4 ex_color;
out vec4 fragData0;
void main()
{
    fragData0 = ex_color;
})";
// The edges in white.
const char* const WhiteFragment = R"(#version 400
in vec4 ex_color;
out vec4 fragData0;
void main()
{
    fragData0 = vec4(1.0);
})";

void LookThrough(Camera* camera)
{
    float aspect = static_cast<float>(Width) / Height;
    Mat4 projection;
    projection.SetFrustum(-NearRange * aspect, NearRange * aspect, -NearRange, NearRange, NearRange, FarRange);
    projection.k = projection.k * -1.0f;
    camera->viewmatrix = camera->mat.Inverse();
    camera->projectionviewmatrix = projection * camera->viewmatrix;
}

// Pixels of each pure colour: red, green, blue.
std::vector<int> Colours(const std::vector<unsigned char>& pixels)
{
    std::vector<int> counts(3, 0);
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (pixels[i + c] > 200 && pixels[i + (c + 1) % 3] < 30 && pixels[i + (c + 2) % 3] < 30) ++counts[c];
    return counts;
}

// Pixels that are not black.
int Lit(const std::vector<unsigned char>& pixels)
{
    int count = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 60) ++count;
    return count;
}
}

class BrushRenderTest : public CameraDrawTest
{
protected:
    BrushRenderTest() : CameraDrawTest(Width, Height) {}

    void SetUp() override
    {
        CameraDrawTest::SetUp();
        if (HasFatalFailure()) return;
        material = MaterialOf(ColorFragment);
        brush = Brush::Box(2, 2, 2);
        brush->SetMaterial(material);
    }
    void TearDown() override
    {
        brush->Release();
        material = nullptr;
        CameraDrawTest::TearDown();
    }

    // A material that culls nothing, its shader of NormalVertex and fragment.
    static Ref<Material> MaterialOf(const char* fragment)
    {
        Ref<Shader> shader = Ref<Shader>::Adopt(Shader::Create());
        shader->SetSource(NormalVertex, Shader::Vertex);
        shader->SetSource(fragment, Shader::Fragment);
        for (int stage = 0; stage < Shader::StageCount; ++stage) EXPECT_TRUE(shader->Compile(stage)) << stage;
        EXPECT_TRUE(shader->Link()) << shader->GetLog();
        Ref<Material> made = Ref<Material>::Adopt(Material::Create());
        made->SetBackFaceCullMode(false);
        made->SetShader(shader);
        return made;
    }

    // Clears the target black, lets the brush queue what it shows, and draws the batches.
    std::vector<unsigned char> Render()
    {
        target->Enable();
        driver->SetColor(0, 0, 0, 1);
        target->Clear(Buffer::Color);
        glDisable(GL_DEPTH_TEST);
        LookThrough(camera);
        driver->renderingcamera = camera;
        brush->Draw(camera, false, false);
        camera->DrawBatches();
        driver->renderingcamera = nullptr;
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        CheckGLError();
        return ReadColor(target);
    }

    ShaderFolder shaders;
    Ref<Material> material;
    Brush* brush = nullptr;
};

TEST_F(BrushRenderTest, OnlyTheFacesTowardsTheCameraAreDrawn)
{
    struct Case
    {
        const char* what;
        Vec3 eye;
        bool red, green, blue;  // faces along x, y and z seen
    };
    const std::vector<Case> cases = {
        {"in front", Vec3(0, 0, -5), false, false, true},
        {"to the right", Vec3(5, 0, 0), true, false, false},
        {"above a corner", Vec3(3, 3, -3), true, true, true},
        {"inside", Vec3(0, 0, 0), false, false, false},
    };
    for (const Case& c : cases)
    {
        camera->SetPosition(c.eye);
        camera->AlignToVector(Vec3(0, 0, 0) - c.eye + Vec3(0, 0, 1e-4f));
        std::vector<unsigned char> pixels = Render();
        std::vector<int> counts = Colours(pixels);
        EXPECT_EQ(c.red, counts[0] > 100) << c.what << ": " << counts[0];
        EXPECT_EQ(c.green, counts[1] > 100) << c.what << ": " << counts[1];
        EXPECT_EQ(c.blue, counts[2] > 100) << c.what << ": " << counts[2];
        // What is drawn is one of the three colours: no face shows over another.
        EXPECT_LT(Lit(pixels) - counts[0] - counts[1] - counts[2], Lit(pixels) / 20 + 20) << c.what;
    }
}

TEST_F(BrushRenderTest, LineDrawingDrawsTheEdgesOnly)
{
    camera->SetPosition(0, 0, -5);
    camera->AlignToVector(Vec3(0, 0, 1));
    int filled = Lit(Render());
    camera->SetPolygonMode(Camera::Lines);
    brush->hull->wiresurface->SetMaterial(MaterialOf(WhiteFragment));
    std::vector<unsigned char> lines = Render();
    int edges = Lit(lines);
    EXPECT_GT(edges, 100);
    EXPECT_LT(edges, filled / 3);
    EXPECT_TRUE(NearColor({0, 0, 0, 255}, PixelAt(lines, Width, Width / 2, Height / 2))) << "the middle is not filled";
}
