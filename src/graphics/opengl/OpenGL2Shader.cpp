/*
 * Builds a GL program in two steps and then feeds it uniforms. Compile turns the source of one
 * stage into a shader object and drops the program linked before; Link joins the stage objects
 * that exist, lists the active uniforms by name and reads what CanDraw later checks. Setters and
 * getters look names up in that table, so they find nothing until Link has succeeded. Programs are
 * linked and deleted in the background GL context, and NoteUse records whether another context has
 * used one, which decides how DeleteProgram lets it go.
 */
#include "graphics/opengl/OpenGL2Shader.h"

#include <vector>

#include "core/String.h"
#include "core/System.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/opengl/GLContextKeeper.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2GraphicsDriver.h"
#include "graphics/opengl/OpenGL2Uniform.h"

namespace {
// GL cuts a log that is longer than the buffer, so these sizes limit how much of a message is
// kept, not whether reading it works.
const int CompileLogBytes = 102400;
const int LinkLogBytes = 10240;
const int UniformNameBytes = 1024;
const int GenericAttributes = 8;
// The level whose version line the defines replace; others compile as 2.1.
const int DefinesVersionLevel = 400;

// Indexed by stage number, as is StageWords below; both must keep the order of the stage constants
// in Shader.
const GLenum StageTypes[Shader::StageCount] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER,
                                               GL_TESS_EVALUATION_SHADER, GL_TESS_CONTROL_SHADER};
const char* const StageWords[Shader::StageCount] = {"vertex", "fragment", "geometry", "evaluation", "control"};

// The engine's vertex attribute names at the attribute ids of the vertex arrays.
struct NamedAttribute
{
    GLuint location;
    const char* name;
};
// Location 4 has no engine name and is reached only as "attribute4". Locations 0 to 3 and 5 to 7
// also carry a generic name; GL accepts two names on one location as long as a program does not
// use both.
const NamedAttribute NamedAttributes[] = {
    {0, "vertex_position"}, {1, "vertex_normal"},   {2, "vertex_texcoords0"}, {3, "vertex_texcoords1"},
    {5, "vertex_color"},    {6, "vertex_binormal"}, {7, "vertex_tangent"},    {8, "vertex_boneweights"},
    {9, "vertex_boneindices"},
};

// The primitive kind a draw mode hands to the geometry stage.
GLenum PrimitiveKind(GLenum mode)
{
    switch (mode)
    {
    case GL_POINTS: return GL_POINTS;
    case GL_LINES:
    case GL_LINE_STRIP:
    case GL_LINE_LOOP: return GL_LINES;
    // Strips and fans reach the geometry stage as single triangles, so they count as GL_TRIANGLES
    // too.
    default: return GL_TRIANGLES;
    }
}
}

OpenGL2Shader::~OpenGL2Shader()
{
    // GL only marks a program for deletion while it is current, so it is let go before Reset
    // deletes it.
    if (GetCurrent() == this) glUseProgram(0);
    Reset();
}

void OpenGL2Shader::Reset()
{
    // The program goes before its stages: GL keeps a deleted shader object alive for as long as it
    // is attached to a program.
    DeleteProgram();
    for (int stage = 0; stage < StageCount; ++stage)
    {
        if (stages[stage] != 0) glDeleteShader(stages[stage]);
        stages[stage] = 0;
        sources[stage].clear();
    }
    ClearUniforms();
    Shader::Reset();
}

void OpenGL2Shader::ClearUniforms()
{
    // The references and the sampler list point at uniforms that the table keeps alive, so they
    // are emptied before the table lets go of them.
    ClearUniformReferences();
    samplers.clear();
    uniforms.clear();
}

void OpenGL2Shader::DeleteProgram()
{
    if (program == 0) return;
    // The software renderer makes code for a program in the GL context that links it and in every
    // one that draws with it, and frees all of that code from the context that deletes the program:
    // code of another context freed that way crashed that context's later draws (a released
    // emitter's particle program, drawn in a window's context, deleted in the background context).
    // A program deleted while another context holds it current is freed from that one when it lets
    // go, just the same (a terrain's lit material, its uniforms set while a window's context was
    // current: the background context crashed once the next window took that kept context). So a
    // program goes from the context that linked it, and only while no other context has used it;
    // one that several contexts used is dropped and left to the GL contexts' end.
    if (!usedelsewhere)
    {
        GLContextKeeper keeper;
        UseLinkingContext();
        glDeleteProgram(program);
    }
    program = 0;
    linkingcontext = nullptr;
    usedelsewhere = false;
}

void OpenGL2Shader::UseLinkingContext()
{
    if (auto* gldriver = dynamic_cast<OpenGL2GraphicsDriver*>(GetGraphicsDriver())) gldriver->UseBackgroundGLContext();
}

void OpenGL2Shader::NoteUse()
{
    // Once set, the flag stays until DeleteProgram: returning to the linking context does not undo
    // the use in the other one.
    if (!usedelsewhere && SDL_GL_GetCurrentContext() != linkingcontext) usedelsewhere = true;
}

// GL reports an array under the name of its first element, so asking for "bones" finds the entry
// "bones[0]" on the second try.
Uniform* OpenGL2Shader::GetUniform(const std::string& name)
{
    if (Uniform* uniform = FindExact(name)) return uniform;
    return FindExact(name + "[0]");
}

Uniform* OpenGL2Shader::FindExact(const std::string& name)
{
    auto entry = uniforms.find(name);
    return entry != uniforms.end() ? entry->second.Get() : nullptr;
}

void OpenGL2Shader::Enable()
{
    // Uniform calls write to whichever program is current, so this one has to be current before
    // the built-in values are set.
    UseProgram();
    CheckGLError();
    SetBuiltInUniforms();
}

void OpenGL2Shader::Disable()
{
    glUseProgram(0);
}

// Replaces the object of one stage. The linked program and its uniforms are given up first, even
// if the new source then fails, so Link has to run again before the shader can draw. An empty
// source succeeds and leaves the stage at 0, which is how a shader does without that stage. A
// number that is no stage changes nothing.
bool OpenGL2Shader::Compile(int stage)
{
    if (!IsStage(stage)) return false;
    log.clear();
    ClearUniforms();
    Shader::Reset();
    DeleteProgram();
    if (stages[stage] != 0) glDeleteShader(stages[stage]);
    stages[stage] = 0;
    if (sources[stage].empty())
    {
        CheckGLError();
        return true;
    }

    CheckGLError();
    GLuint object = glCreateShader(StageTypes[stage]);
    CheckGLError();
    std::string text = sources[stage];
    if (!defines.empty())
    {
        int level = GetGraphicsDriver()->apilevel;
        std::string version = "#version " + String::FromInt(level == DefinesVersionLevel ? level : 210);
        if (String::Find(text, version) < 0)
            text = defines + text;
        else
            text = version + "\n" + String::Replace(text, version, defines);
    }
    const GLchar* pointer = text.data();
    GLint length = static_cast<GLint>(text.size());
    glShaderSource(object, 1, &pointer, &length);
    glCompileShader(object);
    GLint compiled = GL_FALSE;
    glGetShaderiv(object, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
    {
        std::vector<GLchar> buffer(CompileLogBytes, 0);
        GLsizei written = 0;
        glGetShaderInfoLog(object, CompileLogBytes, &written, buffer.data());
        log.assign(buffer.data(), static_cast<size_t>(written));
        std::string trimmed = String::Trim(log);
        if (!trimmed.empty()) System::Print(trimmed);
        System::Print(std::string("Failed to compile ") + StageWords[stage] + " shader.");
        glUseProgram(0);
        // The stage stays 0 after a failure and Link simply leaves out stages that are 0, so the
        // result must be checked before linking.
        glDeleteShader(object);
        return false;
    }
    stages[stage] = object;
    CheckGLError();
    return true;
}

bool OpenGL2Shader::Link()
{
    log.clear();
    // A program linked before goes first, with the uniforms that were its own.
    ClearUniforms();
    DeleteProgram();
    // Every program is linked in the background context, where most are drawn, so that they can be
    // deleted (DeleteProgram); the caller's context is current again afterwards.
    GLContextKeeper keeper;
    UseLinkingContext();
    program = glCreateProgram();
    // Read after the switch above, as NoteUse compares every later use against this context.
    linkingcontext = SDL_GL_GetCurrentContext();
    if (program == 0)
    {
        System::Print("Failed to create program.");
        return false;
    }
    // Attribute locations take effect only at the next link, so they are bound before
    // glLinkProgram.
    BindAttributes();
    for (GLuint object : stages)
        if (object != 0) glAttachShader(program, object);
    glLinkProgram(program);
    // The log is read whether or not linking worked, so warnings of a good link are kept in it as
    // well.
    std::vector<GLchar> buffer(LinkLogBytes, 0);
    GLsizei written = 0;
    glGetProgramInfoLog(program, LinkLogBytes, &written, buffer.data());
    log.assign(buffer.data(), static_cast<size_t>(written));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        System::Print("Failed to link shader.");
        DeleteProgram();
        return false;
    }

    CheckGLError();
    // Made current because sampler units are uniforms, and BindTextureUnits below sets them on the
    // program in use.
    glUseProgram(program);
    CheckGLError();
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint j = 0; j < count; ++j)
    {
        Ref<Uniform> uniform = Ref<Uniform>::Adopt(GetGraphicsDriver()->CreateUniform());
        GLchar name[UniformNameBytes] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(j), UniformNameBytes, &length, &size, &type, name);
        uniform->name.assign(name, static_cast<size_t>(length));
        uniform->type = static_cast<int>(type);
        uniform->size = size;
        // An array is listed once: "vec4 lights[4]" comes as "lights[0]" with size 4. Members of
        // uniform blocks are listed too but get location -1, which FindValue checks for.
        uniform->location = glGetUniformLocation(program, name);
        uniforms[uniform->name] = uniform;
    }
    CheckGLError();
    // These steps come after the loop because they depend on the filled table: ReadDrawState, for
    // one, collects its samplers from it.
    FindBuiltInUniforms();
    BindTextureUnits();
    ReadDrawState();
    CheckGLError();
    return true;
}

void OpenGL2Shader::BindAttributes()
{
    for (int location = 0; location < GenericAttributes; ++location)
        glBindAttribLocation(program, static_cast<GLuint>(location), ("attribute" + String::FromInt(location)).c_str());
    for (const NamedAttribute& attribute : NamedAttributes)
        glBindAttribLocation(program, attribute.location, attribute.name);
}

void OpenGL2Shader::ReadDrawState()
{
    geometryinput = 0;
    tessellationoutput = 0;
    // GL raises an error when asked for the geometry input of a program without that stage, and
    // likewise for the tessellation queries below.
    if (stages[Geometry] != 0)
    {
        GLint input = 0;
        glGetProgramiv(program, GL_GEOMETRY_INPUT_TYPE, &input);
        // Adjacency inputs stay as they are: the engine draws no adjacency.
        geometryinput = static_cast<GLenum>(input);
    }
    if (stages[Evaluation] != 0)
    {
        GLint mode = 0, points = GL_FALSE;
        glGetProgramiv(program, GL_TESS_GEN_MODE, &mode);
        glGetProgramiv(program, GL_TESS_GEN_POINT_MODE, &points);
        // Point mode overrides the domain: isolines in point mode yield points, otherwise lines.
        // Triangle and quad domains both yield triangles.
        tessellationoutput = points == GL_TRUE ? GL_POINTS : mode == GL_ISOLINES ? GL_LINES : GL_TRIANGLES;
    }
    samplers.clear();
    for (auto& entry : uniforms)
        if (OpenGL2Uniform::SamplerTarget(static_cast<unsigned int>(entry.second->type)) != 0)
            samplers.push_back(static_cast<OpenGL2Uniform*>(entry.second.Get()));
}

bool OpenGL2Shader::CanDraw(unsigned int mode) const
{
    if (program == 0 || !blocksbacked) return false;
    // Any tessellation stage takes patches only, and patches need an evaluation stage.
    bool tessellated = stages[Evaluation] != 0 || stages[Control] != 0;
    // The first test refuses GL_TRIANGLES for a tessellated program and GL_PATCHES for a plain
    // one; the second refuses a control stage without an evaluation stage.
    if (tessellated != (mode == GL_PATCHES) || (tessellated && stages[Evaluation] == 0)) return false;
    // GL_POINTS is 0: the stage itself tells whether there is an input type.
    if (stages[Geometry] != 0)
    {
        // The geometry stage comes after tessellation, so it receives what the evaluation stage
        // puts out rather than the mode drawn. Without tessellation, GL_LINE_STRIP arrives as
        // GL_LINES and suits only a stage that takes lines.
        GLenum reaching = tessellated ? tessellationoutput : PrimitiveKind(mode);
        if (reaching != geometryinput) return false;
    }
    // Compares each pair once. Units are taken from the uniforms at every call, not remembered
    // from linking.
    for (size_t a = 0; a < samplers.size(); ++a)
        for (size_t b = a + 1; b < samplers.size(); ++b)
            if (samplers[a]->unit == samplers[b]->unit &&
                OpenGL2Uniform::SamplerTarget(static_cast<unsigned int>(samplers[a]->type)) !=
                    OpenGL2Uniform::SamplerTarget(static_cast<unsigned int>(samplers[b]->type)))
                return false;
    return true;
}

void OpenGL2Shader::UseProgram()
{
    // Without a program the one in use stays current and no use is noted.
    if (program == 0) return;
    glUseProgram(program);
    NoteUse();
}

// All setters work alike: an unknown name returns false and leaves the current program alone;
// otherwise this program is made current, since uniform calls write to the current one, and the
// uniform does the rest. The program stays current afterwards, so a setter called in the middle of
// another shader's drawing replaces that shader.
bool OpenGL2Shader::SetInt(const std::string& name, int value)
{
    Uniform* uniform = GetUniform(name);
    if (uniform == nullptr) return false;
    UseProgram();
    return uniform->SetInt(value);
}

bool OpenGL2Shader::SetFloat(const std::string& name, const float* values, int count)
{
    Uniform* uniform = GetUniform(name);
    if (uniform == nullptr) return false;
    UseProgram();
    return uniform->SetFloat(values, count);
}

// Looks for the exact name, so a single value for "weights" does not land in the array
// "weights[0]"; the overload with a count does find it. The single Vec2, Vec3, Mat3 and Mat4
// setters do the same.
bool OpenGL2Shader::SetFloat(const std::string& name, float value)
{
    Uniform* uniform = FindExact(name);
    if (uniform == nullptr) return false;
    UseProgram();
    return uniform->SetFloat(value);
}

bool OpenGL2Shader::SetVec2(const std::string& name, const float* values, int count)
{
    Uniform* uniform = GetUniform(name);
    if (uniform == nullptr) return false;
    UseProgram();
    return uniform->SetVec2(values, count);
}

bool OpenGL2Shader::SetVec2(const std::string& name, const Vec2& value)
{
    Uniform* uniform = FindExact(name);
    if (uniform == nullptr) return false;
    UseProgram();
    return uniform->SetVec2(value);
}

bool OpenGL2Shader::SetVec3(const std::string& name, const float* values, int count)
{
    Uniform* uniform = GetUniform(name);
    if (uniform == nullptr) return false;
    UseProgram();
    return uniform->SetVec3(values, count);
}

bool OpenGL2Shader::SetVec3(const std::string& name, const Vec3& value)
{
    Uniform* uniform = FindExact(name);
    if (uniform == nullptr) return false;
    UseProgram();
    return uniform->SetVec3(value);
}

bool OpenGL2Shader::SetVec4(const std::string& name, const float* values, int count)
{
    Uniform* uniform = GetUniform(name);
    if (uniform == nullptr) return false;
    UseProgram();
    return uniform->SetVec4(values, count);
}

// Unlike the other single-value vector setters, this one also accepts an array's plain name and
// then passes the value to the uniform listed as its "[0]" entry.
bool OpenGL2Shader::SetVec4(const std::string& name, const Vec4& value)
{
    Uniform* uniform = GetUniform(name);
    if (uniform == nullptr) return false;
    UseProgram();
    return uniform->SetVec4(value);
}

bool OpenGL2Shader::SetMat3(const std::string& name, const Mat3& value)
{
    Uniform* uniform = FindExact(name);
    if (uniform == nullptr) return false;
    UseProgram();
    return uniform->SetMat3(value);
}

bool OpenGL2Shader::SetMat4(const std::string& name, const float* values, int count)
{
    Uniform* uniform = GetUniform(name);
    if (uniform == nullptr) return false;
    UseProgram();
    return uniform->SetMat4(values, count);
}

bool OpenGL2Shader::SetMat4(const std::string& name, const Mat4& value)
{
    Uniform* uniform = FindExact(name);
    if (uniform == nullptr) return false;
    UseProgram();
    return uniform->SetMat4(value);
}

// The type must match exactly: GetInt finds a GL_INT but neither a bool nor a sampler. Size 1
// keeps out longer arrays, while an array of one element still passes under its plain name.
Uniform* OpenGL2Shader::FindValue(const std::string& name, unsigned int type)
{
    if (program == 0) return nullptr;
    Uniform* uniform = GetUniform(name);
    // A member of a uniform block has no location to read from.
    if (uniform == nullptr || static_cast<unsigned int>(uniform->type) != type || uniform->size != 1 ||
        uniform->location < 0)
        return nullptr;
    return uniform;
}

// The getters ask GL for the value by program and location, so they leave the current program as
// it is. A name that FindValue turns down gives 0, or a vector of zeros.
int OpenGL2Shader::GetInt(const std::string& name)
{
    GLint value = 0;
    if (Uniform* uniform = FindValue(name, GL_INT)) glGetUniformiv(program, uniform->location, &value);
    return value;
}

float OpenGL2Shader::GetFloat(const std::string& name)
{
    GLfloat value = 0;
    if (Uniform* uniform = FindValue(name, GL_FLOAT)) glGetUniformfv(program, uniform->location, &value);
    return value;
}

Vec2 OpenGL2Shader::GetVec2(const std::string& name)
{
    GLfloat v[2] = {};
    if (Uniform* uniform = FindValue(name, GL_FLOAT_VEC2)) glGetUniformfv(program, uniform->location, v);
    return Vec2(v[0], v[1]);
}

Vec3 OpenGL2Shader::GetVec3(const std::string& name)
{
    GLfloat v[3] = {};
    if (Uniform* uniform = FindValue(name, GL_FLOAT_VEC3)) glGetUniformfv(program, uniform->location, v);
    return Vec3(v[0], v[1], v[2]);
}

Vec4 OpenGL2Shader::GetVec4(const std::string& name)
{
    GLfloat v[4] = {};
    if (Uniform* uniform = FindValue(name, GL_FLOAT_VEC4)) glGetUniformfv(program, uniform->location, v);
    return Vec4(v[0], v[1], v[2], v[3]);
}

// GL hands a matrix over column by column, so each run of three floats is one column and becomes
// one Vec3. A name not found gives a default-constructed Mat3, as GetMat4 does with Mat4.
Mat3 OpenGL2Shader::GetMat3(const std::string& name)
{
    Mat3 value;
    Uniform* uniform = FindValue(name, GL_FLOAT_MAT3);
    if (uniform == nullptr) return value;
    GLfloat v[9] = {};
    glGetUniformfv(program, uniform->location, v);
    return Mat3(Vec3(v[0], v[1], v[2]), Vec3(v[3], v[4], v[5]), Vec3(v[6], v[7], v[8]));
}

Mat4 OpenGL2Shader::GetMat4(const std::string& name)
{
    Mat4 value;
    Uniform* uniform = FindValue(name, GL_FLOAT_MAT4);
    if (uniform == nullptr) return value;
    GLfloat v[16] = {};
    glGetUniformfv(program, uniform->location, v);
    value.i = Vec4(v[0], v[1], v[2], v[3]);
    value.j = Vec4(v[4], v[5], v[6], v[7]);
    value.k = Vec4(v[8], v[9], v[10], v[11]);
    // The fourth column, where a transform keeps its translation in elements 12 to 14.
    value.t = Vec4(v[12], v[13], v[14], v[15]);
    return value;
}

GraphicsDriver* OpenGL2Shader::GetGraphicsDriver() const
{
    // The cast gives null both for a missing driver and for one that is no GraphicsDriver; the
    // current driver then stands in.
    GraphicsDriver* graphics = dynamic_cast<GraphicsDriver*>(driver);
    return graphics != nullptr ? graphics : GraphicsDriver::GetCurrent();
}
