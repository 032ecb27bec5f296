// The script API of materials and cameras, seen through a run of the game
// program: material colours, shaders, textures and user values with the
// names they push back, an entity's and a surface's material (nil removes
// it), Light's shadow modes, and a camera's settings, conversions, picks and
// argument errors.
#include "program/ScriptSnippets.h"

TEST(MaterialScriptApi, ColoursSlotsUserValuesAndOwners)
{
    ExpectSnippets({
        {"m = Material:Create() return tolua.type(m), m:GetLightingMode(), m:GetBlendMode()", "ok: Material, 2, 0"},
        {"m:SetColor(0.5, 0.25, 1) local c = m:GetColor() return c.x, c.y, c.z, c.w", "ok: 0.5, 0.25, 1, 1"},
        {"m:SetColor(Vec4(0, 1, 0, 0.5), Color.Specular) local c = m:GetColor(Color.Specular) return c.y, c.w",
         "ok: 1, 0.5"},
        {"m:SetColor(1, 1, 1, 1, 3) return m:GetColor(3).x, m:GetColor(0).x", "ok: 0, 0.5"},
        {"return m:SetVec3('tint', 1, 2, 3)", "ok: tint"},
        {"local v, name = m:GetVec3('tint') return v.z, name", "ok: 3, tint"},
        {"return m:GetFloat('tint')", "ok: 0, tint"},
        {"return m:GetVec2('never').x, m:GetMat4('never').i.x", "ok: 0, 1"},
        {"m:SetShader(nil, 1) return m:GetShader(1) == nil, m:GetTexture() == nil", "ok: true, true"},
        {"return m:SetColor(1, 2, 3, 'x')",
         "error: snippet:1: error in function 'SetColor'.|     argument #2 is 'number'; 'const Vec4' expected.|"},
        {"return Material:Load('none.mat')",
         "Loading material \"{dir}/none.mat...\" / Error: Failed to load material \"{dir}/none.mat\". / ok: nil, none.mat"},

        // An entity's material: a path is pushed back; nil removes the material.
        {"e = Pivot:Create() e:SetMaterial(m) return e:GetMaterial() == m, m:GetRefCount()", "ok: true, 2"},
        {"e:SetMaterial(nil) return e:GetMaterial(), m:GetRefCount()", "ok: nil, 1"},
        {"return e:SetMaterial('none.mat')",
         "Loading material \"{dir}/none.mat...\" / Error: Failed to load material \"{dir}/none.mat\". / ok: none.mat"},
        {"s = Surface:Create() s:SetMaterial(m) local same = s:GetMaterial() == m s:SetMaterial(nil) "
         "return same, s:GetMaterial() == nil",
         "ok: true, true"},
        {"return Color.Diffuse, Color.Specular", "ok: 0, 1"},
    });
}

TEST(CameraScriptApi, SettingsConversionsAndErrors)
{
    ExpectSnippets({
        {"World:Create() c = Camera:Create() return tolua.type(c), c:GetFOV(), c:GetProjectionMode(), "
         "c:GetRenderMode(), c:GetMultisampleMode()",
         "ok: Camera, 90, 1, 3, 1"},
        {"c:SetFOV(60) return math.floor(c:GetZoom() * 1000 + 0.5), math.floor(c:GetFOV() + 0.5)", "ok: 1732, 60"},
        {"c:SetClearColor(1, 0.5, 0.25) local k = c:GetClearColor() return k.x, k.y, k.z, k.w", "ok: 1, 0.5, 0.25, 1"},
        {"c:SetClearColor(Vec4(0, 0, 1, 0)) return c:GetClearColor().z", "ok: 1"},
        {"return c:SetClearColor(1, 2)",
         "error: snippet:1: error in function 'SetClearColor'.|     argument #4 is '[no object]'; 'number' expected.|"},
        {"c:SetRange(1, 50) local r = c:GetRange() r.x = 7 return c:GetRange().x, c:GetRange().y", "ok: 1, 50"},
        {"local p = c:UnProject(c:Project(Vec3(2, 3, 20))) return math.floor(p.x * 100 + 0.5), "
         "math.floor(p.y * 100 + 0.5), math.floor(p.z * 100 + 0.5)",
         "ok: 200, 300, 2000"},
        {"local p = Pivot:Create() p:SetPosition(0, 0, 10) p:SetPickMode(Entity.SpherePick) "
         "return c:CullsEntity(p), c:CullsEntity(nil)",
         "ok: false, true"},
        {"return c:Pick(1, 1, nil)",
         "error: snippet:1: error in function 'Pick'.|     argument #4 is 'nil'; 'value' expected.|"},
        {"return Camera.Create(5)",
         "error: snippet:1: error in function 'Create'.|     argument #1 is 'number'; 'Camera' expected.|"},
        {"return tolua.type(c.gbuffer)", "ok: nil"},
        // The camera holds its own reference to an assigned buffer and lets the one it held go.
        {"local b = Buffer:Create(32, 16, 1, 1) c.gbuffer = b b:Release() return c.gbuffer:GetWidth(), "
         "c.gbuffer:GetHeight()",
         "ok: 32, 16"},
        {"c.gbuffer = nil return tolua.type(c.gbuffer)", "ok: nil"},
        {"c.gbuffer = 5 return true",
         "error: invalid type in variable assignment.|     value is 'number'; 'Buffer' expected.|"},
    });
}

TEST(CameraScriptApi, PostEffectsAnswerWithTheirPath)
{
    ExpectSnippets({
        // Nothing loads from these paths: false, and the path comes back as the second result.
        {"World:Create() c = Camera:Create() return c:AddPostEffect('Effects/none.txt')", "ok: false, Effects/none.txt"},
        {"return c:AddPostEffect(nil)", "ok: false, "},
        {"c:ClearPostEffects() return true", "ok: true"},
        {"return c:AddPostEffect(5)", "ok: false, 5"},
        {"return c:AddPostEffect({})",
         "error: snippet:1: error in function 'AddPostEffect'.|     argument #2 is 'table'; 'string' expected.|"},
    });
}
