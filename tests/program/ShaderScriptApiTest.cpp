// The script API of shaders, seen through a run of the game program: loading
// through the cache, the uniform setters and getters with the names and
// numbers they push back, the array forms' one float, compiling and linking,
// a context's 2-D shader, and the argument errors.
#include "program/ScriptSnippets.h"

namespace {
// A shader file the first snippet writes into the game's folder.
const char* const WriteShaderFile =
    "local f = io.open('test.shader', 'w') f:write('"
    "@OpenGL4.Vertex\\n#version 400\\nin vec3 vertex_position;\\nvoid main() { gl_Position = vec4(vertex_position, 1.0); }\\n"
    "@OpenGL4.Fragment\\n#version 400\\nuniform float time;\\nuniform vec3 v;\\nuniform int i;\\nuniform sampler2D texture1;\\n"
    "uniform mat4 m;\\nuniform mat3 n;\\nuniform vec2 w;\\nuniform vec4 c;\\nout vec4 fragData0;\\n"
    "void main() { fragData0 = vec4(time + v.x + float(i) + m[0][0] + n[0][0] + w.x) + c + texture(texture1, w); }\\n"
    "') f:close() return true";
}

TEST(ShaderScriptApi, LoadSetAndGet)
{
    ExpectSnippets({
        {WriteShaderFile, "ok: true"},
        {"local p s, p = Shader:Load('test.shader') return tolua.type(s), p, s:GetPath()",
         "Loading shader \"{dir}/test.shader\"... / ok: Shader, test.shader, {dir}/test.shader"},
        // The cache: the same shader under another case, another one with defines.
        {"local a = Shader:Load('TEST.shader') local same, count = a == s, s:GetRefCount() a:Release() return same, count", "ok: true, 2"},
        {"local d, p, defines = Shader:Load('test.shader', 0, '#define X 1\\n') local other = d ~= s d:Release() return other, p, defines",
         "Loading shader \"{dir}/test.shader\"... / Deleting shader \"{dir}/test.shader\" / ok: true, test.shader, #define X 1|"},
        {"return Shader:Load('none.shader')",
         "Loading shader \"{dir}/none.shader\"... / Error: Failed to load shader \"{dir}/none.shader\" / ok: nil, none.shader"},

        // Setters give the result and the name; array forms the number too.
        {"return s:SetFloat('time', 2.5)", "ok: true, time"},
        {"return s:SetFloat('time', 2.5, 1)", "ok: true, time, 2.5"},
        {"return s:GetFloat('time')", "ok: 2.5, time"},
        {"return s:SetFloat('time', 4, 2)", "ok: false, time, 4"},
        {"return s:GetFloat('time')", "ok: 2.5, time"},
        {"return s:SetFloat('time', 4, 0)", "ok: false, time, 4"},
        // One float holds no vector.
        {"return s:SetVec3('v', 1, 1)", "ok: false, v, 1"},
        {"return s:SetVec2('w', 1, 3)", "ok: false, w, 1"},
        {"return s:SetVec4('c', 1, 0)", "ok: false, c, 1"},
        {"local ok, name = s:SetVec3('v', Vec3(1, 2, 3)) local v = s:GetVec3('v') return ok, name, v.x, v.y, v.z",
         "ok: true, v, 1, 2, 3"},
        {"return s:SetVec2('w', Vec2(0.5, 0.25))", "ok: true, w"},
        {"return s:SetVec4('c', Vec4(1))", "ok: true, c"},
        {"return s:SetMat3('n', Mat3())", "ok: true, n"},
        {"return s:SetMat4('m', Mat4())", "ok: true, m"},
        {"return s:SetInt('i', 3)", "ok: true, i"},
        {"return s:SetInt('texture1', 2)", "ok: true, texture1"},
        {"return s:GetInt('i')", "ok: 3, i"},
        {"return s:SetFloat('v', 1)", "Error: Uniform \"v\" is not a float value. / ok: false, v"},
        {"return s:SetFloat('missing', 1)", "ok: false, missing"},
        {"return s:SetInt(nil, 1)", "ok: false, "},

        // Getters of what the program lacks: zeros and the identity, owned by Lua.
        {"local m, name = s:GetMat4('missing') return tolua.type(m), m.i.x, m.t.x, name, s:GetFloat('missing')",
         "ok: Mat4, 1, 0, missing, 0, missing"},
        {"local v = s:GetVec4('time') return v.x, v.w, s:GetVec2('v').x", "ok: 0, 0, 0"},

        // Compile drops the program: setters give false until Link.
        {"return s:Compile(1), (s:SetFloat('time', 1)), s:GetFloat('time')", "ok: true, false, 0, time"},
        {"return s:Link(), type(s:GetLog()), s:SetFloat('time', 1)", "ok: true, string, true, time"},
        {"return s:Compile(5), s:Compile(-1), s:SetFloat('time', 1)", "ok: false, false, true, time"},
        {"s:Enable() local current = Shader:Load('test.shader') s:Disable() local same = current == s current:Release() return same", "ok: true"},
        {"local e = Shader:Create() local r = {tolua.type(e), e:GetPath(), e:Link(), e:SetFloat('time', 1)} e:Release() return unpack(r)",
         "Failed to link shader. / ok: Shader, , false, false, time"},
    });
}

TEST(ShaderScriptApi, ContextShaderAndErrors)
{
    ExpectSnippets({
        {"w = Window:Create('shader', 0, 0, 64, 48, Window.Hidden) c = Context:Create(w) return c:GetShader() == nil", "ok: true"},
        {WriteShaderFile, "ok: true"},
        {"s = Shader:Load('test.shader') c:SetShader(s) return c:GetShader() == s", "Loading shader \"{dir}/test.shader\"... / ok: true"},
        // Drawing with the script's shader leaves it current.
        {"c:DrawRect(0, 0, 8, 8) c:Plot(1, 1) return c:GetShader() == s", "ok: true"},
        {"c:SetShader(nil) return c:GetShader() == nil", "ok: true"},
        {"return Shader.Load('test.shader')", "error: snippet:1: error in function 'Load'.|     argument #1 is 'string'; 'Shader' expected.|"},
        {"return s:SetVec3('v', nil)", "error: snippet:1: error in function 'SetVec3'.|     argument #3 is 'nil'; 'value' expected.|"},
        {"return s:Enable(1)", "error: snippet:1: error in function 'Enable'.|     argument #2 is 'number'; '[no object]' expected.|"},
        {"return Shader.Enable(nil)", "error: snippet:1: invalid 'self' in function 'Enable'"},
        {"return Shader.SetFloat(nil, 'time', 1, 1)", "error: snippet:1: invalid 'self' in function 'SetFloat'"},
        {"return s:Compile()", "error: snippet:1: error in function 'Compile'.|     argument #2 is '[no object]'; 'number' expected.|"},
        {"return c:SetShader(5)", "error: snippet:1: error in function 'SetShader'.|     argument #2 is 'number'; 'Shader' expected.|"},
        {"s:Release() c:Release() w:Release() return true", "Deleting shader \"{dir}/test.shader\" / ok: true"},
    });
}
