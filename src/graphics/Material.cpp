/*
 * Loads materials through the current driver and holds the state they are drawn with: colours,
 * shaders, textures, modes and named user values. Load sends a ".mat" path to the asset cache and
 * wraps another file that loads as a texture in a new material; FindForTexture looks for a file by
 * the texture's name and passes it to Load. The typed setters and getters of user values go
 * through StoreValue and FindValue, which share one map keyed by name.
 */
#include "graphics/Material.h"

#include "core/Debug.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/LightModes.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"

namespace {
const Vec4 NewDiffuse(1, 1, 1, 1);
const Vec4 NewSpecular(0.5f, 0.5f, 0.5f, 0.5f);

// Texture-name endings that name the map rather than the material, tried in
// this order by FindForTexture; only the first that matches is removed.
const char* const TextureSuffixes[] = {"_diffuse", "diffuse", "_diff", "diff", "-d", "_dot3",
                                       "dot3", "_normal", "_norm", "norm", "_bump", "bump"};

bool EndsWith(const std::string& text, const std::string& ending)
{
    // The size test must come first: the sizes are unsigned, so for a text shorter than the ending
    // the subtraction would wrap to a huge start and compare would throw.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// FileSystem's answer for a plain file.
bool IsFile(const std::string& path)
{
    return FileSystem::GetFileType(path) == FileSystem::File;
}

bool ValidTextureSlot(int index)
{
    return index >= 0 && index < Material::TextureSlots;
}
}

Material* Material::Load(const std::string& path, int flags)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    if (String::Lower(FileSystem::ExtractExt(path)) != "mat")
    {
        // A texture file becomes a material of its own, never cached.
        Ref<Texture> texture = Ref<Texture>::Adopt(Texture::Load(path, 0));
        // A file that does not load as a texture falls through to the cached load below with the
        // same path.
        if (texture != nullptr)
        {
            Material* material = Create();
            if (material != nullptr) material->SetTexture(texture, 0);
            return material;
        }
    }
    // LoadQuiet changes nothing: Reload prints its loading line whatever the flags.
    return Asset::LoadCached<Material>(
        driver, path, flags, [driver] { return driver->CreateMaterial(); }, "Error: Failed to load material ", "",
        ".");
}

Material* Material::Create()
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    return driver != nullptr ? driver->CreateMaterial() : nullptr;
}

Material* Material::FindForTexture(const std::string& path, int)
{
    // For "maps/rock_diffuse.tex" the tries are "maps/rock_diffuse.mat", "rock_diffuse.mat" and
    // then "maps/rock.mat", so a material with the full name wins over one with the shortened
    // name.
    std::string name = FileSystem::StripAll(path);
    std::string folder = FileSystem::ExtractDir(path);
    if (!folder.empty() && IsFile(folder + "/" + name + ".mat")) return Load(folder + "/" + name + ".mat", 0);
    if (IsFile(name + ".mat")) return Load(name + ".mat", 0);
    // Longer endings stand before the shorter ones they contain, so "rock_diffuse" loses its
    // underscore too; the other way round "diffuse" would match first and leave "rock_".
    for (const char* suffix : TextureSuffixes)
    {
        if (!EndsWith(name, suffix)) continue;
        name.erase(name.size() - std::string(suffix).size());
        // Without the break the loop would go on with the shortened name and cut "rock_bump_norm"
        // down to "rock" instead of "rock_bump".
        break;
    }
    if (IsFile(folder + "/" + name + ".mat")) return Load(folder + "/" + name + ".mat", 0);
    return nullptr;
}

Material::Material() : lightingmode(LightModes::Dynamic)
{
    colors[0] = NewDiffuse;
    colors[1] = NewSpecular;
    colors[2] = Vec4(0, 0, 0, 0);
}

Material::~Material()
{
    if (!path.empty()) System::Print("Deleting material \"" + path + "\"");
    Reset();
}

void Material::Reset()
{
    // Reload calls this before it reads the file, so what is left out here, such as the culling
    // and depth modes, keeps its earlier value unless the file has a line for it.
    colors[0] = NewDiffuse;
    colors[1] = NewSpecular;
    blendmode = 0;
    for (Ref<Shader>& shader : shaders) shader = nullptr;
    for (Ref<Texture>& texture : textures) texture = nullptr;
    shadowmode = true;
    values.clear();
}

GraphicsDriver* Material::GetGraphicsDriver()
{
    // The cast gives null both for no driver and for one that is not a GraphicsDriver, so either
    // case ends at the current driver.
    GraphicsDriver* graphics = dynamic_cast<GraphicsDriver*>(driver);
    return graphics != nullptr ? graphics : GraphicsDriver::GetCurrent();
}

// Target must not be null. Its third colour, user values and remaining modes stay as they were;
// the shader and texture objects are shared, not duplicated.
void Material::CopyInto(Material* target)
{
    target->path = path;
    target->driver = driver;
    target->colors[0] = colors[0];
    target->colors[1] = colors[1];
    for (int k = 0; k < ShaderSlots; ++k) target->shaders[k] = shaders[k];
    for (int k = 0; k < TextureSlots; ++k) target->textures[k] = textures[k];
    target->blendmode = blendmode;
    target->shadowmode = shadowmode;
}

void Material::StoreValue(const std::string& name, const float* floats, int count)
{
    // A fresh value leaves the floats beyond count at the identity defaults, not at what an older
    // value of that name had: 2, 3, 4 are followed by 0, 0, 1. The count must not exceed sixteen.
    MaterialValue value;
    value.name = name;
    for (int k = 0; k < count; ++k) value.values[k] = floats[k];
    value.count = count;
    values[name] = value;
}

const MaterialValue* Material::FindValue(const std::string& name, int count) const
{
    auto found = values.find(name);
    // The sizes must match exactly, so a name set with SetVec3 reads as 0 through GetFloat. The
    // pointer leads into the map and holds only until Reset clears it.
    if (found == values.end() || found->second.count != count) return nullptr;
    return &found->second;
}

void Material::SetFloat(const std::string& name, float x)
{
    StoreValue(name, &x, 1);
}

void Material::SetVec2(const std::string& name, const Vec2& value)
{
    // Goes through the virtual float overload, so a derived class that overrides that one catches
    // both forms.
    SetVec2(name, value.x, value.y);
}

void Material::SetVec2(const std::string& name, float x, float y)
{
    const float floats[] = {x, y};
    StoreValue(name, floats, 2);
}

void Material::SetVec3(const std::string& name, const Vec3& value)
{
    SetVec3(name, value.x, value.y, value.z);
}

void Material::SetVec3(const std::string& name, float x, float y, float z)
{
    const float floats[] = {x, y, z};
    StoreValue(name, floats, 3);
}

void Material::SetVec4(const std::string& name, const Vec4& value)
{
    SetVec4(name, value.x, value.y, value.z, value.w);
}

void Material::SetVec4(const std::string& name, float x, float y, float z, float w)
{
    const float floats[] = {x, y, z, w};
    StoreValue(name, floats, 4);
}

float Material::GetFloat(const std::string& name)
{
    const MaterialValue* value = FindValue(name, 1);
    return value != nullptr ? value->values[0] : 0;
}

Vec2 Material::GetVec2(const std::string& name)
{
    const MaterialValue* value = FindValue(name, 2);
    return value != nullptr ? Vec2(value->values[0], value->values[1]) : Vec2(0, 0);
}

Vec3 Material::GetVec3(const std::string& name)
{
    const MaterialValue* value = FindValue(name, 3);
    return value != nullptr ? Vec3(value->values[0], value->values[1], value->values[2]) : Vec3(0, 0, 0);
}

Vec4 Material::GetVec4(const std::string& name)
{
    const MaterialValue* value = FindValue(name, 4);
    if (value == nullptr) return Vec4(0, 0, 0, 0);
    return Vec4(value->values[0], value->values[1], value->values[2], value->values[3]);
}

Mat3 Material::GetMat3(const std::string& name)
{
    const MaterialValue* value = FindValue(name, 9);
    if (value == nullptr) return Mat3();
    const float* v = value->values;
    return Mat3(Vec3(v[0], v[1], v[2]), Vec3(v[3], v[4], v[5]), Vec3(v[6], v[7], v[8]));
}

Mat4 Material::GetMat4(const std::string& name)
{
    const MaterialValue* value = FindValue(name, 16);
    return value != nullptr ? Mat4(value->values) : Mat4();
}

void Material::SetColor(float r, float g, float b, float a, int index)
{
    if (index < 0 || index >= ColorSlots) return;
    colors[index] = Vec4(r, g, b, a);
}

void Material::SetColor(float r, float g, float b)
{
    colors[0] = Vec4(r, g, b, colors[0].w);
}

void Material::SetColor(const Vec4& color, int index)
{
    SetColor(color.x, color.y, color.z, color.w, index);
}

Vec4 Material::GetColor(int index)
{
    if (index < 0 || index >= ColorSlots) return Vec4(0, 0, 0, 0);
    const Vec4& color = colors[index];
    return Vec4(color.x, color.y, color.z, color.w);
}

void Material::SetShader(Shader* shader, int index)
{
    if (index < 0 || index >= ShaderSlots) return;
    shaders[index] = Ref<Shader>(shader);
}

Shader* Material::GetShader(int index)
{
    return index >= 0 && index < ShaderSlots ? shaders[index].Get() : nullptr;
}

void Material::SetTexture(Texture* texture, int index)
{
    if (!ValidTextureSlot(index)) Debug::Error("Texture index out of range.");
    // The slot takes a reference of its own: Load drops its Ref on return, and the texture lives
    // on here.
    textures[index] = Ref<Texture>(texture);
}

Texture* Material::GetTexture(int index)
{
    if (!ValidTextureSlot(index)) Debug::Error("Texture index out of range.");
    return textures[index].Get();
}

void Material::Enable(int, int)
{
}
