#pragma once
#include <map>
#include <string>

#include "core/Ref.h"
#include "files/Asset.h"
#include "math/Mat3.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

class GraphicsDriver;
class Shader;
class Stream;
class Texture;

// One named user value of a material: up to sixteen floats kept in the first
// elements of an identity matrix (i.x first), and how many of them are in use
// (1 to 4 from the setters; 9 and 16 read as a Mat3 and a Mat4).
struct MaterialValue
{
    std::string name;
    float values[16]{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int count = 0;
};

// How the renderer draws a surface: two colours (and a third kept slot), up
// to 32 textures, a shader for the normal pass and one for the shadow pass,
// the render-state switches and named user values for scripts. Materials
// load from ".mat" text files (or around a single texture), or start empty;
// the driver's material class turns them into render state around each draw
// (Enable, Disable).
class Material : public Asset
{
public:
    static constexpr int TextureSlots = 32;
    static constexpr int ShaderSlots = 3;
    static constexpr int ColorSlots = 3;
    // Passes of Enable.
    static constexpr int NormalPass = 0;
    static constexpr int ShadowPass = 1;

    // The material file at path through the current driver's cache (one
    // reference for the caller), or null with an error line. A path whose
    // extension is not "mat" is tried as a texture first: a new path-less
    // material around it each time. Unmanaged and CreateNew are honoured.
    static Material* Load(const std::string& path, int flags = 0);
    // A new empty material of the current driver, or null without one.
    static Material* Create();
    // The material file beside a texture: by its name in its folder, in the
    // working folder, then in its folder without one of the usual suffixes
    // ("_diffuse", "_normal", ...). Null when none exists.
    static Material* FindForTexture(const std::string& path, int flags = 0);

    Material();
    // Prints "Deleting material" with the path, when it has one; releases every shader and texture.
    ~Material() override;

    std::string GetClassName() const override { return "Material"; }

    // Reads the ".mat" file at the path; false without a path or a file.
    bool Reload(int flags) override;
    // The ".mat" lines of stream, to its end (texture and shader paths taken
    // relative to the material's path); whatever the bytes, what makes no sense is skipped.
    void ReadMaterialFile(Stream* stream, int flags);
    // Colours 0 and 1, blend mode, shadow mode, shaders, textures and user values
    // back to a new material's; the other modes and flags stay.
    void Reset() override;

    // User values: a setter replaces any value of that name whatever its size;
    // a getter answers only a value of its own size (else 0, zero vectors or identity).
    virtual void SetFloat(const std::string& name, float x);
    virtual void SetVec2(const std::string& name, const Vec2& value);
    virtual void SetVec2(const std::string& name, float x, float y);
    virtual void SetVec3(const std::string& name, const Vec3& value);
    virtual void SetVec3(const std::string& name, float x, float y, float z);
    virtual void SetVec4(const std::string& name, const Vec4& value);
    virtual void SetVec4(const std::string& name, float x, float y, float z, float w);
    virtual float GetFloat(const std::string& name);
    virtual Vec2 GetVec2(const std::string& name);
    virtual Vec3 GetVec3(const std::string& name);
    virtual Vec4 GetVec4(const std::string& name);
    virtual Mat3 GetMat3(const std::string& name);
    virtual Mat4 GetMat4(const std::string& name);

    virtual void SetBlendMode(int mode) { blendmode = mode; }
    virtual int GetBlendMode() { return blendmode; }
    // Colour slots 0 to 2; other indices are refused (the getter answers zero).
    virtual void SetColor(float r, float g, float b, float a, int index = 0);
    // The diffuse red, green and blue; its alpha stays.
    virtual void SetColor(float r, float g, float b);
    virtual void SetColor(const Vec4& color, int index = 0);
    virtual Vec4 GetColor(int index = 0);
    // Shader slots 0 (normal pass) to 2; other indices are refused (null).
    virtual void SetShader(Shader* shader, int index = 0);
    virtual Shader* GetShader(int index = 0);
    // Texture slots 0 to 31; any other index stops the program ("Texture index out of range.").
    virtual void SetTexture(Texture* texture, int index = 0);
    virtual Texture* GetTexture(int index = 0);
    // Sets up the render state of one draw (pass 0 normal, 1 shadow); the
    // flag changes nothing. Nothing here: the driver's class does the work.
    virtual void Enable(int flag, int pass);
    // Tears it down again.
    virtual void Disable() = 0;

    virtual void SetBackFaceCullMode(bool mode) { backfacecullmode = mode; }
    virtual bool GetBackFaceCullMode() { return backfacecullmode; }
    virtual void SetSortMode(bool mode) { sortmode = mode; }
    virtual bool GetSortMode() { return sortmode; }
    virtual void SetLightingMode(int mode) { lightingmode = mode; }
    virtual int GetLightingMode() { return lightingmode; }
    virtual void SetDepthTestMode(bool mode) { depthtestmode = mode; }
    virtual bool GetDepthTestMode() { return depthtestmode; }
    virtual void SetDepthMaskMode(bool mode) { depthmaskmode = mode; }
    virtual bool GetDepthMaskMode() { return depthmaskmode; }
    // Whether surfaces of the material cast shadows.
    virtual void SetShadowMode(bool mode) { shadowmode = mode; }
    virtual bool GetShadowMode() { return shadowmode; }

    Vec4 colors[ColorSlots];  // 0 diffuse, 1 specular, 2 kept
    int blendmode = 0;        // a GraphicsDriver blend mode
    bool shadowmode = true;
    bool backfacecullmode = true;
    bool depthtestmode = true;
    bool sortmode = false;  // drawn after the main pass, far to near
    bool depthmaskmode = true;
    int lightingmode;       // Light::Dynamic when made
    Ref<Shader> shaders[ShaderSlots];
    std::map<std::string, MaterialValue> values;  // by name
    Ref<Texture> textures[TextureSlots];
    int drawmode = -1;     // 0 not drawn, -1 the camera's polygon mode, 1 points, 2 lines, 4 filled
    int texturemode = -1;  // read from the file, used by nothing
    bool alphamask = false;  // read from the file, used by nothing
    bool alwaysuseshader = false;  // the camera's editor render modes keep the material's shader
    bool caulk = false;    // brush faces with this material are left out by the scene loader
    bool decal = false;    // drawn with a polygon offset

protected:
    // The driver that made the material, else the current one.
    GraphicsDriver* GetGraphicsDriver();
    // Copies what a copy shares: path, driver, colours 0 and 1, shaders,
    // textures, blend and shadow modes.
    void CopyInto(Material* target);

private:
    void ReadSetting(const std::string& key, const std::string& value, int flags);
    // The stored value when it holds count floats, else null.
    const MaterialValue* FindValue(const std::string& name, int count) const;
    void StoreValue(const std::string& name, const float* floats, int count);
};
