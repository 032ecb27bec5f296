// Surfaces drawn by the OpenGL 4 driver into a render target: the draw modes,
// instancing, index widths, and what is not drawn: surfaces whose arrays would
// be read past their end, and draws the current program cannot take, none of
// them a GL error.
#include <functional>
#include <string>

#include "core/Ref.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/opengl/OpenGL.h"

namespace {
// Width and height of the target, so a fully covered one has 16 * 16 = 256 lit pixels. A pixel
// spans 2 / 16 = 0.125 in clip space, and the 0.0625 used below is half of that: the centre of the
// first row or column past the middle.
const int Size = 16;

// Positions pass through unchanged, so the vertex coordinates in these tests are clip coordinates
// and the covered pixels can be worked out by hand.
const char* const PlacingVertex = R"(#version 400
in vec3 vertex_position;
void main()
{
    gl_Position = vec4(vertex_position, 1.0);
})";
const char* const WhiteFragment = R"(#version 400
out vec4 fragData0;
void main()
{
    fragData0 = vec4(1.0);
})";
// Passes patches of three or four vertices through unchanged.
const char* const PassingControl = R"(#version 400
layout(vertices = 3) out;
void main()
{
    gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;
    gl_TessLevelOuter[0] = 1.0; gl_TessLevelOuter[1] = 1.0; gl_TessLevelOuter[2] = 1.0; gl_TessLevelOuter[3] = 1.0;
    gl_TessLevelInner[0] = 1.0; gl_TessLevelInner[1] = 1.0;
})";
// Weights the three corners by the tessellation coordinate. With all levels at 1 the patch comes
// out as the same triangle, so the lit count matches an untessellated draw.
const char* const TriangleEvaluation = R"(#version 400
layout(triangles) in;
void main()
{
    gl_Position = gl_TessCoord.x * gl_in[0].gl_Position + gl_TessCoord.y * gl_in[1].gl_Position + gl_TessCoord.z * gl_in[2].gl_Position;
})";
const char* const PointGeometry = R"(#version 400
layout(points) in;
layout(points, max_vertices = 1) out;
void main()
{
    gl_Position = gl_in[0].gl_Position;
    EmitVertex();
})";

// Optional stages for Program; null leaves a stage out. Tests fill this by position, so the order
// of the fields matters: control, evaluation, geometry, fragment.
struct Stages
{
    const char* control = nullptr;
    const char* evaluation = nullptr;
    const char* geometry = nullptr;
    const char* fragment = WhiteFragment;
};

Ref<Shader> Program(const Stages& stages)
{
    Ref<Shader> shader = Ref<Shader>::Adopt(Shader::Create());
    shader->SetSource(PlacingVertex, Shader::Vertex);
    shader->SetSource(stages.fragment, Shader::Fragment);
    if (stages.control != nullptr) shader->SetSource(stages.control, Shader::Control);
    if (stages.evaluation != nullptr) shader->SetSource(stages.evaluation, Shader::Evaluation);
    if (stages.geometry != nullptr) shader->SetSource(stages.geometry, Shader::Geometry);
    // Goes through all stages, including those given no source, so Compile has to return true for
    // an empty stage as well. The stage number is printed when one fails.
    for (int stage = 0; stage < Shader::StageCount; ++stage) EXPECT_TRUE(shader->Compile(stage)) << stage;
    EXPECT_TRUE(shader->Link()) << shader->GetLog();
    return shader;
}

// A triangle over the whole target, as a triangle list.
Ref<Surface> BigTriangle()
{
    // The long edge runs along x + y = 2 and so touches the target's corner at (1, 1). The whole
    // square from -1 to 1 lies inside the triangle, and one triangle lights all 256 pixels.
    Ref<Surface> surface = Ref<Surface>::Adopt(Surface::Create());
    surface->AddVertex(-1, -1, 0);
    surface->AddVertex(3, -1, 0);
    surface->AddVertex(-1, 3, 0);
    surface->AddTriangle(0, 1, 2);
    return surface;
}

// Draws into an off-screen target and counts lit pixels, which makes "drawn" and "not drawn" plain
// numbers. The target needs the window's context, so it is made in SetUp once the context is known
// to exist.
class SurfaceDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, window.context);
        driver = GraphicsDriver::GetCurrent();
        target = Ref<Buffer>::Adopt(Buffer::Create(Size, Size, 1, 0));
        ASSERT_NE(nullptr, target);
    }
    void TearDown() override
    {
        // Unsets the shader and makes the window current again, so neither a shader nor the
        // off-screen target stays current for a later test. The GL check comes last to cover these
        // calls too.
        driver->SetShader(nullptr);
        window.context->Enable();
        CheckGLError();
    }

    // Lit pixels after drawing the surface with the shader into the cleared target.
    int Draw(Surface* surface, Shader* shader, int instances = 0)
    {
        target->Enable();
        // Clear uses the driver's current colour, so it is set to black for the clear and to white
        // for the draw.
        driver->SetColor(0, 0, 0, 1);
        target->Clear(Buffer::Color);
        driver->SetColor(1, 1, 1, 1);
        driver->SetShader(shader);
        surface->Enable();
        surface->Draw(instances);
        surface->Disable();
        // Checked right after the draw, so an error is reported for the draw that caused it,
        // including the draws that are expected to light nothing.
        CheckGLError();
        std::vector<unsigned char> pixels = ReadColor(target);
        int lit = 0;
        // Pixels are four bytes each, and the first one decides. The fragment stage writes pure
        // white on black, so a threshold in the middle separates the two.
        for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] > 128 ? 1 : 0;
        return lit;
    }

    WindowContext window{Size, Size};
    GraphicsDriver* driver = nullptr;
    Ref<Buffer> target;
};
}

TEST_F(SurfaceDrawTest, PrimitiveTypesInstancesAndIndexWidths)
{
    Ref<Shader> plain = Program({});
    Ref<Surface> triangle = BigTriangle();
    // Instance counts of 0 and -1 still draw the surface once. Three instances cover the same
    // pixels, so the count stays at 256.
    EXPECT_EQ(Size * Size, Draw(triangle, plain, 0));
    EXPECT_EQ(Size * Size, Draw(triangle, plain, -1));
    EXPECT_EQ(Size * Size, Draw(triangle, plain, 3));

    // A line across the middle row, and a point; both without indices.
    Ref<Surface> line = Ref<Surface>::Adopt(Surface::Create());
    // The height 0.0625 falls at (0.0625 + 1) / 2 * 16 = 8.5, the centre of row 8. On a row's
    // edge, the row that lights up would hang on rounding.
    line->AddVertex(-1, 0.0625f, 0);
    line->AddVertex(1, 0.0625f, 0);
    line->primitivetype = Surface::Lines;
    EXPECT_EQ(Size, Draw(line, plain));
    Ref<Surface> point = Ref<Surface>::Adopt(Surface::Create());
    point->AddVertex(0.0625f, 0.0625f, 0);
    point->primitivetype = Surface::Points;
    EXPECT_EQ(1, Draw(point, plain, 1));

    // Past 65535 vertices the indices are 4 bytes wide.
    Ref<Surface> wide = Ref<Surface>::Adopt(Surface::Create());
    // All vertices start on one spot, and only the last three are moved apart to form the big
    // triangle. Its indices from 69997 up do not fit in two bytes, so indices cut to 16 bits would
    // name three equal points and light nothing.
    for (int v = 0; v < 70000; ++v) wide->AddVertex(0, 0, 0);
    wide->SetVertexPosition(69997, -1, -1, 0);
    wide->SetVertexPosition(69998, 3, -1, 0);
    wide->SetVertexPosition(69999, -1, 3, 0);
    wide->AddTriangle(69997, 69998, 69999);
    ASSERT_EQ(4, wide->bytesperindex);
    EXPECT_EQ(Size * Size, Draw(wide, plain));

    // Without a shader, or without positions, nothing is drawn.
    EXPECT_EQ(0, Draw(triangle, nullptr));
    Ref<Surface> empty = Ref<Surface>::Adopt(Surface::Create());
    EXPECT_EQ(0, Draw(empty, plain));

    triangle->primitivetype = 5;
    driver->SetShader(plain);
    // An unknown primitive type raises an engine error, unlike the missing shader and the empty
    // surface above, which quietly draw nothing.
    EXPECT_ENGINE_ERROR(triangle->Draw(0), "Invalid draw mode.");
}

TEST_F(SurfaceDrawTest, TessellatedProgramsDrawPatchesAndNothingElse)
{
    Ref<Shader> tessellated = Program({PassingControl, TriangleEvaluation});
    Ref<Surface> triangle = BigTriangle();
    // Triangles go as patches of three.
    EXPECT_EQ(Size * Size, Draw(triangle, tessellated));
    Ref<Surface> line = Ref<Surface>::Adopt(Surface::Create());
    line->AddVertex(-1, 0.0625f, 0);
    line->AddVertex(1, 0.0625f, 0);
    line->primitivetype = Surface::Lines;
    EXPECT_EQ(0, Draw(line, tessellated));

    // Quads are patches of four, which need a control stage.
    Ref<Surface> quad = BigTriangle();
    quad->AddVertex(3, 3, 0);
    // The triangle brought indices 0, 1 and 2, so this fourth one completes a single patch of
    // four.
    quad->AddIndice(3);
    quad->primitivetype = Surface::Quads;
    Ref<Shader> plain = Program({});
    EXPECT_EQ(0, Draw(quad, plain));
    Ref<Shader> evaluationonly = Program({nullptr, TriangleEvaluation});
    EXPECT_EQ(0, Draw(quad, evaluationonly));
    // The missing control stage stops the triangle patch as well, although the same surface draws
    // with both tessellation stages present.
    EXPECT_EQ(0, Draw(triangle, evaluationonly));
}

TEST_F(SurfaceDrawTest, DrawsTheProgramCannotTakeDrawNothing)
{
    Ref<Surface> triangle = BigTriangle();
    Ref<Surface> point = Ref<Surface>::Adopt(Surface::Create());
    point->AddVertex(0.0625f, 0.0625f, 0);
    point->primitivetype = Surface::Points;

    // A geometry stage takes its own kind of primitive only.
    Ref<Shader> points = Program({nullptr, nullptr, PointGeometry});
    EXPECT_EQ(1, Draw(point, points));
    // GL reports an invalid operation when the drawn primitive does not fit the geometry stage.
    // Draw checks for GL errors, so the 0 has to come from leaving the draw out.
    EXPECT_EQ(0, Draw(triangle, points));

    // Two samplers of different kinds on one unit.
    Ref<Shader> clashing = Program({nullptr, nullptr, nullptr, R"(#version 400
uniform sampler2D plainmap;
uniform samplerCube cubemap;
uniform float weight;
out vec4 fragData0;
void main()
{
    fragData0 = vec4(1.0) + weight * (texture(plainmap, vec2(0.5)) + texture(cubemap, vec3(1.0)));
})"});
    EXPECT_EQ(0, Draw(triangle, clashing));
    EXPECT_TRUE(clashing->SetInt("cubemap", 1));
    EXPECT_EQ(Size * Size, Draw(triangle, clashing));

    // A uniform block no buffer of the driver holds.
    Ref<Shader> huge = Program({nullptr, nullptr, nullptr, R"(#version 400
layout(std140) uniform bonematrices { mat4 bones[1000]; };
uniform float weight;
out vec4 fragData0;
void main()
{
    fragData0 = vec4(1.0) + weight * bones[999][0];
})"});
    EXPECT_EQ(0, Draw(triangle, huge));

    // A shader whose program did not link.
    Ref<Shader> unlinked = Ref<Shader>::Adopt(Shader::Create());
    EXPECT_EQ(0, Draw(triangle, unlinked));
}

TEST_F(SurfaceDrawTest, ArraysThatWouldBeReadPastTheirEndAreNotDrawn)
{
    Ref<Shader> plain = Program({});
    {
        SCOPED_TRACE("an index past the vertices, from a script's SetIndice");
        Ref<Surface> surface = BigTriangle();
        EXPECT_EQ(Size * Size, Draw(surface, plain));
        // The surface has vertices 0 to 2, so 99 points past the arrays. It is drawn before the
        // edit and again after the index is put back, which shows that the check follows each edit
        // and does not stay with an old answer.
        surface->SetIndice(2, 99);
        EXPECT_EQ(0, Draw(surface, plain));
        surface->SetIndice(2, 2);
        EXPECT_EQ(Size * Size, Draw(surface, plain));
    }
    {
        SCOPED_TRACE("an array shorter than the positions");
        Ref<Surface> surface = BigTriangle();
        // The normal differs from the default, so this call makes the normals array. A normal is
        // three floats, and cutting the bank to 12 bytes leaves one for three positions.
        surface->SetVertexNormal(0, 0, 0, 1);
        surface->normals->data->Resize(12);
        surface->normals->SetModified();
        EXPECT_EQ(0, Draw(surface, plain));
    }
    {
        SCOPED_TRACE("more vertices than the positions without indices");
        Ref<Surface> surface = Ref<Surface>::Adopt(Surface::Create());
        surface->AddVertex(-1, -1, 0, 0, 0, 1);
        surface->AddVertex(3, -1, 0, 0, 0, 1);
        surface->AddVertex(-1, 3, 0, 0, 0, 1);
        // Three normals take 36 bytes, so 24 leave the last vertex without one. With no index list
        // the draw runs over all three positions, and the shorter array has to stop it.
        surface->normals->data->Resize(24);
        EXPECT_EQ(0, Draw(surface, plain));
    }
    {
        SCOPED_TRACE("an index list emptied");
        Ref<Surface> surface = BigTriangle();
        // The index array still exists but holds nothing. The surface must not fall back to
        // drawing its vertices without indices, which would light the whole target.
        surface->indices->data->Resize(0);
        EXPECT_EQ(0, Draw(surface, plain));
    }
}
