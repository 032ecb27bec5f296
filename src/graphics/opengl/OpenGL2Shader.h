#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "graphics/Shader.h"

class OpenGL2Uniform;

// A shader as a GL program: stage objects compiled from the sources with the
// shader's defines, a program linked with the engine's fixed attribute and
// output locations, and the table of the program's active uniforms. Programs
// and stage objects are shared by all of the driver's contexts.
// Named after the OpenGL2GraphicsDriver layer it belongs to, not after OpenGL 2.
class OpenGL2Shader : public Shader
{
public:
    OpenGL2Shader() = default;
    // Makes no program current when this is the current shader, then frees the GL objects.
    ~OpenGL2Shader() override;

    // Frees the program and stage objects, empties the sources and the
    // uniform table, then the references of Shader. Log and defines stay.
    void Reset() override;
    Uniform* GetUniform(const std::string& name) override;
    void Enable() override;
    void Disable() override;
    bool Compile(int stage) override;
    bool Link() override;

    bool SetInt(const std::string& name, int value) override;
    bool SetFloat(const std::string& name, const float* values, int count) override;
    bool SetFloat(const std::string& name, float value) override;
    bool SetVec2(const std::string& name, const float* values, int count) override;
    bool SetVec2(const std::string& name, const Vec2& value) override;
    bool SetVec3(const std::string& name, const float* values, int count) override;
    bool SetVec3(const std::string& name, const Vec3& value) override;
    bool SetVec4(const std::string& name, const float* values, int count) override;
    bool SetVec4(const std::string& name, const Vec4& value) override;
    bool SetMat3(const std::string& name, const Mat3& value) override;
    bool SetMat4(const std::string& name, const float* values, int count) override;
    bool SetMat4(const std::string& name, const Mat4& value) override;
    int GetInt(const std::string& name) override;
    float GetFloat(const std::string& name) override;
    Vec2 GetVec2(const std::string& name) override;
    Vec3 GetVec3(const std::string& name) override;
    Vec4 GetVec4(const std::string& name) override;
    Mat3 GetMat3(const std::string& name) override;
    Mat4 GetMat4(const std::string& name) override;

    // Binds the engine's attribute names to their locations before linking.
    virtual void BindAttributes();
    // Gives the samplers "texture0" to "texture15" their units once after linking.
    virtual void BindTextureUnits() = 0;

    unsigned int GetProgram() const { return program; }
    // Called whenever the program is made current, and before every draw
    // with it: notes a GL context other than the one that linked it.
    void NoteUse();
    // Whether a stage compiled into an object that the program links.
    bool HasStage(int stage) const { return IsStage(stage) && stages[stage] != 0; }
    // Whether the linked program can draw primitives of the GL mode (GL_POINTS,
    // GL_LINES, GL_TRIANGLES or GL_PATCHES) without a GL error: tessellated
    // programs draw patches only, a geometry stage takes its own input
    // primitive, every uniform block has a buffer large enough to read, and no
    // two samplers of different kinds share a texture unit.
    bool CanDraw(unsigned int mode) const;

protected:
    // Releases every uniform of the table and clears the references to them.
    void ClearUniforms();
    // Deletes the program where that is safe (see the definition); forgets it either way.
    void DeleteProgram();
    // Makes the GL context that programs are linked and deleted in current: the background context.
    void UseLinkingContext();
    // Makes the program current (for Enable, and for a setter): a shader
    // without one has no uniforms to set. Noted as NoteUse notes it.
    void UseProgram();
    // The uniform of that name only, without the "[0]" form.
    Uniform* FindExact(const std::string& name);
    // The driver that made the shader, else the current one.
    GraphicsDriver* GetGraphicsDriver() const;
    // A plain uniform of the type, when there is a program: the getters' lookup.
    Uniform* FindValue(const std::string& name, unsigned int type);
    // Reads the primitive kinds and sampler uniforms that decide CanDraw.
    void ReadDrawState();

    std::map<std::string, Ref<Uniform>> uniforms;  // every active uniform, by the name the program reports
    unsigned int stages[StageCount] = {};          // GL shader objects, 0 when none
    unsigned int program = 0;                      // GL program, 0 when none
    void* linkingcontext = nullptr;                // the SDL_GLContext the program was linked in
    bool usedelsewhere = false;                    // another GL context has drawn with the program or held it current
    unsigned int geometryinput = 0;                // what the geometry stage takes, when there is one
    unsigned int tessellationoutput = 0;           // GL_POINTS, GL_LINES or GL_TRIANGLES; 0 untessellated
    bool blocksbacked = true;                      // every uniform block reads a buffer that holds it
    std::vector<OpenGL2Uniform*> samplers;         // sampler uniforms of the table; not counted
};
