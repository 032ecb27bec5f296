// The ".mat" material file: "key=value" lines. Keys are trimmed and compared
// in lower case, except user values, whose "user:" prefix and name keep their
// case; unknown keys are skipped and the last line of a key wins. The file
// comes from outside: whatever it holds, each line is read on its own and a
// line that makes no sense is skipped.
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"
#include "math/Vec4.h"

namespace {
const std::string UserPrefix = "user:";
const std::string AbstractPrefix = "abstract::";
const std::string HerePrefix = "./";

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool Flag(const std::string& value)
{
    return String::Int(value) != 0;
}

// Quotes go, backslashes become slashes.
std::string CleanPath(const std::string& value)
{
    std::string path;
    for (char c : value)
    {
        if (c == '"') continue;
        path += c == '\\' ? '/' : c;
    }
    return path;
}

// A texture path of the file as the loader takes it: "abstract::" and "./"
// mean the material's folder, ".dds" names the ".tex" beside it, anything
// else is taken from the working folder.
std::string TexturePath(const std::string& value, const std::string& materialpath)
{
    std::string path = CleanPath(value);
    if (path.size() <= 1) return path;
    if (StartsWith(path, AbstractPrefix)) path = HerePrefix + path.substr(AbstractPrefix.size());
    if (String::Lower(FileSystem::ExtractExt(path)) == "dds") path = FileSystem::StripExt(path) + ".tex";
    if (StartsWith(path, HerePrefix)) return FileSystem::ExtractDir(materialpath) + "/" + path.substr(HerePrefix.size());
    return FileSystem::GetDir() + "/" + path;
}

// A shader path of the file: "abstract::" names none, "./" the material's folder.
std::string ShaderPath(const std::string& value, const std::string& materialpath)
{
    std::string path = CleanPath(value);
    if (StartsWith(path, AbstractPrefix)) return "";
    if (StartsWith(path, HerePrefix)) return FileSystem::ExtractDir(materialpath) + "/" + path.substr(HerePrefix.size());
    return path;
}

// The texture slot a key names ("texture0" to "texture31"), or -1.
int TextureSlotOfKey(const std::string& key)
{
    const std::string prefix = "texture";
    if (!StartsWith(key, prefix)) return -1;
    for (int slot = 0; slot < Material::TextureSlots; ++slot)
        if (key.size() == prefix.size() + String::FromInt(slot).size() && key == prefix + String::FromInt(slot))
            return slot;
    return -1;
}
}

bool Material::Reload(int flags)
{
    Reset();
    if (path.empty()) return false;
    filetime = FileSystem::GetFileTime(path);
    System::Print("Loading material \"" + path + "...\"");
    Ref<Stream> stream = Ref<Stream>::Adopt(FileSystem::ReadFile(path));
    if (stream == nullptr) return false;
    ReadMaterialFile(stream, flags);
    return true;
}

void Material::ReadMaterialFile(Stream* stream, int flags)
{
    while (!stream->Eof())
    {
        std::string line = String::Trim(stream->ReadLine());
        if (line.empty()) continue;
        std::vector<std::string> parts = String::Split(line, "=");
        if (parts.size() < 2) continue;
        std::string key = String::Trim(parts[0]);
        std::string value = String::Trim(parts[1]);
        if (StartsWith(key, UserPrefix))
        {
            std::string name = key.substr(UserPrefix.size());
            std::vector<std::string> numbers = String::Split(value, ",");
            std::vector<float> floats;
            for (const std::string& number : numbers) floats.push_back(String::Float(number));
            switch (floats.size())
            {
            case 1: SetFloat(name, floats[0]); break;
            case 2: SetVec2(name, floats[0], floats[1]); break;
            case 3: SetVec3(name, floats[0], floats[1], floats[2]); break;
            case 4: SetVec4(name, floats[0], floats[1], floats[2], floats[3]); break;
            default: break;
            }
            continue;
        }
        ReadSetting(String::Lower(key), value, flags);
    }
}

void Material::ReadSetting(const std::string& key, const std::string& value, int flags)
{
    int slot = TextureSlotOfKey(key);
    if (slot >= 0)
    {
        std::string texturepath = TexturePath(value, path);
        Ref<Texture> texture;
        if (!texturepath.empty()) texture = Ref<Texture>::Adopt(Texture::Load(texturepath, 0));
        SetTexture(texture, slot);
    }
    else if (key == "shader" || key == "shader1")
    {
        std::string shaderpath = ShaderPath(value, path);
        Ref<Shader> shader;
        if (!shaderpath.empty()) shader = Ref<Shader>::Adopt(Shader::Load(shaderpath, flags, ""));
        SetShader(shader, key == "shader" ? 0 : 1);
    }
    else if (key == "blendmode")
        blendmode = String::Int(value);
    else if (key == "castshadows")
        shadowmode = Flag(value);
    else if (key == "cullbackfaces")
        backfacecullmode = Flag(value);
    else if (key == "depthtest")
        depthtestmode = Flag(value);
    else if (key == "depthmask")
        depthmaskmode = Flag(value);
    else if (key == "zsort")
        sortmode = Flag(value);
    else if (key == "lightingmode")
        lightingmode = String::Int(value);
    else if (key == "drawmode")
        drawmode = String::Int(value);
    else if (key == "alwaysuseshader")
        alwaysuseshader = Flag(value);
    else if (key == "decal")
        decal = Flag(value);
    else if (key == "caulk")
        caulk = Flag(value);
    else if (key == "texturemode")
        texturemode = Flag(value) ? 1 : 0;
    else if (key == "alphamask")
        alphamask = Flag(value);
    else if (key == "diffuse")
        colors[0] = Vec4(value);
    else if (key == "specular")
        colors[1] = Vec4(value);
}
