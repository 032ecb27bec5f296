// Shaders on the OpenGL 4 driver: loading shader files through the cache,
// the printed lines of compile and link failures, defines, the engine's
// fixed bindings, and damaged files.
#include <string>

#include "core/Ref.h"
#include "fixtures/ShaderFileWriter.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Shader.h"
#include "graphics/Uniform.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL4GraphicsDriver.h"
#include "graphics/opengl/OpenGL4Shader.h"

namespace {
// These two sources compile and link together, so a test that pairs one of them with a broken
// stage knows which stage caused the failure.
const std::string GoodVertex = "#version 400\nin vec3 vertex_position;\nvoid main()\n{\n    gl_Position = vec4(vertex_position, 1.0);\n}";
const std::string GoodFragment = "#version 400\nout vec4 fragData0;\nvoid main()\n{\n    fragData0 = vec4(1.0);\n}";

// Fixture for shaders loaded from files in a working folder, with a window context for GL.
// LoadFile writes and loads in one step, and Program and AttachedSources look past the Shader
// interface at what GL itself holds.
class ShaderTest : public WorkingFolderTest
{
protected:
    void SetUp() override
    {
        WorkingFolderTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs GL
        // calls without a context.
        ASSERT_NE(nullptr, window.context);
        // No shader current from an earlier test in this process.
        GraphicsDriver::GetCurrent()->SetShader(nullptr);
    }

    // Loads a file written into the working folder; its real path in real.
    Ref<Shader> LoadFile(const std::string& name, const std::string& bytes, int flags = 0,
                         const std::string& defines = "")
    {
        // Load hands its reference to the caller, and Adopt takes it over without adding one. A
        // null result passes through as a null Ref, so tests assert on it before using the shader.
        folder.Write(name, bytes);
        return Ref<Shader>::Adopt(Shader::Load(name, flags, defines));
    }
    std::string Real(const std::string& name) const { return FileSystem::RealPath(name); }
    // The cast result is used at once, so the shader must not be null and must derive from
    // OpenGL2Shader, which the OpenGL 4 shaders here do. 0 means that there is no linked program.
    static unsigned int Program(Shader* shader) { return dynamic_cast<OpenGL2Shader*>(shader)->GetProgram(); }

    // The texts GL was given for the program's stages, in attachment order.
    static std::vector<std::string> AttachedSources(Shader* shader)
    {
        GLuint objects[Shader::StageCount] = {};
        GLsizei count = 0;
        glGetAttachedShaders(Program(shader), Shader::StageCount, &count, objects);
        std::vector<std::string> texts;
        for (GLsizei i = 0; i < count; ++i)
        {
            GLint length = 0;
            // GL counts the terminating zero in this length, so the text is read into a buffer of
            // that size and then cut at its first zero. Without the cut, comparing it with a plain
            // string would fail on the extra character.
            glGetShaderiv(objects[i], GL_SHADER_SOURCE_LENGTH, &length);
            std::string text(static_cast<size_t>(length), '\0');
            glGetShaderSource(objects[i], length, nullptr, &text[0]);
            text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
            texts.push_back(text);
        }
        return texts;
    }

    WindowContext window{32, 32};
};
}

TEST_F(ShaderTest, AFileWithVertexAndFragmentSectionsLoadsCompilesAndLinks)
{
    // The capture has to start before the load, or the line printed while loading would be missed.
    PrintCapture capture;
    Ref<Shader> shader = LoadFile("Shaders/good.shader", SolidColorShaderFile(1, 0, 0));
    ASSERT_NE(nullptr, shader);
    EXPECT_NE(0u, Program(shader));
    // Comparing the whole list also shows that a successful load prints nothing after its one
    // line.
    EXPECT_EQ(std::vector<std::string>{"Loading shader \"" + Real("Shaders/good.shader") + "\"..."}, capture.Lines());
    EXPECT_EQ("Shader", shader->GetClassName());
    EXPECT_EQ(Object::ShaderClass, shader->GetClass());
    EXPECT_EQ(Real("Shaders/good.shader"), shader->GetPath());
    EXPECT_EQ("", shader->GetSource(Shader::Geometry));
    // A find result of 0 means the source starts with the version line, so the section header is
    // not part of it.
    EXPECT_EQ(0u, shader->GetSource(Shader::Vertex).find("#version 400"));
    // Linking does not make a shader current.
    EXPECT_EQ(nullptr, Shader::GetCurrent());
    CheckGLError();
}

TEST_F(ShaderTest, TheCacheKeyIsTheLowerCasePathAndTheDefines)
{
    Ref<Shader> first = LoadFile("Shaders/Mixed.shader", SolidColorShaderFile(1, 0, 0));
    ASSERT_NE(nullptr, first);
    // The other spelling finds the same shader because the key is lower-cased. The count of 2 is
    // the reference held by first plus the one this Load returned.
    Shader* again = Shader::Load("shaders/MIXED.shader");
    EXPECT_EQ(first.Get(), again);
    EXPECT_EQ(2, first->GetRefCount());
    // This reference is not held by a Ref, so it has to be given back by hand, or the shader would
    // outlive the test.
    again->Release();
    // Only the key is lower-cased: the shader keeps the path with the file's real spelling.
    EXPECT_EQ(Real("Shaders/Mixed.shader"), first->GetPath());

    Ref<Shader> defined = Ref<Shader>::Adopt(Shader::Load("Shaders/Mixed.shader", 0, "#define A 1\n"));
    ASSERT_NE(nullptr, defined);
    EXPECT_NE(first.Get(), defined.Get());
    EXPECT_EQ("#define A 1\n", defined->defines);
    Driver* driver = GraphicsDriver::GetCurrent();
    // The key is the lower-case path, a bar and the defines, themselves lower-cased: "#define A 1"
    // is looked up as "#define a 1", while the shader's own defines field keeps the capital A.
    EXPECT_EQ(defined.Get(), driver->FindAsset(String::Lower(Real("Shaders/Mixed.shader")) + "|#define a 1\n"));

    // Unmanaged loads neither read nor write the cache.
    PrintCapture capture;
    Ref<Shader> unmanaged = Ref<Shader>::Adopt(Shader::Load("Shaders/Mixed.shader", Asset::Unmanaged));
    ASSERT_NE(nullptr, unmanaged);
    EXPECT_NE(first.Get(), unmanaged.Get());
    // The capture starts after the earlier loads, so this one line belongs to the unmanaged load,
    // which read the file again instead of taking the cached shader.
    EXPECT_EQ(1u, capture.Lines().size());
    EXPECT_EQ(first.Get(), driver->FindAsset(String::Lower(Real("Shaders/Mixed.shader"))));
}

TEST_F(ShaderTest, AMissingFileGivesNullAndTheErrorLine)
{
    PrintCapture capture;
    EXPECT_EQ(nullptr, Shader::Load("Shaders/none.shader"));
    // The loading line is printed before the file is tried, so a failed load leaves two lines,
    // both with the full path.
    EXPECT_EQ((std::vector<std::string>{"Loading shader \"" + Real("Shaders/none.shader") + "\"...",
                                        "Error: Failed to load shader \"" + Real("Shaders/none.shader") + "\""}),
              capture.Lines());
    // CreateNew keeps the shader all the same, without a program.
    Ref<Shader> kept = Ref<Shader>::Adopt(Shader::Load("Shaders/none.shader", Asset::CreateNew));
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(0u, Program(kept));
}

TEST_F(ShaderTest, CompileAndLinkFailuresPrintTheirLinesAndStillLoad)
{
    {
        // Each block has its own capture, so the lines of one failure do not count towards the
        // next.
        SCOPED_TRACE("vertex stage that does not compile");
        PrintCapture capture;
        Ref<Shader> shader = LoadFile("bad.shader", WriteShaderFile({{"@OpenGL4.Vertex", "#version 400\nvoid main() { nonsense; }"},
                                                                     {"@OpenGL4.Fragment", "#version 400\nbroken too"}}));
        ASSERT_NE(nullptr, shader);
        EXPECT_EQ(0u, Program(shader));
        const std::vector<std::string>& lines = capture.Lines();
        // The four lines are the loading line, the compiler's log and the failure in its plain and
        // its "Error:" form. The count is asserted because the lines below are read by index; it
        // also relies on the log being one line long once trimmed.
        ASSERT_EQ(4u, lines.size()) << capture.Text();
        EXPECT_NE(std::string::npos, lines[1].find("nonsense"));
        EXPECT_EQ(String::Trim(shader->GetLog()), lines[1]);
        // The fragment stage is never tried.
        EXPECT_EQ("Failed to compile vertex shader.", lines[2]);
        EXPECT_EQ("Error: Failed to compile vertex shader.", lines[3]);
    }
    {
        SCOPED_TRACE("fragment stage that does not compile");
        PrintCapture capture;
        Ref<Shader> shader = LoadFile("badfragment.shader", WriteShaderFile({{"@OpenGL4.Vertex", GoodVertex},
                                                                             {"@OpenGL4.Fragment", "#version 400\nvoid main() { x; }"}}));
        ASSERT_NE(nullptr, shader);
        // The length of the compiler's log is left open here, so the two failure lines are read
        // from the end of the output.
        ASSERT_GE(capture.Lines().size(), 2u);
        EXPECT_EQ("Failed to compile fragment shader.", capture.Lines()[capture.Lines().size() - 2]);
        EXPECT_EQ("Error: Failed to compile fragment shader.", capture.Lines().back());
    }
    {
        SCOPED_TRACE("stages that do not link");
        PrintCapture capture;
        // helper is declared and called but has no body. That is valid for the compiler, so both
        // stages compile and the failure shows up at link time.
        Ref<Shader> shader = LoadFile("badlink.shader", WriteShaderFile({{"@OpenGL4.Vertex", GoodVertex},
            {"@OpenGL4.Fragment", "#version 400\nvoid helper();\nout vec4 fragData0;\nvoid main() { helper(); fragData0 = vec4(1.0); }"}}));
        ASSERT_NE(nullptr, shader);
        EXPECT_EQ(0u, Program(shader));
        EXPECT_EQ("Failed to link shader.", capture.Lines().back());
        EXPECT_NE("", shader->GetLog());
    }
    CheckGLError();
}

TEST_F(ShaderTest, DamagedFilesLoadAsShadersWithoutAProgram)
{
    // The explicit lengths carry zero bytes into the strings, and both count the literal's closing
    // zero as well: the second is 15 + 3 + 12 + 1 + 10 + 2 characters, which makes 43, plus 1.
    // Changing a literal means changing its length too.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"junk bytes", std::string("\x01\xff\xfe@\x80garbage\n@OpenGL4.Vertex\n\xff\xfe\x01\x02", 34)},
        {"zero bytes", std::string("@OpenGL4.Vertex\0\0\0#version 400\0void main(\0\0", 44)},
        {"no sections", "#version 400\nvoid main() {}\n"},
        {"no vertex stage", WriteShaderFile({{"@OpenGL4.Fragment", GoodFragment}})},
        {"empty", ""},
        {"lower-case headers", WriteShaderFile({{"@opengl4.vertex", GoodVertex}, {"@opengl4.fragment", GoodFragment}})},
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.first);
        // All cases write the same file name, so they load unmanaged: a shader found in the cache
        // would hide the damaged bytes of the current case.
        Ref<Shader> shader = LoadFile("damaged.shader", file.second, Asset::Unmanaged);
        ASSERT_NE(nullptr, shader);
        EXPECT_EQ(0u, Program(shader));
        // A shader without a program enables, sets nothing and reads zeros.
        shader->Enable();
        EXPECT_EQ(shader.Get(), Shader::GetCurrent());
        EXPECT_FALSE(shader->SetFloat("x", 1.0f));
        EXPECT_EQ(0.0f, shader->GetFloat("x"));
        // The shader was enabled above, so it is unset here to let the next case start with none
        // current.
        GraphicsDriver::GetCurrent()->SetShader(nullptr);
        CheckGLError();
    }
}

TEST_F(ShaderTest, DefinesFollowTheVersionLine)
{
    const std::string vertex = "#version 400\nin vec3 vertex_position;\nuniform float picked = VALUE;\n"
                               "void main()\n{\n    gl_Position = vec4(vertex_position * picked, 1.0);\n}";
    Ref<Shader> shader = LoadFile("defined.shader", WriteShaderFile({{"@OpenGL4.Vertex", vertex}, {"@OpenGL4.Fragment", GoodFragment}}),
                                  0, "#define VALUE 3.0\n");
    ASSERT_NE(nullptr, shader);
    ASSERT_NE(0u, Program(shader));
    // The value comes from the uniform's initializer in the program, so reading 3 without setting
    // anything shows that VALUE was replaced during compilation.
    EXPECT_EQ(3.0f, shader->GetFloat("picked"));
    std::vector<std::string> texts = AttachedSources(shader);
    ASSERT_EQ(2u, texts.size());
    // The defines go in right after the version line's own line end. They bring a line end of
    // their own and the test's extra one, so an empty line separates them from the rest of the
    // source.
    EXPECT_EQ("#version 400\n#define VALUE 3.0\n\nin vec3 vertex_position;\nuniform float picked = VALUE;\n"
              "void main()\n{\n    gl_Position = vec4(vertex_position * picked, 1.0);\n}",
              texts[0]);

    // A source without the version line gets the defines in front of it.
    Ref<Shader> created = Ref<Shader>::Adopt(Shader::Create());
    created->defines = "#define VALUE 2.0\n";
    // The first 13 characters are "#version 400" and its line end, so substr(13) is the vertex
    // source without them and this text differs in its version line alone. GLSL wants #version
    // ahead of other statements, so a define placed before it fails the compile.
    created->SetSource("#version 410\n" + vertex.substr(13), Shader::Vertex);
    created->SetSource(GoodFragment, Shader::Fragment);
    EXPECT_FALSE(created->Compile(Shader::Vertex));  // the define comes before #version 410
    // With no defines left, nothing is put in front of the new source, and the same shader object
    // can be compiled again after its failure.
    created->defines.clear();
    created->SetSource("#version 400\nin vec3 vertex_position;\nvoid main() { gl_Position = vec4(vertex_position, 1.0); }",
                       Shader::Vertex);
    EXPECT_TRUE(created->Compile(Shader::Vertex));
    EXPECT_TRUE(created->Compile(Shader::Fragment));
    EXPECT_TRUE(created->Link());
    EXPECT_NE(0u, Program(created));
    // Stages that do not exist.
    EXPECT_FALSE(created->Compile(5));
    EXPECT_FALSE(created->Compile(-1));
    // Asking for a stage that is out of range returns false and leaves the linked program as it
    // was.
    EXPECT_NE(0u, Program(created));
    CheckGLError();
}

TEST_F(ShaderTest, FixedBindingsOfAttributesOutputsSamplersAndBlocks)
{
    // Each attribute and both blocks feed an output on purpose. The linker may drop an input that
    // nothing uses, and its location would then read as -1 instead of the fixed one.
    const std::string vertex =
        "#version 400\nin vec3 vertex_position;\nin vec3 vertex_normal;\nin vec4 vertex_color;\nin vec4 vertex_boneweights;\n"
        "in ivec4 vertex_boneindices;\nin vec4 attribute4;\n"
        "layout(std140) uniform bonematrices { mat4 bones[4]; };\nlayout(std140) uniform instancematrices { mat4 instances[4]; };\n"
        "out vec4 tint;\nvoid main()\n{\n    tint = vertex_color + attribute4 + vertex_boneweights + vec4(vertex_boneindices) + vec4(vertex_normal, 0.0);\n"
        "    gl_Position = instances[0] * bones[0] * vec4(vertex_position, 1.0);\n}";
    // The outputs are numbered 0 and 2 with a gap, and the samplers are 3, 5 and 20, so a binding
    // that merely counted upwards would give other numbers. Each sampler is read so that it stays
    // active.
    const std::string fragment =
        "#version 400\nuniform sampler2D texture3;\nuniform sampler2DShadow texture5;\nuniform sampler2D texture20;\nin vec4 tint;\n"
        "out vec4 fragData0;\nout vec4 fragData2;\nvoid main()\n{\n    fragData0 = tint + texture(texture3, vec2(0.5)) + texture(texture20, vec2(0.5));\n"
        "    fragData2 = vec4(texture(texture5, vec3(0.5)));\n}";
    Ref<Shader> shader = LoadFile("bindings.shader", WriteShaderFile({{"@OpenGL4.Vertex", vertex}, {"@OpenGL4.Fragment", fragment}}));
    ASSERT_NE(nullptr, shader);
    GLuint program = Program(shader);
    ASSERT_NE(0u, program);
    struct Location
    {
        const char* name;
        int location;
    };
    for (Location attribute : {Location{"vertex_position", 0}, Location{"vertex_normal", 1}, Location{"attribute4", 4},
                               Location{"vertex_color", 5}, Location{"vertex_boneweights", 8}, Location{"vertex_boneindices", 9}})
        EXPECT_EQ(attribute.location, glGetAttribLocation(program, attribute.name)) << attribute.name;
    EXPECT_EQ(0, glGetFragDataLocation(program, "fragData0"));
    EXPECT_EQ(2, glGetFragDataLocation(program, "fragData2"));
    EXPECT_TRUE(shader->boneblock);
    EXPECT_TRUE(shader->instanceblock);
    // Starting at -1, which is no valid binding, keeps a query that wrote nothing from looking
    // like a match.
    GLint binding = -1;
    glGetActiveUniformBlockiv(program, glGetUniformBlockIndex(program, "instancematrices"), GL_UNIFORM_BLOCK_BINDING, &binding);
    EXPECT_EQ(OpenGL4GraphicsDriver::InstanceMatrixBinding, binding);
    // Samplers named texture0-15 get their units; texture20 is found but keeps unit 0.
    GLint unit = -1;
    // glGetUniformiv reads the value stored in the program, so the shader need not be current. A
    // sampler starts at unit 0, so the 3 shows that it was set during loading.
    glGetUniformiv(program, glGetUniformLocation(program, "texture3"), &unit);
    EXPECT_EQ(3, unit);
    glGetUniformiv(program, glGetUniformLocation(program, "texture5"), &unit);
    EXPECT_EQ(5, unit);
    glGetUniformiv(program, glGetUniformLocation(program, "texture20"), &unit);
    EXPECT_EQ(0, unit);
    // The lookup is separate from the unit assignment: 20 is found because the source declares it,
    // while 4 and 32, which the source does not declare, give null.
    EXPECT_NE(nullptr, shader->GetTextureUniform(20));
    EXPECT_EQ(nullptr, shader->GetTextureUniform(4));
    EXPECT_EQ(nullptr, shader->GetTextureUniform(32));
    CheckGLError();
}

TEST_F(ShaderTest, CopiesRecompileAndTheCurrentShaderDiesClean)
{
    Ref<Shader> shader = LoadFile("copied.shader", SolidColorShaderFile(0, 1, 0));
    ASSERT_NE(nullptr, shader);
    // Copy returns a more general type, so the result is cast back to Shader; the next line checks
    // that it is again an OpenGL 4 shader. The copy has the same path and sources but a program of
    // its own.
    Ref<Shader> copy = Ref<Shader>::Adopt(dynamic_cast<Shader*>(shader->Copy()));
    ASSERT_NE(nullptr, dynamic_cast<OpenGL4Shader*>(copy.Get()));
    EXPECT_NE(0u, Program(copy));
    EXPECT_NE(Program(shader), Program(copy));
    EXPECT_EQ(shader->GetPath(), copy->GetPath());
    EXPECT_EQ(shader->GetSource(Shader::Fragment), copy->GetSource(Shader::Fragment));
    // Not in the cache: a load still finds the first.
    Shader* loaded = Shader::Load("copied.shader");
    EXPECT_EQ(shader.Get(), loaded);
    loaded->Release();

    // Destroying the current shader leaves none current and no program in use.
    copy->Enable();
    EXPECT_EQ(copy.Get(), Shader::GetCurrent());
    // This drops the last reference and destroys the shader while it is current, so being current
    // does not keep a shader alive.
    copy = nullptr;
    EXPECT_EQ(nullptr, Shader::GetCurrent());
    // GL only marks a program for deletion while it is in use, so a 0 here shows that the program
    // was unbound as well as deleted.
    EXPECT_EQ(0, GetGLInteger(GL_CURRENT_PROGRAM));
    // Reset empties the sources and the program; the path stays.
    shader->Reset();
    EXPECT_EQ(0u, Program(shader));
    EXPECT_EQ("", shader->GetSource(Shader::Vertex));
    // Reload can rebuild the shader because Reset kept the path: the sources are read from the
    // file again and a new program is linked.
    EXPECT_TRUE(shader->Reload(0));
    EXPECT_NE(0u, Program(shader));
    CheckGLError();
}
