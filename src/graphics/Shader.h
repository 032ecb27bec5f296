#pragma once
#include <string>

#include "files/Asset.h"
#include "math/Mat3.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

class GraphicsDriver;
class Uniform;

// A shader program: up to five stage sources read from one shader file, the
// program the driver's class compiles and links from them, and the uniforms
// the program declares. Some uniform names are the engine's own (the built-in
// uniforms below): the shader finds them after each link and fills them each
// time it is enabled. Loaded through the graphics driver's asset cache.
class Shader : public Asset
{
public:
    // Stages, in this order everywhere: sources, compiling, messages.
    static constexpr int Vertex = 0;
    static constexpr int Fragment = 1;
    static constexpr int Geometry = 2;
    static constexpr int Evaluation = 3;  // tessellation evaluation
    static constexpr int Control = 4;     // tessellation control
    static constexpr int StageCount = 5;

    // Samplers named "texture" + unit, looked up for units 0 to 31.
    static constexpr int TextureUniformCount = 32;

    // The built-in uniforms, in the order they are looked up.
    enum BuiltIn
    {
        IsBackBuffer,
        EntityMatrix,
        CurrentTime,
        BufferSize,
        DrawMatrix,
        DrawColor,
        ProjectionMatrix,
        CameraMatrix,
        ProjectionCameraMatrix,
        CameraDrawMode,
        CameraProjectionMode,
        LightingAmbient,
        CameraPosition,
        CameraRange,
        CameraZoom,
        PrevProjectionCameraMatrix,
        CameraInverseMatrix,
        CameraNormalMatrix,
        CameraInverseNormalMatrix,
        AmbientLight,
        TessStrength,
        BuiltInCount
    };
    // The name a program declares for each built-in uniform.
    static const char* BuiltInName(BuiltIn uniform);

    // The shader file through the current driver's cache, keyed by the
    // lower-case real path plus "|" and the defines when there are any (one
    // reference for the caller). Unmanaged and CreateNew are honoured. A file
    // that fails to compile or link still loads, as a shader without a
    // program; a file that cannot be read gives null and an error line.
    static Shader* Load(const std::string& path, int flags = 0, const std::string& defines = "");
    // A new empty shader of the current driver, or null without one.
    static Shader* Create();
    // The shader last enabled, or null.
    static Shader* GetCurrent() { return current; }
    // No shader current: the driver's SetShader(null).
    static void ClearCurrent() { current = nullptr; }

    Shader();
    // Prints "Deleting shader" with the path, when it has one; the current
    // shader becomes null when it was this one.
    ~Shader() override;

    std::string GetClassName() const override { return "Shader"; }
    // Clears the built-in references and both block flags; the driver's class
    // first frees its program and empties the sources and uniforms.
    void Reset() override;

    virtual std::string GetLog() { return log; }
    // The uniform of that name or, for arrays, of name + "[0]"; null without one.
    virtual Uniform* GetUniform(const std::string& name) = 0;
    // Finds the built-in and texture uniforms of the linked program.
    virtual void FindBuiltInUniforms();
    // Makes the program current, this the current shader, and sets the built-in uniforms.
    virtual void Enable() = 0;
    // Makes no program current; the current shader stays.
    virtual void Disable() = 0;
    // Compiles one stage (0-4); true on success or when the stage has no
    // source, false for a stage that does not exist. Drops the program and
    // its uniforms: Link must follow.
    virtual bool Compile(int stage) = 0;
    virtual bool Link() = 0;
    // Stages outside 0-4 are ignored (and read as "").
    virtual void SetSource(const std::string& source, int stage);
    virtual std::string GetSource(int stage);

    // Value setters by uniform name: true when the program has a uniform of
    // that name that takes the value. Array forms take count elements of
    // packed floats.
    virtual bool SetInt(const std::string& name, int value) = 0;
    virtual bool SetFloat(const std::string& name, const float* values, int count) = 0;
    virtual bool SetFloat(const std::string& name, float value) = 0;
    virtual bool SetVec2(const std::string& name, const float* values, int count) = 0;
    virtual bool SetVec2(const std::string& name, const Vec2& value) = 0;
    virtual bool SetVec3(const std::string& name, const float* values, int count) = 0;
    virtual bool SetVec3(const std::string& name, const Vec3& value) = 0;
    virtual bool SetVec4(const std::string& name, const float* values, int count) = 0;
    virtual bool SetVec4(const std::string& name, const Vec4& value) = 0;
    virtual bool SetMat3(const std::string& name, const Mat3& value) = 0;
    virtual bool SetMat4(const std::string& name, const float* values, int count) = 0;
    virtual bool SetMat4(const std::string& name, const Mat4& value) = 0;
    // Value getters: the value the program holds, or zero (the identity for
    // matrices) unless a plain uniform of that name and type exists.
    virtual int GetInt(const std::string& name) = 0;
    virtual float GetFloat(const std::string& name) = 0;
    virtual Vec2 GetVec2(const std::string& name) = 0;
    virtual Vec3 GetVec3(const std::string& name) = 0;
    virtual Vec4 GetVec4(const std::string& name) = 0;
    virtual Mat3 GetMat3(const std::string& name) = 0;
    virtual Mat4 GetMat4(const std::string& name) = 0;

    // The built-in uniform reference, or null when the program lacks it.
    Uniform* GetBuiltIn(BuiltIn uniform) const { return builtins[uniform]; }
    // The sampler "texture" + unit, or null.
    Uniform* GetTextureUniform(int unit) const;

    std::string defines;        // inserted into every stage at compile time; part of the cache key
    bool boneblock = false;     // the program declares the block "bonematrices"
    bool instanceblock = false; // the program declares the block "instancematrices"
    // The program reads its instance records from the per-instance attribute
    // "vertex_instancerecord" (the camera's programs for instances alone).
    bool instanceattribute = false;
    // Whether the program receives its instances together, by either way.
    bool ReceivesInstances() const { return instanceblock || instanceattribute; }

protected:
    // Sets the built-in uniforms of the program just made current; this
    // becomes the current shader.
    void SetBuiltInUniforms();
    // Every built-in and texture reference null (the uniforms are gone).
    void ClearUniformReferences();
    static bool IsStage(int stage) { return stage >= 0 && stage < StageCount; }

    std::string sources[StageCount];  // "" when the stage is absent
    std::string log;                  // of the last Compile or Link

private:
    static Shader* current;

    // Not counted: the uniforms belong to the driver class's uniform table.
    Uniform* builtins[BuiltInCount] = {};
    Uniform* textureuniforms[TextureUniformCount] = {};
};
