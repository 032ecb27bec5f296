// Uniforms of a linked program on the OpenGL 4 driver: the setters' type and
// size checks with their lines, the single-float cache, the getters, and the
// built-in uniforms a shader receives when it is enabled.
#include <cmath>
#include <functional>
#include <string>

#include "core/Ref.h"
#include "core/Time.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Shader.h"
#include "graphics/Uniform.h"
#include "graphics/opengl/OpenGL.h"
#include "scene/World.h"
#include "support/MathExpectations.h"

namespace {
// Every uniform feeds the output, so the compiler keeps them all.
const char* const UniformVertex = R"(#version 400
in vec3 vertex_position;
void main()
{
    gl_Position = vec4(vertex_position, 1.0);
})";
// The sum reads fa[1] and v3a[2], the last elements, because a linker may trim an array to the
// highest index in use. The tests count on the full sizes of 2 and 3.
const char* const UniformFragment = R"(#version 400
uniform float f;
uniform float fa[2];
uniform vec2 v2;
uniform vec3 v3;
uniform vec3 v3a[3];
uniform vec4 v4;
uniform mat3 m3;
uniform mat4 m4;
uniform int i;
uniform bool b;
uniform sampler2DShadow shadow;
uniform sampler2D plain;
out vec4 fragData0;
void main()
{
    float s = f + fa[1] + v2.y + v3.z + v3a[2].x + v4.w + m3[2][2] + m4[3][3] + float(i) + (b ? 1.0 : 0.0);
    fragData0 = vec4(s) + texture(plain, v2) + vec4(texture(shadow, v3));
})";

// A Vec2 as a Vec3 in z = 0, for the expectations.
Vec3 Flat(const Vec2& v)
{
    return Vec3(v.x, v.y, 0);
}

// One setter call that must return false, together with exactly what it prints.
struct Refusal
{
    const char* name;
    // Runs against the fixture's shader and passes on the setter's own result.
    std::function<bool(Shader*)> set;
    std::string line;  // "" when nothing is printed
};

class UniformTest : public ::testing::Test
{
protected:
    // Both stages have to compile before the program can be linked, and none of it works without
    // the context the window owns.
    void SetUp() override
    {
        ASSERT_NE(nullptr, window.context);
        shader = Ref<Shader>::Adopt(Shader::Create());
        shader->SetSource(UniformVertex, Shader::Vertex);
        shader->SetSource(UniformFragment, Shader::Fragment);
        ASSERT_TRUE(shader->Compile(Shader::Vertex));
        ASSERT_TRUE(shader->Compile(Shader::Fragment));
        ASSERT_TRUE(shader->Link());
    }
    void TearDown() override
    {
        // The driver lets go of the shader here, while the fixture's members still exist; the
        // error check then covers the whole test.
        GraphicsDriver::GetCurrent()->SetShader(nullptr);
        CheckGLError();
    }

    // Declared before the shader so that it is destroyed after it: members go in reverse order,
    // and the shader's OpenGL objects need a living context to be deleted in.
    WindowContext window{16, 16};
    Ref<Shader> shader;
};
}

TEST_F(UniformTest, SettersReachTheProgramAndGettersReadItBack)
{
    EXPECT_TRUE(shader->SetFloat("f", 0.5f));
    EXPECT_TRUE(shader->SetVec2("v2", Vec2(1, 2)));
    EXPECT_TRUE(shader->SetVec3("v3", Vec3(1, 2, 3)));
    EXPECT_TRUE(shader->SetVec4("v4", Vec4(1, 2, 3, 4)));
    EXPECT_TRUE(shader->SetMat3("m3", Mat3(Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9))));
    // Starts as the identity, so changing i.y alone makes the first row (1, 2, 0, 0), as expected
    // when it is read back.
    Mat4 m;
    m.t = Vec4(5, 6, 7, 1);
    m.i.y = 2;
    EXPECT_TRUE(shader->SetMat4("m4", m));
    EXPECT_TRUE(shader->SetInt("i", 7));
    // An integer is accepted for a bool, but GetInt does not read it back, as the getter test
    // shows; hence no matching expectation below.
    EXPECT_TRUE(shader->SetInt("b", 1));
    // A shadow sampler takes an integer under the OpenGL 4 driver.
    EXPECT_TRUE(shader->SetInt("shadow", 2));

    EXPECT_EQ(0.5f, shader->GetFloat("f"));
    ExpectVec3Near(Vec3(1, 2, 0), Flat(shader->GetVec2("v2")));
    ExpectVec3Near(Vec3(1, 2, 3), shader->GetVec3("v3"));
    ExpectVec4Near(Vec4(1, 2, 3, 4), shader->GetVec4("v4"));
    Mat3 m3 = shader->GetMat3("m3");
    ExpectVec3Near(Vec3(4, 5, 6), m3.j);
    Mat4 m4 = shader->GetMat4("m4");
    ExpectVec4Near(Vec4(5, 6, 7, 1), m4.t);
    ExpectVec4Near(Vec4(1, 2, 0, 0), m4.i);
    EXPECT_EQ(7, shader->GetInt("i"));

    // Array forms: name or name + "[0]", at most the uniform's size of elements.
    const float three[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Asks for five elements where the uniform has three, so only the first nine floats may be
    // used. The source still holds 15, enough for the full count. Element 2 begins at index 6,
    // which is the 7 checked below.
    EXPECT_TRUE(shader->SetVec3("v3a", three, 5));
    EXPECT_TRUE(shader->SetFloat("fa[0]", three, 2));
    GLuint program = 0;
    // The getters do not read arrays, so OpenGL is asked directly. This needs the program to be
    // current, although the test never calls Enable.
    glGetIntegerv(GL_CURRENT_PROGRAM, reinterpret_cast<GLint*>(&program));
    GLfloat last[3] = {};
    glGetUniformfv(program, glGetUniformLocation(program, "v3a[2]"), last);
    EXPECT_EQ(7.0f, last[0]);
    glGetUniformfv(program, glGetUniformLocation(program, "fa[1]"), last);
    EXPECT_EQ(2.0f, last[0]);
    CheckGLError();
}

TEST_F(UniformTest, ValuesOfTheWrongTypeOrSizeAreRefusedWithTheirLine)
{
    const float values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Refusals come in two kinds. A uniform that is found but given a wrong type, size or texture
    // unit prints a line; a name that finds nothing, or a count below 1, fails silently. The array
    // v3a shows both: GetUniform finds it and the size check speaks up, while the single setter by
    // name finds no uniform of exactly that name, which is v3a[0].
    const std::vector<Refusal> refusals = {
        {"float on a vec2", [](Shader* s) { return s->SetFloat("v2", 1.0f); }, "Error: Uniform \"v2\" is not a float value."},
        {"float array on a vec2", [&](Shader* s) { return s->SetFloat("v2", values, 2); }, "Error: Uniform \"v2\" is not a float value."},
        {"int on a float", [](Shader* s) { return s->SetInt("f", 1); }, "Error: Uniform \"f\" is not an integer value."},
        {"vec2 on a vec3", [](Shader* s) { return s->SetVec2("v3", Vec2(1, 2)); }, "Error: Uniform \"v3\" is not a vec2 value."},
        {"vec3 on an array of three", [](Shader* s) { return s->GetUniform("v3a")->SetVec3(Vec3(1, 2, 3)); },
         "Error: Uniform \"v3a[0]\" does not have a size of 1."},
        {"by name, the single vec3 takes the exact name only", [](Shader* s) { return s->SetVec3("v3a", Vec3(1, 2, 3)); }, ""},
        {"vec4 on a mat4", [](Shader* s) { return s->SetVec4("m4", Vec4(1, 2, 3, 4)); }, "Error: Uniform \"m4\" is not a vec4 value."},
        {"mat3 on a mat4", [](Shader* s) { return s->SetMat3("m4", Mat3()); }, "Error: Uniform \"m4\" is not a mat3 value."},
        {"mat4 on a mat3", [](Shader* s) { return s->SetMat4("m3", Mat4()); }, "Error: Uniform \"m3\" is not a mat4 value."},
        {"mat4 array on a vec4", [&](Shader* s) { return s->SetMat4("v4", values, 1); }, "Error: Uniform \"v4\" is not a mat4 value."},
        {"sampler beyond the adapter's units", [](Shader* s) { return s->SetInt("plain", 100000); },
         "Error: Uniform \"plain\" is not given a texture unit the adapter has."},
        {"negative sampler unit", [](Shader* s) { return s->SetInt("plain", -1); },
         "Error: Uniform \"plain\" is not given a texture unit the adapter has."},
        {"array count 0", [&](Shader* s) { return s->SetVec3("v3a", values, 0); }, ""},
        {"array count below 0", [&](Shader* s) { return s->SetFloat("f", values, -2); }, ""},
        {"a name the program lacks", [](Shader* s) { return s->SetFloat("missing", 1.0f); }, ""},
        {"single forms take the exact name only", [](Shader* s) { return s->SetFloat("fa", 1.0f); }, ""},
        {"nothing reaches a uniform block's members", [](Shader* s) { return s->SetVec4("", Vec4()); }, ""},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        // A new capture for each case, created before the call, so that lines from an earlier
        // refusal cannot be counted here.
        PrintCapture capture;
        EXPECT_FALSE(refusal.set(shader));
        // The whole list is compared, so a second line fails the case just as a missing one does.
        EXPECT_EQ(refusal.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{refusal.line},
                  capture.Lines());
    }
    // A refusal has to come before the call into OpenGL, which would otherwise have recorded an
    // error for the mismatched type.
    CheckGLError();
}

TEST_F(UniformTest, TheFloatCacheSkipsOnlyWhatTheProgramHolds)
{
    Uniform* f = shader->GetUniform("f");
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(shader->SetFloat("f", 0.5f));
    EXPECT_TRUE(f->floatcached);
    // The same value again is answered from the cache and must still report success.
    EXPECT_TRUE(shader->SetFloat("f", 0.5f));
    // Another setter changes the value behind the cache's back; the next equal value must still reach GL.
    const float quarter = 0.25f;
    EXPECT_TRUE(shader->SetFloat("f", &quarter, 1));
    EXPECT_FALSE(f->floatcached);
    EXPECT_EQ(0.25f, shader->GetFloat("f"));
    // 0.5 was the cached value before the array form wrote 0.25. Had the cache stayed valid, this
    // call would be skipped as equal and the program would keep 0.25.
    EXPECT_TRUE(shader->SetFloat("f", 0.5f));
    EXPECT_EQ(0.5f, shader->GetFloat("f"));
    // A NaN never equals the cache.
    EXPECT_TRUE(shader->SetFloat("f", std::nanf("")));
    EXPECT_TRUE(std::isnan(shader->GetFloat("f")));
    // Each relink makes new uniforms with empty caches.
    ASSERT_TRUE(shader->Link());
    // Looked up again rather than through f, because linking replaces the uniform objects and the
    // old pointer must not be used.
    EXPECT_FALSE(shader->GetUniform("f")->floatcached);
    CheckGLError();
}

TEST_F(UniformTest, GettersGiveZerosOrTheIdentityWithoutAMatchingUniform)
{
    // With f at 2, a getter of another type that read it anyway would not return zeros.
    shader->SetFloat("f", 2.0f);
    EXPECT_EQ(0, shader->GetInt("missing"));
    EXPECT_EQ(0.0f, shader->GetFloat("v2"));
    ExpectVec3Near(Vec3(0, 0, 0), Flat(shader->GetVec2("f")));
    ExpectVec3Near(Vec3(0, 0, 0), shader->GetVec3("f"));
    ExpectVec3Near(Vec3(0, 0, 0), shader->GetVec3("v3a"));  // an array is not read
    ExpectVec4Near(Vec4(0, 0, 0, 0), shader->GetVec4("v3"));
    // The fallback for matrices is the identity, not zeros, both for a uniform of another size and
    // for a missing one.
    ExpectVec3Near(Vec3(1, 0, 0), shader->GetMat3("m4").i);
    ExpectVec4Near(Vec4(0, 0, 0, 1), shader->GetMat4("missing").t);
    EXPECT_EQ(0, shader->GetInt("b"));  // a bool is no int
    // After Compile the program and its uniforms are gone until Link.
    ASSERT_TRUE(shader->Compile(Shader::Fragment));
    // Pointers from GetUniform are valid only until the next Compile or Link. In between, lookups
    // find nothing, setters return false and getters give their fallback.
    EXPECT_EQ(nullptr, shader->GetUniform("f"));
    EXPECT_FALSE(shader->SetFloat("f", 1.0f));
    EXPECT_EQ(0.0f, shader->GetFloat("f"));
    ASSERT_TRUE(shader->Link());
    EXPECT_TRUE(shader->SetFloat("f", 1.0f));
    CheckGLError();
}

TEST(BuiltInUniforms, EnablingAShaderFillsThemFromTheDriverAndTheWorld)
{
    WindowContext window{40, 24};
    ASSERT_NE(nullptr, window.context);
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    Ref<Shader> shader = Ref<Shader>::Adopt(Shader::Create());
    shader->SetSource(UniformVertex, Shader::Vertex);
    // Each declared uniform goes into the sum, since a linker may drop unused ones and GetBuiltIn
    // would then find nothing.
    shader->SetSource(R"(#version 400
uniform float currenttime;
uniform vec2 buffersize;
uniform mat4 drawmatrix;
uniform vec4 drawcolor;
uniform mat4 projectionmatrix;
uniform int isbackbuffer;
uniform vec4 ambientlight;
uniform float tessstrength;
uniform mat4 projectioncameramatrix;
uniform int ameradrawmode;
uniform int cameradrawmode;
out vec4 fragData0;
void main()
{
    fragData0 = vec4(currenttime + buffersize.x + float(isbackbuffer + ameradrawmode + cameradrawmode) + tessstrength)
              + drawmatrix[3] + drawcolor + projectionmatrix[0] + ambientlight + projectioncameramatrix[1];
})", Shader::Fragment);
    ASSERT_TRUE(shader->Compile(Shader::Vertex) && shader->Compile(Shader::Fragment) && shader->Link());
    EXPECT_NE(nullptr, shader->GetBuiltIn(Shader::CameraDrawMode));
    // The built-in goes by this exact spelling. The shader also declares cameradrawmode, which is
    // an ordinary uniform to the program and is not filled.
    EXPECT_EQ("ameradrawmode", std::string(Shader::BuiltInName(Shader::CameraDrawMode)));
    // A built-in the shader does not declare has no uniform, so enabling has to cope with null
    // entries.
    EXPECT_EQ(nullptr, shader->GetBuiltIn(Shader::CameraRange));

    // Time, colour, translation and world are all set before Enable, because that call is what
    // copies them into the uniforms.
    Time::Step(10);
    driver->SetColor(0.25f, 0.5f, 0.75f, 1);
    driver->SetTranslation(3, 4);
    World* world = World::Create();
    world->SetAmbientLight(0.1f, 0.2f, 0.3f, 0.4f);
    world->SetTessellationQuality(5);
    shader->Enable();
    EXPECT_EQ(shader.Get(), Shader::GetCurrent());
    // The comparison is exact, so time must not be stepped between Enable and this line.
    EXPECT_EQ(static_cast<float>(Time::GetCurrent()), shader->GetFloat("currenttime"));
    ExpectVec3Near(Vec3(40, 24, 0), Flat(shader->GetVec2("buffersize")));
    // A translation of (3, 4) sits in the fourth row of the matrix, with z at 0 and w at 1.
    ExpectVec4Near(Vec4(3, 4, 0, 1), shader->GetMat4("drawmatrix").t);
    ExpectVec4Near(Vec4(0.25f, 0.5f, 0.75f, 1), shader->GetVec4("drawcolor"));
    ExpectVec4Near(driver->projectionmatrix.j, shader->GetMat4("projectionmatrix").j);
    EXPECT_EQ(1, shader->GetInt("isbackbuffer"));
    ExpectVec4Near(Vec4(0.1f, 0.2f, 0.3f, 0.4f), shader->GetVec4("ambientlight"));
    EXPECT_EQ(5.0f, shader->GetFloat("tessstrength"));
    ExpectVec4Near(driver->projectioncameramatrix.t, shader->GetMat4("projectioncameramatrix").t);
    // No camera renders: its modes stay as they were.
    EXPECT_EQ(0, shader->GetInt("ameradrawmode"));
    EXPECT_EQ(0, shader->GetInt("cameradrawmode"));
    // With the world gone, the second Enable has no source for the ambient light, so the value
    // checked later can only be the one already in the program.
    world->Release();

    // Into a render target; without a world the world's uniforms keep their values.
    Ref<Buffer> buffer = Ref<Buffer>::Adopt(Buffer::Create(8, 6, 1, 0));
    buffer->Enable();
    // Enabling again is what picks up the new target: the size becomes 8 x 6 and isbackbuffer
    // turns from 1 to 0.
    shader->Enable();
    EXPECT_EQ(0, shader->GetInt("isbackbuffer"));
    ExpectVec3Near(Vec3(8, 6, 0), Flat(shader->GetVec2("buffersize")));
    ExpectVec4Near(Vec4(0.1f, 0.2f, 0.3f, 0.4f), shader->GetVec4("ambientlight"));
    // Output returns to the window before the buffer is destroyed at the end of the scope. The
    // current shader, the colour and the translation are then reset, since they belong to the
    // driver and not to this test's objects.
    window.context->Enable();
    driver->SetShader(nullptr);
    EXPECT_EQ(nullptr, Shader::GetCurrent());
    driver->SetColor(1, 1, 1, 1);
    driver->SetTranslation(0, 0);
    CheckGLError();
}
