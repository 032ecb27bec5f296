// The script API of lights and sprites, seen through a run of the game
// program: the three light kinds with their ranges, overloads, shadow
// offsets and cone angles, the writable shadow-mode values of Light, and
// sprites' size and angle, with the argument errors.
#include "program/ScriptSnippets.h"

TEST(LightScriptApi, KindsRangesOffsetsAndConeAngles)
{
    ExpectSnippets({
        {"World:Create() d = DirectionalLight:Create() local r = d:GetRange() "
         "return tolua.type(d), d:GetClass(), r.x, r.y",
         "ok: DirectionalLight, 4, -150, 150"},
        {"p = PointLight:Create() s = SpotLight:Create() return tolua.type(p), p:GetClass(), tolua.type(s), s:GetClass()",
         "ok: PointLight, 6, SpotLight, 5"},
        // One number sets the far range; two set both; a light is a camera.
        {"p:SetRange(50) local r = p:GetRange() return r.x, r.y", "ok: 0.019999999552965, 50"},
        {"p:SetRange(0.5, 20) local r = p:GetRange() return r.x, r.y", "ok: 0.5, 20"},
        {"return p:SetRange('far')",
         "error: snippet:1: error in function 'SetRange'.|     argument #2 is 'string'; 'number' expected.|"},
        {"return p:GetFOV(), p:GetRenderMode(), p:GetLightingMode()", "ok: 90, 4, 1"},
        {"d:SetShadowOffset(0.25, 2, 3) local o = d:GetShadowOffset(3) return o.x, o.y", "ok: 0.25, 2"},
        // A stage outside 0-3 stores nothing and reads (0, 0).
        {"d:SetShadowOffset(5, 5, 9) local o = d:GetShadowOffset(9) return o.x, o.y, d:GetShadowOffset(-1).x",
         "ok: 0, 0, 0"},
        {"local a = s:GetConeAngles() s:SetConeAngles(30, 20) local b = s:GetConeAngles() return a.x, a.y, b.x, b.y",
         "ok: 45, 35, 30, 20"},
        {"return s:SetConeAngles(30)",
         "error: snippet:1: error in function 'SetConeAngles'.|     argument #3 is '[no object]'; 'number' expected.|"},
        // A point light keeps its global place under a parent; a spot light its local one.
        {"local parent = Pivot:Create() parent:SetPosition(1, 2, 3) local q = PointLight:Create(parent) "
         "local t = SpotLight:Create(parent) return q:GetPosition(true).x, t:GetPosition(true).x",
         "ok: 0, 1"},
        {"return DirectionalLight.Create(5)",
         "error: snippet:1: error in function 'Create'.|     argument #1 is 'number'; 'DirectionalLight' expected.|"},
    });
}

TEST(LightScriptApi, ShadowModeValuesAreWritable)
{
    ExpectSnippets({
        {"return Light.Static, Light.Dynamic, Light.Buffered", "ok: 1, 2, 4"},
        // Assigned values are kept, truncated to integers; lights and entities test them from then on.
        {"Light.Static = 8.7 return Light.Static", "ok: 8"},
        {"World:Create() local p = PointLight:Create() p:SetShadowMode(8) return p:GetShadowMode()", "ok: 8"},
        {"Light.Static = 1 local e = Pivot:Create() e:SetShadowMode(Light.Static) return e:GetShadowMode()",
         "ok: 1"},
        {"Light.Dynamic = 'x'", "error: invalid type in variable assignment.|     value is 'string'; 'number' expected.|"},
    });
}

TEST(SpriteScriptApi, SizeAngleAndErrors)
{
    ExpectSnippets({
        {"World:Create() s = Sprite:Create() local size = s:GetSize() return tolua.type(s), s:GetClassName(), "
         "size.x, size.y",
         "ok: Sprite, Sprite, 1, 1"},
        {"s:SetSize(2, 0.5) local size = s:GetSize() size.x = 9 return s:GetSize().x, s:GetSize().y", "ok: 2, 0.5"},
        {"s:SetAngle(30) return true", "ok: true"},
        {"return s:SetSize(1)",
         "error: snippet:1: error in function 'SetSize'.|     argument #3 is '[no object]'; 'number' expected.|"},
        {"return Sprite.GetSize(nil)", "error: snippet:1: invalid 'self' in function 'GetSize'"},
        {"local parent = Pivot:Create() parent:SetPosition(4, 0, 0) return Sprite:Create(parent):GetPosition(true).x",
         "ok: 4"},
    });
}
