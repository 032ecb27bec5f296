/*
 * Builds GL programs from shader files and ties the names in them to the driver's fixed slots.
 * Reload reads the file's sections into sources, compiles the stages present and links them; Copy
 * builds a separate program from the same sources. BindAttributes chooses locations, which take
 * effect only at the next link, so it has to run before linking. BindTextureUnits and
 * FindBuiltInUniforms ask the program about its uniforms and blocks, so they need it linked.
 */
#include "graphics/opengl/OpenGL4Shader.h"

#include "core/Ref.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "graphics/ShaderFile.h"
#include "graphics/Uniform.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL4GraphicsDriver.h"

namespace {
// Units given to the samplers "texture0" to "texture15".
const int BoundTextureUnits = 16;
const int FragmentOutputs = 8;

// The words of "Error: Failed to compile ... shader." by stage.
const char* const ReloadStageWords[Shader::StageCount] = {"vertex", "fragment", "geometry", "tess evaluation",
                                                          "tess control"};

// GL_INT passes too, so a plain integer uniform named like a texture is also given its unit
// number.
bool IsTextureUnitType(int type)
{
    switch (type)
    {
    case GL_INT:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_SAMPLER_2D_MULTISAMPLE:
    case GL_SAMPLER_2D_ARRAY: return true;
    default: return false;
    }
}
}

// True means the file could be read, not that a program exists: a failed compile or link deletes
// the program and still returns true. False means an empty path or no stream. The argument is
// ignored.
bool OpenGL4Shader::Reload(int)
{
    if (path.empty()) return false;
    Reset();
    CheckGLError();
    System::Print("Loading shader \"" + path + "\"...");
    Ref<Stream> stream = Ref<Stream>::Adopt(FileSystem::ReadFile(path));
    if (stream == nullptr) return false;
    ShaderFile::ReadSections(stream, GetGraphicsDriver()->GetName(), sources);
    stream = nullptr;
    CheckGLError();
    for (int stage = 0; stage < StageCount; ++stage)
    {
        if (sources[stage].empty()) continue;
        if (!Compile(stage))
        {
            System::Print(std::string("Error: Failed to compile ") + ReloadStageWords[stage] + " shader.");
            // The first failing stage ends the load; later stages are not compiled.
            DeleteProgram();
            return true;
        }
    }
    CheckGLError();
    // Without a vertex stage there is no program.
    if (HasStage(Vertex) && !Link()) DeleteProgram();
    CheckGLError();
    return true;
}

Asset* OpenGL4Shader::Copy()
{
    Shader* copy = GetGraphicsDriver()->CreateShader();
    copy->path = path;
    for (int stage = 0; stage < StageCount; ++stage) copy->SetSource(sources[stage], stage);
    // Vertex and fragment stages must both compile, while the other three are compiled only when
    // they have source. After a failure the copy is still returned, with its sources but not
    // linked.
    if (copy->Compile(Vertex) && copy->Compile(Fragment))
    {
        bool compiled = true;
        for (int stage : {Geometry, Evaluation, Control})
            if (compiled && !copy->GetSource(stage).empty()) compiled = copy->Compile(stage);
        if (compiled) copy->Link();
    }
    return copy;
}

void OpenGL4Shader::FindBuiltInUniforms()
{
    OpenGL4GraphicsDriver* gldriver = dynamic_cast<OpenGL4GraphicsDriver*>(GetGraphicsDriver());
    struct Block
    {
        const char* name;
        GLuint binding;
        bool& flag;
        unsigned int buffer;
    };
    // Each flag is a reference to the shader's own member, so setting it in the loop sets
    // boneblock or instanceblock.
    Block blocks[] = {
        {"bonematrices", OpenGL4GraphicsDriver::BoneMatrixBinding, boneblock,
         gldriver != nullptr ? gldriver->bonematrixbuffer : 0},
        {"instancematrices", OpenGL4GraphicsDriver::InstanceMatrixBinding, instanceblock,
         gldriver != nullptr ? gldriver->instancematrixbuffer : 0},
    };
    for (Block& block : blocks)
    {
        GLuint index = glGetUniformBlockIndex(program, block.name);
        if (index == GL_INVALID_INDEX) continue;
        block.flag = true;
        // Two links meet at the binding number: this one attaches the buffer to it in the context
        // in use, the next one makes the program's block read from it.
        glBindBufferBase(GL_UNIFORM_BUFFER, block.binding, block.buffer);
        glUniformBlockBinding(program, index, block.binding);
    }
    // GL answers -1 for an attribute the linked program does not use.
    instanceattribute = glGetAttribLocation(program, "vertex_instancerecord") >= 0;
    // Every context binds the two buffers (OpenGL4GraphicsDriver::CreateContext);
    // a block elsewhere, or larger than its buffer, would fail every draw.
    blocksbacked = true;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
    for (GLint index = 0; index < count; ++index)
    {
        GLint binding = 0, size = 0;
        glGetActiveUniformBlockiv(program, static_cast<GLuint>(index), GL_UNIFORM_BLOCK_BINDING, &binding);
        glGetActiveUniformBlockiv(program, static_cast<GLuint>(index), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        bool known = binding == OpenGL4GraphicsDriver::BoneMatrixBinding ||
                     binding == OpenGL4GraphicsDriver::InstanceMatrixBinding;
        // One unsuitable block is enough to clear the flag. A block of 256 4x4 float matrices is
        // exactly 16384 bytes and fits; one more makes 16448 and does not.
        if (!known || size > OpenGL4GraphicsDriver::UniformBufferSize) blocksbacked = false;
    }
    CheckGLError();
    Shader::FindBuiltInUniforms();
}

void OpenGL4Shader::BindTextureUnits()
{
    // GL sets uniforms on the program in use, so this has to come before the SetInt calls. The
    // program stays in use afterwards.
    glUseProgram(program);
    int maxunits = GetGraphicsDriver()->GetMaxTextureUnits();
    for (int unit = 0; unit < BoundTextureUnits; ++unit)
    {
        Uniform* uniform = GetUniform("texture" + String::FromInt(unit));
        if (uniform == nullptr || !IsTextureUnitType(uniform->type)) continue;
        // With 8 units, "texture7" is set to 7, while "texture8" only prints the warning and keeps
        // its value.
        if (unit < maxunits)
            uniform->SetInt(unit);
        else
            System::Print("Warning: Shader texture uniform exceeds hardware maximum.");
    }
}

void OpenGL4Shader::BindAttributes()
{
    for (int output = 0; output < FragmentOutputs; ++output)
        glBindFragDataLocation(program, static_cast<GLuint>(output), ("fragData" + String::FromInt(output)).c_str());
    // Has to stay equal to BoneWeightsAttribute in the driver, whose contexts supply zero weights
    // at location 8 for surfaces without bones.
    glBindAttribLocation(program, 8, "vertex_boneweights");
    glBindAttribLocation(program, 9, "vertex_boneindices");
    // A matrix attribute fills one location per column, here 10 to 13, so other attributes must
    // keep clear of those.
    glBindAttribLocation(program, OpenGL4GraphicsDriver::InstanceRecordLocation, "vertex_instancerecord");
    OpenGL2Shader::BindAttributes();
}
