// The OpenGL batch drawing, read back from a render target: instanced draws
// in chunks of 256 records, or in one draw from the per-instance record
// attribute (split where the camera sends half its pass early), one-by-one
// draws with "entitymatrix" (shaders without the instance block, single
// instances, skinned surfaces with each instance's skeleton), the material's
// draw mode over the camera's polygon mode, the shadow pass, the engine's
// model shader's bone blending, and the statistics. Until the camera's render
// draws batches, each test sets the rendering camera and its matrix itself.
#include <cmath>
#include <string>
#include <vector>

#include "entities/CameraDrawFixture.h"
#include "entities/Model.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "graphics/opengl/OpenGL.h"
#include "scene/Bone.h"
#include "scene/World.h"

namespace {
const int Width = 320;
const int Height = 240;

// Instances from the block "instancematrices", or (skinned surfaces, which
// carry bone weights) "entitymatrix" and the bones. Red and green show the
// record's colour, blue the instance's number in its draw call.
const char* const InstancingVertex = R"(#version 400
layout(std140) uniform instancematrices { mat4 matrix[256]; } instances;
layout(std140) uniform bonematrices { mat4 matrix[256]; } bones;
uniform mat4 entitymatrix;
uniform mat4 projectioncameramatrix;
in vec3 vertex_position;
in vec4 vertex_boneweights;
in ivec4 vertex_boneindices;
out vec4 ex_color;
void main()
{
    bool skinned = vertex_boneweights.x > 0.0;
    mat4 record = skinned ? entitymatrix : instances.matrix[gl_InstanceID];
    mat4 model = record;
    model[0][3] = 0.0; model[1][3] = 0.0; model[2][3] = 0.0; model[3][3] = 1.0;
    if (skinned) model = model * bones.matrix[vertex_boneindices.x];
    gl_Position = projectioncameramatrix * model * vec4(vertex_position, 1.0);
    ex_color = vec4(record[0][3], record[1][3], float(gl_InstanceID) / 255.0, 1.0);
})";
// Instances from the per-instance attribute "vertex_instancerecord" (the
// camera's programs for instances alone). Red and green show the record's
// colour, blue a quarter of the instance's number in its draw call.
const char* const AttributeVertex = R"(#version 400
in mat4 vertex_instancerecord;
uniform mat4 projectioncameramatrix;
in vec3 vertex_position;
out vec4 ex_color;
void main()
{
    mat4 record = vertex_instancerecord;
    mat4 model = record;
    model[0][3] = 0.0; model[1][3] = 0.0; model[2][3] = 0.0; model[3][3] = 1.0;
    gl_Position = projectioncameramatrix * model * vec4(vertex_position, 1.0);
    ex_color = vec4(record[0][3], record[1][3], float(gl_InstanceID / 4) / 255.0, 1.0);
})";
// Every instance through "entitymatrix".
const char* const SingleVertex = R"(#version 400
uniform mat4 entitymatrix;
uniform mat4 projectioncameramatrix;
in vec3 vertex_position;
out vec4 ex_color;
void main()
{
    mat4 model = entitymatrix;
    model[0][3] = 0.0; model[1][3] = 0.0; model[2][3] = 0.0; model[3][3] = 1.0;
    gl_Position = projectioncameramatrix * model * vec4(vertex_position, 1.0);
    ex_color = vec4(entitymatrix[0][3], entitymatrix[1][3], 1.0, 1.0);
})";
const char* const ColorFragment = R"(#version 400
in vec4 ex_color;
out vec4 fragData0;
void main()
{
    fragData0 = ex_color;
})";
// The depth's low digits in green and blue: a vertex placed one rounding step
// apart changes them over the whole of its triangles.
const char* const DepthDigitsFragment = R"(#version 400
in vec4 ex_color;
out vec4 fragData0;
void main()
{
    fragData0 = vec4(ex_color.r, fract(gl_FragCoord.z * 4096.0), fract(gl_FragCoord.z * 1048576.0), 1.0);
})";

// Pixels of the target from its top-left corner: x right, y down.
Mat4 PixelProjection()
{
    return Mat4(2.0f / Width, 0, 0, 0, 0, -2.0f / Height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1);
}

// A square of size pixels at (x, y), its colour red r and green g (0 to 255).
Mat4 Cell(float x, float y, float size)
{
    Mat4 m;
    m.i = Vec4(size, 0, 0, 0);
    m.j = Vec4(0, size, 0, 0);
    m.t = Vec4(x, y, 0, 1);
    return m;
}

Vec4 Shade(int r, int g)
{
    return Vec4(r / 255.0f, g / 255.0f, 0, 1);
}
}

class BatchDrawTest : public CameraDrawTest
{
protected:
    BatchDrawTest() : CameraDrawTest(Width, Height) {}

    void SetUp() override
    {
        CameraDrawTest::SetUp();
        if (HasFatalFailure()) return;
        camera->projectionviewmatrix = PixelProjection();
        // A unit square from (0, 0) to (1, 1).
        square = Ref<Surface>::Adopt(Surface::Create());
        square->AddVertex(0, 0, 0);
        square->AddVertex(1, 0, 0);
        square->AddVertex(1, 1, 0);
        square->AddVertex(0, 1, 0);
        square->AddTriangle(0, 1, 2);
        square->AddTriangle(0, 2, 3);
        material = Ref<Material>::Adopt(Material::Create());
        material->SetBackFaceCullMode(false);
        square->SetMaterial(material);
    }
    void TearDown() override
    {
        square = nullptr;
        material = nullptr;
        CameraDrawTest::TearDown();
    }

    Ref<Shader> Program(const char* vertex)
    {
        Ref<Shader> shader = Ref<Shader>::Adopt(Shader::Create());
        shader->SetSource(vertex, Shader::Vertex);
        shader->SetSource(ColorFragment, Shader::Fragment);
        for (int stage = 0; stage < Shader::StageCount; ++stage) EXPECT_TRUE(shader->Compile(stage)) << stage;
        EXPECT_TRUE(shader->Link()) << shader->GetLog();
        return shader;
    }

    // Clears the target black, lets draw run with the camera rendering, and reads the picture.
    template <class Draw>
    std::vector<unsigned char> Render(Draw draw)
    {
        target->Enable();
        driver->SetColor(0, 0, 0, 1);
        target->Clear(Buffer::Color);
        glDisable(GL_DEPTH_TEST);
        driver->renderingcamera = camera;
        draw();
        driver->renderingcamera = nullptr;
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        CheckGLError();
        return ReadColor(target);
    }

    // The pixel in the middle of a cell drawn at (x, y) of size pixels.
    static Rgba Middle(const std::vector<unsigned char>& pixels, float x, float y, float size)
    {
        return PixelAt(pixels, Width, static_cast<int>(x + size / 2), Height - 1 - static_cast<int>(y + size / 2));
    }

    Ref<Surface> square;
    Ref<Material> material;
};

// The camera sends the first 300 instances before the rest: each half is
// drawn on its own, in chunks of the block or in one draw of the attribute.
TEST_F(BatchDrawTest, SixHundredInstancesDrawInHalvesInChunksOf256OrFromTheAttribute)
{
    struct Case
    {
        const char* what;
        const char* vertex;
        bool attribute;
        int (*blue)(int instance);  // what the shader shows of the instance's number in its draw
    };
    const Case cases[] = {
        // The instance's number within its chunk: 256 and 44 of each half.
        {"the block", InstancingVertex, false, [](int i) { return i % 300 % 256; }},
        // A quarter of it, counting on past 256: one draw holds every instance of a half.
        {"the attribute", AttributeVertex, true, [](int i) { return i % 300 / 4; }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        Ref<Shader> shader = Program(test.vertex);
        EXPECT_EQ(test.attribute, shader->instanceattribute);
        EXPECT_EQ(!test.attribute, shader->instanceblock);
        material->SetShader(shader);
        camera->ResetStatistics();
        world->polygons = 0;
        world->batches = 0;
        const int count = 600;
        const int columns = 30;  // cells of 10 x 12 pixels
        for (int i = 0; i < count; ++i)
            square->batch->AddInstance(camera, Cell(static_cast<float>(i % columns * 10), static_cast<float>(i / columns * 12), 8),
                                       Shade(i & 255, i >> 8), nullptr);
        ASSERT_EQ(1u, camera->batches.size());
        std::vector<unsigned char> pixels = Render([&] { camera->DrawBatches(); });
        int wrong = 0;
        for (int i = 0; i < count; ++i)
        {
            Rgba seen = Middle(pixels, static_cast<float>(i % columns * 10), static_cast<float>(i / columns * 12), 8);
            Rgba expected = {i & 255, i >> 8, test.blue(i), 255};
            if (!NearColor(expected, seen)) ++wrong;
            if (i == 0 || i == 255 || i == 256 || i == 299 || i == 300 || i == 555 || i == 556 || i == 599)
            {
                EXPECT_TRUE(NearColor(expected, seen)) << "instance " << i;
            }
        }
        EXPECT_EQ(0, wrong);
        EXPECT_EQ(count, camera->instancesdrawn);
        EXPECT_EQ(1, camera->batchesdrawn);
        EXPECT_EQ(2 * count, camera->polygonsdrawn);
        EXPECT_EQ(2 * count, world->polygons);
        EXPECT_EQ(1, world->batches);
        EXPECT_EQ(0, square->batch->instancecount);
        EXPECT_TRUE(camera->batches.empty());
    }
}

TEST_F(BatchDrawTest, WithoutTheInstanceBlockEveryInstanceDrawsAlone)
{
    Ref<Shader> shader = Program(SingleVertex);
    material->SetShader(shader);
    for (int i = 0; i < 3; ++i) square->batch->AddInstance(camera, Cell(i * 40.0f, 10, 20), Shade(80 * (i + 1), 7), nullptr);
    std::vector<unsigned char> pixels = Render([&] {
        // A single instance drawn at once, after the queued ones, which stay.
        square->batch->DrawInstance(camera, Cell(200, 100, 20), Shade(33, 44), nullptr);
        EXPECT_EQ(3, square->batch->instancecount);
        camera->DrawBatches();
    });
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(NearColor({80 * (i + 1), 7, 255, 255}, Middle(pixels, i * 40.0f, 10, 20))) << "instance " << i;
    EXPECT_TRUE(NearColor({33, 44, 255, 255}, Middle(pixels, 200, 100, 20)));
    EXPECT_TRUE(NearColor({0, 0, 0, 255}, Middle(pixels, 200, 10, 20))) << "nothing else";
}

TEST_F(BatchDrawTest, SkinnedSurfacesDrawOneByOneWithTheirOwnSkeletons)
{
    Ref<Shader> shader = Program(InstancingVertex);
    material->SetShader(shader);
    // Bone 1: a bone index of 0 alone would make no bone index array.
    for (int v = 0; v < 4; ++v)
    {
        square->SetVertexBoneIndice(v, 0, 1);
        square->SetVertexBoneWeight(v, 0, 1);
    }
    // Two skeletons of one bone, 5 and 10 squares (100 and 200 pixels) right of their roots.
    Model* roots[2];
    for (int k = 0; k < 2; ++k)
    {
        roots[k] = Model::Create();
        roots[k]->modelroot = true;
        Bone* bone = Bone::Create(roots[k]);
        bone->limb = true;
        bone->boneindex = 1;
        bone->RegisterBones(roots[k]);
        bone->SetPosition(5.0f * (k + 1), 0, 0);
    }
    square->batch->AddInstance(camera, Cell(0, 20, 20), Shade(100, 1), roots[0]);
    square->batch->AddInstance(camera, Cell(0, 120, 20), Shade(200, 2), roots[1]);
    std::vector<unsigned char> pixels = Render([&] { camera->DrawBatches(); });
    // Never instanced: the blue (the instance's number) is 0 for both.
    EXPECT_TRUE(NearColor({100, 1, 0, 255}, Middle(pixels, 100, 20, 20)));
    EXPECT_TRUE(NearColor({200, 2, 0, 255}, Middle(pixels, 200, 120, 20)));
    EXPECT_TRUE(NearColor({0, 0, 0, 255}, Middle(pixels, 0, 20, 20))) << "not where the record alone puts it";
    for (Model* root : roots) root->Release();
}

// The engine's own model shader (a material without a shader of its own):
// a skinned square moves by the blend of its bones, weighted per vertex,
// beside an instanced square that carries no weights and stays where its
// record puts it.
TEST_F(BatchDrawTest, TheModelShaderBlendsEachVertexsBonesAndLeavesInstancesToTheirRecords)
{
    ShaderFolder shaders;
    Ref<Surface> plain = Ref<Surface>::Adopt(Surface::Create());
    for (int v = 0; v < 4; ++v) plain->AddVertex(v == 1 || v == 2 ? 1.0f : 0.0f, v >= 2 ? 1.0f : 0.0f, 0);
    plain->AddTriangle(0, 1, 2);
    plain->AddTriangle(0, 2, 3);
    plain->SetMaterial(material);
    // Bones 1 to 4, 1 to 4 squares (20 to 80 pixels) right of the root.
    Model* root = Model::Create();
    root->modelroot = true;
    for (int b = 1; b <= 4; ++b)
    {
        Bone* bone = Bone::Create(root);
        bone->limb = true;
        bone->boneindex = b;
        bone->RegisterBones(root);
        bone->SetPosition(static_cast<float>(b), 0, 0);
    }
    struct Case
    {
        const char* what;
        float weights[4];  // of bones 1 to 4
        float squares;     // the blend's shift
    };
    const Case cases[] = {
        {"one bone", {1, 0, 0, 0}, 1},
        {"the fourth influence alone", {0, 0, 0, 1}, 4},
        {"two bones", {0, 0.5f, 0, 0.5f}, 3},
        {"all four", {0.25f, 0.25f, 0.25f, 0.25f}, 2.5f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        for (int v = 0; v < 4; ++v)
            for (int slot = 0; slot < 4; ++slot)
            {
                square->SetVertexBoneIndice(v, slot, slot + 1);
                square->SetVertexBoneWeight(v, slot, test.weights[slot]);
            }
        square->batch->AddInstance(camera, Cell(0, 20, 20), Shade(100, 1), root);
        plain->batch->AddInstance(camera, Cell(0, 120, 20), Shade(200, 2), nullptr);
        plain->batch->AddInstance(camera, Cell(40, 120, 20), Shade(50, 3), nullptr);
        std::vector<unsigned char> pixels = Render([&] { camera->DrawBatches(); });
        EXPECT_TRUE(NearColor({100, 1, 0, 255}, Middle(pixels, 20 * test.squares, 20, 20)));
        EXPECT_TRUE(NearColor({0, 0, 0, 255}, Middle(pixels, 0, 20, 20))) << "not where the record alone puts it";
        EXPECT_TRUE(NearColor({200, 2, 0, 255}, Middle(pixels, 0, 120, 20)));
        EXPECT_TRUE(NearColor({50, 3, 0, 255}, Middle(pixels, 40, 120, 20)));
    }
    root->Release();
}

// The engine's model shader in the form the camera makes for instances alone
// (UNSKINNED: the records come through the attribute) and in its own form
// (through the block): squares turned and tilted in depth at fractional
// places under a projection with perspective, over more than one chunk of
// the block, give the same colours and depths, byte for byte.
TEST_F(BatchDrawTest, TheModelShadersFormForInstancesAloneGivesTheSamePicture)
{
    ShaderFolder shaders;
    Shader* model = driver->GetDefaultShader();
    ASSERT_NE(nullptr, model);
    Mat4 perspective = PixelProjection();
    perspective.i.w = 0.0007f;
    perspective.j.w = 0.0011f;
    camera->projectionviewmatrix = perspective;
    std::vector<unsigned char> pictures[2];
    for (bool alone : {false, true})
    {
        Ref<Shader> program = Ref<Shader>::Adopt(Shader::Create());
        program->defines = alone ? "#define UNSKINNED\n" : "";
        program->SetSource(model->GetSource(Shader::Vertex), Shader::Vertex);
        program->SetSource(DepthDigitsFragment, Shader::Fragment);
        ASSERT_TRUE(program->Compile(Shader::Vertex) && program->Compile(Shader::Fragment) && program->Link())
            << program->GetLog();
        EXPECT_EQ(alone, program->instanceattribute);
        EXPECT_EQ(!alone, program->instanceblock);
        material->SetShader(program);
        for (int i = 0; i < 300; ++i)
        {
            float turn = 0.05f * static_cast<float>(i);
            Mat4 cell = Cell(7.3f + static_cast<float>(i % 20) * 15.1f, 5.7f + static_cast<float>(i / 20) * 15.3f, 0);
            cell.i = Vec4(9.7f * std::cos(turn), 9.7f * std::sin(turn), 0.3f, 0);
            cell.j = Vec4(-9.7f * std::sin(turn), 9.7f * std::cos(turn), 0.1f, 0);
            cell.t.z = 0.1f + 0.001f * static_cast<float>(i);
            square->batch->AddInstance(camera, cell, Shade(i % 200 + 50, i % 7 * 30), nullptr);
        }
        pictures[alone] = Render([&] { camera->DrawBatches(); });
        material->SetShader(nullptr);
    }
    EXPECT_FALSE(AllPixels(pictures[false], {0, 0, 0, 255})) << "the squares were drawn";
    EXPECT_TRUE(pictures[false] == pictures[true]);
}

TEST_F(BatchDrawTest, TheMaterialsDrawModeAndTheShadowPass)
{
    Ref<Shader> shader = Program(SingleVertex);
    material->SetShader(shader);
    material->SetShader(shader, 1);  // the shadow pass's
    struct Case
    {
        const char* what;
        int drawmode;
        bool shadowcasting;
        bool light;
        bool interior;  // the middle of the square is drawn
        bool edge;      // its left edge is drawn
    };
    const Case cases[] = {
        {"the camera's filled polygons", -1, true, false, true, true},
        {"lines over the camera's fill", 2, true, false, false, true},
        {"draw mode 0 draws nothing", 0, true, false, false, false},
        {"a light's pass", -1, true, true, true, true},
        {"a material that casts no shadow, in a light's pass", -1, false, true, false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        material->drawmode = test.drawmode;
        material->SetShadowMode(test.shadowcasting);
        camera->light = test.light;
        world->polygons = 0;
        world->shadowpolygons = 0;
        // Edges through the middles of pixels: lines light whole pixels.
        square->batch->AddInstance(camera, Cell(100.5f, 100.5f, 40), Shade(255, 255), nullptr);
        std::vector<unsigned char> pixels = Render([&] { camera->DrawBatches(); });
        EXPECT_EQ(test.interior, PixelAt(pixels, Width, 130, Height - 1 - 110).r > 128);
        EXPECT_EQ(test.edge, PixelAt(pixels, Width, 100, Height - 1 - 120).r > 128);
        // The statistics count what reached the drawing, shadow polygons in a light's pass.
        bool counted = test.drawmode != 0 && (test.shadowcasting || !test.light);
        EXPECT_EQ(counted && !test.light ? 2 : 0, world->polygons);
        EXPECT_EQ(counted && test.light ? 2 : 0, world->shadowpolygons);
    }
    camera->light = false;
}
