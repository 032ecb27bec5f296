// The script API's field setters with engine effects, and the object arguments
// that take nil where the test's own graphics driver makes no object: black-box
// runs of the game program on the OpenGL driver.
#include <string>
#include <vector>

#include "program/GameFolder.h"
#include "program/ScriptSnippets.h"

TEST(ScriptApiSetters, LinksGoThroughTheEngineAndAPathLeavesTheCache)
{
    ExpectSnippets({
        // parent: the child moves to the new parent's list, and nil detaches it.
        {"local a, b = Pivot:Create(), Pivot:Create() b.parent = a local r = {b:GetParent() == a, a:CountChildren(), "
         "b.parent == a} b.parent = nil r[4], r[5] = a:CountChildren(), tostring(b:GetParent()) return unpack(r)",
         "ok: true, 1, true, 0, nil"},
        {"local a, b, c = Pivot:Create(), Pivot:Create(), Pivot:Create() b.parent = a b.parent = c "
         "return a:CountChildren(), c:CountChildren(), c:GetChild(0) == b",
         "ok: 0, 1, true"},
        // world: an entity stays in the world it was made in.
        {"local w = World:Create() local p = Pivot:Create() p.world = w return p.world == w, w:CountEntities() > 0",
         "ok: true, true"},
        {"local w = World:Create() local p = Pivot:Create() World:Create() p.world = World:GetCurrent()",
         "error: invalid type in variable assignment.|     value is 'World'; 'the entity's own World' expected.|"},
        // path: the asset leaves the cache, so the old path loads anew.
        {"local f = io.open('a.mat', 'wb') f:write('blendmode=1\\r\\n') f:close() "
         "local m = Material:Load('a.mat') local same = Material:Load('a.mat') == m m.path = 'elsewhere.mat' "
         "local again = Material:Load('a.mat') return same, again ~= m, m:GetPath(), again:GetPath() == m:GetPath()",
         "Loading material \"{dir}/a.mat...\" / Loading material \"{dir}/a.mat...\" / ok: true, true, elsewhere.mat, "
         "false"},
        {"local m = Material:Create() m.path = nil return m:GetPath() == '', m.path", "ok: true, "},
        // Light's shadow-mode values take any integer; a frame with lights and casters under values
        // outside the flags renders, and the usual values come back for what follows.
        {"local w = Window:Create('modes', 0, 0, 32, 32, Window.Hidden) local c = Context:Create(w) "
         "World:Create() local cam = Camera:Create() cam:SetPosition(0, 0, -4) "
         "Light.Static, Light.Dynamic, Light.Buffered = -7, 123456789, -2147483648 "
         "local lights = {PointLight:Create(), SpotLight:Create(), DirectionalLight:Create()} "
         "for _, l in ipairs(lights) do l:SetShadowMode(Light.Static + Light.Dynamic) l:SetRange(10) end "
         "local m = Model:Box() m:SetShadowMode(3) m:SetShadowMode(Light.Dynamic) "
         "for i = 1, 2 do m:Move(0.1, 0, 0) World:GetCurrent():Update() World:GetCurrent():Render() end "
         "c:Sync(false) Light.Static, Light.Dynamic, Light.Buffered = 1, 2, 4 return m:GetShadowMode()",
         "Loading shader \"{dir}/Shaders/Model/default.shader\"... / "
         "Loading shader \"{dir}/Shaders/Model/Shadow/shadow.shader\"... / "
         "Loading shader \"{dir}/Shaders/Lighting/directionallight.shader\"... / "
         "Loading shader \"{dir}/Shaders/Lighting/pointlight.shader\"... / "
         "Loading shader \"{dir}/Shaders/Lighting/spotlight.shader\"... / ok: 123456789"},
        // SetMaterial(nil) removes the material (the path form lets nil through, and is not the one taken).
        {"local p = Pivot:Create() p:SetMaterial(Material:Create()) local had = p:GetMaterial() ~= nil "
         "p:SetMaterial(nil) return had, tostring(p:GetMaterial())",
         "ok: true, nil"},
        {"local m = Model:Box() m:SetMaterial(Material:Create()) m:SetMaterial(nil) return tostring(m:GetSurface(0):GetMaterial())",
         "ok: nil"},
    });
}

// Object arguments given nil on the OpenGL driver's render targets and contexts.
TEST(ScriptApiNilArguments, RenderTargetsAndContextsTakeNil)
{
    const std::string window = "local w = Window:Create('nil', 0, 0, 32, 32, Window.Hidden) local c = Context:Create(w) ";
    ExpectSnippets({
        {"local b = Buffer:Create(8, 8) return b:SetColorTexture(nil), tostring(b:GetColorTexture())", "ok: true, nil"},
        {"local b = Buffer:Create(8, 8) return b:SetDepthTexture(nil), tostring(b:GetDepthTexture())", "ok: true, nil"},
        {"local b = Buffer:Create(8, 8) b:Blit(nil, Buffer.Color + Buffer.Depth) return b:GetWidth()", "ok: 8"},
        // nil: the built-in drawing shaders again.
        {(window + "c:SetShader(Shader:Create()) c:SetShader(nil) return tostring(c:GetShader())").c_str(), "ok: nil"},
    });
}

// Entity:EmitSound(nil) is the engine's assertion: it ends the program.
TEST(ScriptApiNilArguments, EmitSoundOfNothingEndsTheProgram)
{
    GameFolder game("System:Print('before')\nPivot:Create():EmitSound(nil)\nSystem:Print('after')\n"
                    "function App:Loop() end\n");
    ProgramRun run = game.Run();
    std::vector<std::string> lines = SplitLines(run.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Error: Assert failed.", lines.back());
    EXPECT_NE(std::string::npos, run.output.find("before\n")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("after")) << run.output;
    EXPECT_EQ(1, run.exitcode);
}
