// Wrong scripts get Lua errors, never a crash: each snippet runs in the game
// program under pcall, and the program goes on to the next one.
#include <string>
#include <utility>
#include <vector>

#include "core/Object.h"
#include "fixtures/SceneWriter.h"
#include "program/GameFolder.h"
#include "program/ScriptSnippets.h"

TEST(ScriptSafety, NumbersBeyondTheIntRangeSaturateAndNaNGivesZero)
{
    ExpectSnippets({
        {"return Event(2^40).id, Event(-2^40).id, Event(0/0).id, Event(2.9).id", "ok: 2147483647, -2147483648, 0, 2"},
        {"return Event(1, nil, 0, 1e10, -1e10, 0/0):Debug()",
         "ok: {id=1,source=0x00000000,data=0,x=2147483647,y=-2147483648,z=0}"},
        {"local e = Event() e.data = 1e100 local a = e.data e.data = -1/0 return a, e.data", "ok: 2147483647, -2147483648"},
        {"return Interpreter:IsTable(-2^31), Interpreter:IsTable(0/0), Interpreter:ToBool(-1e300), Interpreter:IsNumber(2^31)",
         "ok: false, false, false, false"},
    });
}

// A script that keeps an object past its end gets the wrapper's error on the
// next use: the engine empties every handle of an object it deletes.
TEST(ScriptSafety, HandlesOfDeletedObjectsRaiseInsteadOfReadingFreedMemory)
{
    ExpectSnippets({
        {"local p = Pivot:Create() p:Release() return p:GetPosition()",
         "error: snippet:1: invalid 'self' in function 'GetPosition'"},
        {"local w = World:Create() local p = Pivot:Create() w:Clear(true) local ok, e = pcall(p.GetPosition, p) w:Release() "
         "return ok, e",
         "ok: false, invalid 'self' in function 'GetPosition'"},
        {"local a = Pivot:Create() local b = Pivot:Create(a) a:Release() return b:GetPosition()",
         "error: snippet:1: invalid 'self' in function 'GetPosition'"},
        {"local b = Buffer:Create(8, 8) local t = b:GetColorTexture() b:Release() return t:GetPath()",
         "error: snippet:1: invalid 'self' in function 'GetPath'"},
        {"local s = FileSystem:WriteFile('t.bin') s:Release() return s:GetPos()",
         "error: snippet:1: invalid 'self' in function 'GetPos'"},
        {"local v = Vec3(1, 2, 3) v:Release() return v.x", "error: invalid 'self' in accessing variable 'x'"},
        {"local v = Vec3(1, 2, 3) v:Release() v.y = 2", "error: invalid 'self' in accessing variable 'y'"},
        {"local v = Vec3(1, 2, 3) v:Release() return v + Vec3()", "error: invalid 'self' in function 'operator+'"},
        // A field alias dies with its owner.
        {"local p = Pivot:Create() local position = p.position p:Release() return position.x",
         "error: invalid 'self' in accessing variable 'x'"},
        {"local a = AABB() local m = a.min a:Release() return m.x", "error: invalid 'self' in accessing variable 'x'"},
        // A deleted value is no value to pass, nor to assign.
        {"local q = Quat() q:Release() local p = Pivot:Create() local ok, e = pcall(p.SetQuaternion, p, q) p:Release() "
         "return ok, e",
         "ok: false, error in function 'SetQuaternion'.|     argument #2 is 'Quat'; 'value' expected.|"},
        {"local v = Vec3() v:Release() local p = Pivot:Create() local ok, e = pcall(function() p.position = v end) "
         "p:Release() return ok, e",
         "ok: false, invalid type in variable assignment.|     value is 'Vec3'; 'value' expected.|"},
        // A deleted object passed where an object may be nil counts as nil.
        {"local a = Pivot:Create() a:Release() local b = Pivot:Create(a) local parent = b:GetParent() b:Release() "
         "return parent == nil",
         "ok: true"},
        // An object made later at the same address has a handle of its own.
        {"local old = Pivot:Create() old:Release() local new = Pivot:Create() local r = {rawequal(old, new), "
         "new:GetPosition().x} new:Release() return unpack(r)",
         "ok: false, 0"},
    });
}

// An event keeps no window alive and never names a dead one.
TEST(ScriptSafety, AnEventDropsASourceThatDies)
{
    ExpectSnippets({
        {"local p = Pivot:Create() local e = Event(1, p, 2) local before = e.source == p p:Release() "
         "return before, e.source, e.data",
         "ok: true, nil, 2"},
        {"local p = Pivot:Create() local e = Event() e.source = p p:Release() return e.source, e:Debug()",
         "ok: nil, {id=0,source=0x00000000,data=0,x=0,y=0,z=0}"},
    });
}

// The runtime's table "tolua" stays, but none of its functions breaks the engine's ownership.
TEST(ScriptSafety, TheToluaTableFollowsTheEnginesOwnershipRules)
{
    ExpectSnippets({
        // cast: only to a class the object belongs to.
        {"local o = Pivot:Create() local c = o:Copy() local before = tolua.type(c) local p = tolua.cast(c, 'Pivot') "
         "local r = {before, tolua.type(p), rawequal(p, c), tolua.type(tolua.cast(c, 'Object'))} c:Release() o:Release() "
         "return unpack(r)",
         "ok: Entity, Pivot, true, Pivot"},
        {"return pcall(tolua.cast, Vec3(1, 2, 3), 'World')",
         "ok: false, error in function 'tolua.cast'. the object is 'Vec3', not 'World'."},
        {"return pcall(tolua.cast, Vec3(1, 2, 3), 'NoSuchClass')",
         "ok: false, error in function 'tolua.cast'. 'NoSuchClass' is not a class."},
        {"local e = Event() e:SetUserData(e) return pcall(tolua.cast, e:GetUserData(), 'Vec3')",
         "ok: false, error in function 'tolua.cast'. argument #1 is 'userdata'; an engine object expected."},
        {"local v = Vec3() v:Release() return tolua.cast(nil, 'Vec3') == nil, tolua.cast(v, 'Vec3') == nil", "ok: true, true"},
        // takeownership and releaseownership hand the script's reference to Lua's collector and back.
        {"local w = World:Create() local p = Pivot:Create() local r = {tolua.takeownership(p), tolua.takeownership(p)} "
         "p = nil collectgarbage() collectgarbage() r[3] = w:CountEntities() w:Release() return unpack(r)",
         "ok: true, false, 0"},
        {"local v = Vec3(1, 2, 3) local r = {tolua.releaseownership(v), tolua.releaseownership(v)} collectgarbage() "
         "r[3] = v.x v:Release() return unpack(r)",
         "ok: true, false, 1"},
        {"local v = Vec3:new(5) local taken = tolua.takeownership(v) local x = v.x v = nil collectgarbage() return taken, x",
         "ok: true, 5"},
        {"return pcall(tolua.takeownership, 5)",
         "ok: false, error in function 'tolua.takeownership'. argument #1 is 'number'; an engine object expected."},
        {"local v = Vec3() v:Release() return pcall(tolua.releaseownership, v)",
         "ok: false, error in function 'tolua.releaseownership'. argument #1 is a deleted object."},
        // inherit and setpeer store only what the runtime can read back.
        {"local v, t = Vec3(), {} tolua.inherit(t, v) return rawget(t, '.c_instance') == v", "ok: true"},
        {"local e = Event() e:SetUserData(e) return pcall(tolua.inherit, {}, e:GetUserData())",
         "ok: false, error in function 'tolua.inherit'. argument #2 is 'userdata'; an engine object expected."},
        {"local v = Vec3() local ok = pcall(tolua.setpeer, v, 5) tolua.setpeer(v, {mine = 1}) local a = v.mine "
         "tolua.setpeer(v, nil) return ok, a, v.mine",
         "ok: false, 1"},
        {"local v = Vec3() v.mine = 'kept' return tolua.getpeer(v).mine, tolua.type(v)", "ok: kept, Vec3"},
    });
}

// An object reached as a field of another lives inside its owner: nothing a
// script does frees it on its own.
TEST(ScriptSafety, AFieldObjectIsNeverReleasedOnItsOwn)
{
    ExpectSnippets({
        {"local p = Pivot:Create() local ok, e = pcall(p.position.Release, p.position) local x = p.position.x "
         "p:Release() return ok, e, x",
         "ok: false, invalid call of 'Release': the object is a field of another object, 0"},
        {"local a = AABB(1, 2, 3, 4, 5, 6) local ok, e = pcall(tolua.takeownership, a.min) return ok, e, a.min.y",
         "ok: false, error in function 'tolua.takeownership'. the object is a field of another object., 2"},
        {"local m = Mat4() Interpreter:PushObject(m.t, true) collectgarbage() collectgarbage() return m.t.w", "ok: 1"},
        {"local p = Pivot:Create() local v = p.rotation v:AddRef() local r = v:Release() p:Release() return r", "ok: 1"},
    });
}

// A class's collector and its field accessors can be reached as table entries: called
// directly, they check what they are given.
TEST(ScriptSafety, CollectorsAndAccessorsCalledDirectlyCheckTheirObject)
{
    ExpectSnippets({
        {"local v = Vec3(1, 2, 3) Vec3['.collector'](v) collectgarbage() return v.x",
         "error: invalid 'self' in accessing variable 'x'"},
        {"local v = Vec3(1, 2, 3) getmetatable(v).__gc(v) collectgarbage() return pcall(v.Length, v)",
         "ok: false, invalid 'self' in function 'Length'"},
        {"local v = Vec3:new(1, 2, 3) local ok, e = pcall(Vec3['.collector'], v) local x = v.x v:Release() return ok, e, x",
         "ok: false, invalid call of '.collector': Lua does not own the object, 1"},
        {"local p = Pivot:Create() local ok, e = pcall(Vec3['.collector'], p.position) local x = p.position.x p:Release() "
         "return ok, e, x",
         "ok: false, invalid call of '.collector': Lua does not own the object, 0"},
        {"local e = Event() e:SetUserData(e) return pcall(Vec3['.collector'], e:GetUserData())",
         "ok: false, invalid call of '.collector': Lua does not own the object"},
        {"return pcall(Vec3['.get'].x, Event())", "ok: false, invalid 'self' in accessing variable 'x'"},
        {"local e = Event() e:SetUserData(e) return pcall(Vec3['.get'].x, e:GetUserData())",
         "ok: false, invalid 'self' in accessing variable 'x'"},
        {"return pcall(Mat4['.set'].t, Vec2(), Vec4())", "ok: false, invalid 'self' in accessing variable 't'"},
        {"return pcall(Vec3['.get'].r, io.stdout)", "ok: false, invalid 'self' in accessing variable 'r'"},
        {"local t = setmetatable({}, Vec3) rawset(t, '.c_instance', Event()) return pcall(Vec3['.get'].x, t)",
         "ok: false, invalid 'self' in accessing variable 'x'"},
        // The camera's hand-written gbuffer setter too: a value, a pivot, a material, a deleted camera, a
        // bare user data and a file handle are no camera.
        {"local w = World:Create() local dead = Camera:Create() dead:Release() local e = Event() e:SetUserData(e) "
         "local p, m = Pivot:Create(), Material:Create() local r = {} "
         "for _, self in ipairs({Vec3(), p, m, dead, e:GetUserData(), io.stdout}) do "
         "local ok, message = pcall(Camera['.set'].gbuffer, self, nil) r[#r + 1] = tostring(ok) .. ' ' .. message end "
         "p:Release() m:Release() w:Release() return table.concat(r, '; ')",
         "ok: false invalid 'self' in accessing variable 'gbuffer'; false invalid 'self' in accessing variable 'gbuffer'; "
         "false invalid 'self' in accessing variable 'gbuffer'; false invalid 'self' in accessing variable 'gbuffer'; "
         "false invalid 'self' in accessing variable 'gbuffer'; false invalid 'self' in accessing variable 'gbuffer'"},
    });
}

namespace {
// A hidden window with its context, and a world whose camera keeps the
// renderer's shaders loaded for the run (so that the stages load none).
const char* const Backstage =
    "win = Window:Create('stage', 0, 0, 32, 24, Window.Hidden) ctx = Context:Create(win) "
    "keeper = World:Create() Camera:Create():SetPosition(0, 0, -4) Model:Box() keeper:Render() return true";
// Runs play in a world with a camera looking at a box (rendered into the
// backstage context), then releases the world and returns results.
std::string Staged(const std::string& play, const std::string& results)
{
    return "local w = World:Create() local cam = Camera:Create() cam:SetPosition(0, 0, -4) local box = Model:Box() " +
           play + " local r = {" + results + "} w:Release() return unpack(r)";
}

// What a script file prints when an entity takes it on, and when it goes.
std::string Loading(const std::string& path)
{
    return "Loading component \"{dir}/" + path + "...\" / Executing file \"{dir}/" + path + "\" / ";
}
std::string Deleting(const std::string& path)
{
    return "Deleting script \"{dir}/" + path + "\" / ";
}

// Two static brushes the loader merges into one model, and two pivots the hook is called with.
std::string BrushScene()
{
    using namespace SceneFile;
    Scene scene;
    for (int id : {1, 2})
    {
        Record brush = PivotRecord(id, "brush");
        brush.kind = Object::BrushClass;
        brush.kinddata = BrushData();
        scene.entities.push_back(brush);
    }
    scene.entities.push_back(PivotRecord(3, "first"));
    scene.entities.push_back(PivotRecord(4, "second"));
    return Write(scene);
}
}

// Scripts the engine calls while it works on an entity or a world, and which
// destroy it: the run goes on. What a script releases or clears while the
// engine works on it (a render, a physics step, a walk, a clear, a scene
// load) is deleted when that work ends, whatever the script does to the
// collection meanwhile.
TEST(ScriptSafety, ScriptsThatDestroyWhatTheEngineWorksOnLeaveTheRunGoing)
{
    // Entity scripts are found through their real path: the whole path is lower case.
    GameFolder game("", TempDir::LowerCase);
    game.Folder().Write("scripts/selfrelease.lua", "function Script:Start() self.entity:Release() end\n");
    game.Folder().Write("scripts/startclear.lua", "function Script:Start() World:GetCurrent():Clear(true) end\n");
    game.Folder().Write("scripts/deleteclear.lua", "function Script:Delete() World:GetCurrent():Clear(true) end\n");
    game.Folder().Write("scripts/updaterelease.lua", "function Script:UpdateWorld() World:GetCurrent():Release() end\n");
    game.Folder().Write("scripts/drawclear.lua", "function Script:Draw(camera) World:GetCurrent():Clear(true) end\n");
    game.Folder().Write("scripts/renderclear.lua", "function Script:Render() World:GetCurrent():Clear(true) end\n");
    game.Folder().Write("scripts/effectclear.lua",
                        "function Script:Render(camera, context, buffer) World:GetCurrent():Clear(true) end\n");
    game.Folder().Write("scripts/collisionclear.lua",
                        "function Script:Collision(other) World:GetCurrent():Clear(true) end\n");
    game.Folder().Write("scripts/drawcollect.lua",
                        "function Script:Draw(camera) self.entity:Release() System:CollectGarbage() end\n");
    game.Folder().Write("scripts/drawresume.lua",
                        "function Script:Draw(camera) self.entity:Release() System:GCResume() end\n");
    game.Folder().Write("scripts/rendercollect.lua",
                        "function Script:Render() self.entity:Release() System:GCResume() System:CollectGarbage() end\n");
    game.Folder().Write("scripts/detachrelease.lua", "function Script:Detach() World:GetCurrent():Release() end\n");
    // "Delete" runs once the model's own part is gone: what is left is an entity.
    game.Folder().Write("scripts/deletemodel.lua",
                        "function Script:Delete()\n"
                        "  local model = self.entity\n"
                        "  local a = {pcall(function() return model:GetSurface(0):CountVertices() end)}\n"
                        "  a[2] = string.gsub(a[2], '^.-:%d+: ', '')\n"
                        "  local b = {pcall(Model.CountSurfaces, model)}\n"
                        "  local text = table.concat({tostring(a[1]), a[2], tostring(b[1]), b[2], tolua.type(model), "
                        "model:GetPosition().y}, ', ')\n"
                        "  System:Print((string.gsub(text, '\\n', '|')))\n"
                        "end\n");
    game.Folder().Write("maps/brushes.scn", BrushScene());
    const std::string map = "Loading map \"{dir}/maps/brushes.scn\"... / ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        // "Start" releases its entity, or clears the world.
        {"local p = Pivot:Create() local r = {p:SetScript('scripts/selfrelease.lua')} "
         "r[3] = select(2, pcall(p.GetPosition, p)) return unpack(r)",
         Loading("scripts/selfrelease.lua") + Deleting("scripts/selfrelease.lua") +
             "ok: true, scripts/selfrelease.lua, invalid 'self' in function 'GetPosition'"},
        {"local w = World:Create() local p = Pivot:Create() local ok = p:SetScript('scripts/startclear.lua') "
         "local n = w:CountEntities() w:Release() return ok, n",
         Loading("scripts/startclear.lua") + Deleting("scripts/startclear.lua") + "ok: true, 0"},
        // "Delete" clears the world while it clears.
        {"local w = World:Create() Pivot:Create():SetScript('scripts/deleteclear.lua', false) Pivot:Create() "
         "w:Clear(true) local n = w:CountEntities() w:Release() return n",
         Loading("scripts/deleteclear.lua") + Deleting("scripts/deleteclear.lua") + "ok: 0"},
        // A walk's callback releases the world: the walk ends first.
        {"local w = World:Create() Pivot:Create() Pivot:Create() visits = 0 "
         "function Visit() visits = visits + 1 if visits == 1 then World:GetCurrent():Release() end end "
         "w:ForEachEntityInAABBDo(AABB(-1, -1, -1, 1, 1, 1), 'Visit') return visits, pcall(w.CountEntities, w)",
         "ok: 2, false, invalid 'self' in function 'CountEntities'"},
        {"local w = World:Create() Pivot:Create():SetScript('scripts/updaterelease.lua', false) w:Update() "
         "return pcall(w.Update, w)",
         Loading("scripts/updaterelease.lua") + Deleting("scripts/updaterelease.lua") +
             "ok: false, invalid 'self' in function 'Update'"},
        // "Delete" calls its model's functions while the model goes: Lua errors, the entity's own still work.
        // Once it is gone, its handle is a model's again, and raises as every dead handle does.
        {"local w = World:Create() local m = Model:Box() m:SetPosition(0, 2, 0) "
         "m:SetScript('scripts/deletemodel.lua', false) m:Release() w:Release() "
         "return tolua.type(m), pcall(m.CountSurfaces, m)",
         Loading("scripts/deletemodel.lua") +
             "false, attempt to call method 'GetSurface' (a nil value), false, "
             "error in function 'CountSurfaces'.|     argument #1 is 'Entity'; 'Model' expected.|, Entity, 2 / " +
             Deleting("scripts/deletemodel.lua") + "ok: Model, false, invalid 'self' in function 'CountSurfaces'"},
        // A clear from a script the render or the physics step calls: the entity's "Draw", the camera's
        // "Render", a post effect's "Render", a character's "Collision". The entities go when the work ends.
        {Backstage, "Loading shader \"{dir}/Shaders/Model/default.shader\"... / "
                    "Loading shader \"{dir}/Shaders/Lighting/ambientlight.shader\"... / ok: true"},
        {Staged("box:SetScript('scripts/drawclear.lua', false) w:Render() local n = w:CountEntities() w:Render()",
                "n, pcall(box.GetPosition, box)"),
         Loading("scripts/drawclear.lua") + Deleting("scripts/drawclear.lua") +
             "ok: 0, false, invalid 'self' in function 'GetPosition'"},
        {Staged("cam:SetScript('scripts/renderclear.lua', false) w:Render()", "w:CountEntities()"),
         Loading("scripts/renderclear.lua") + Deleting("scripts/renderclear.lua") + "ok: 0"},
        {Staged("cam:AddPostEffect('scripts/effectclear.lua') w:Render()", "w:CountEntities()"),
         Loading("scripts/effectclear.lua") + Deleting("scripts/effectclear.lua") + "ok: 0"},
        {"local w = World:Create() local a, b = Pivot:Create(), Pivot:Create() a:SetPosition(0.1, 0, 0) "
         "for _, e in ipairs({a, b}) do e:SetMass(1) e:SetPhysicsMode(Entity.CharacterPhysics) end "
         "a:SetScript('scripts/collisionclear.lua', false) "
         "for i = 1, 20 do Time:Step(10) w:Update() if w:CountEntities() == 0 then break end end "
         "local n = w:CountEntities() w:Release() return n",
         Loading("scripts/collisionclear.lua") + Deleting("scripts/collisionclear.lua") + "ok: 0"},
        // A forced collection, or a resume the script never began, inside the render: what the
        // script released is deleted after it (the drawn entity, the rendering camera).
        {Staged("box:SetScript('scripts/drawcollect.lua', false) w:Render()", "pcall(box.GetPosition, box)"),
         Loading("scripts/drawcollect.lua") + Deleting("scripts/drawcollect.lua") +
             "ok: false, invalid 'self' in function 'GetPosition'"},
        {Staged("box:SetScript('scripts/drawresume.lua', false) w:Render() local p = Pivot:Create() p:Release()",
                "select(2, pcall(box.GetPosition, box)), pcall(p.GetPosition, p)"),
         Loading("scripts/drawresume.lua") + Deleting("scripts/drawresume.lua") +
             "ok: invalid 'self' in function 'GetPosition', false, invalid 'self' in function 'GetPosition'"},
        {Staged("cam:SetScript('scripts/rendercollect.lua', false) w:Render()",
                "w:CountEntities(), pcall(cam.GetPosition, cam)"),
         Loading("scripts/rendercollect.lua") + Deleting("scripts/rendercollect.lua") +
             "ok: 1, false, invalid 'self' in function 'GetPosition'"},
        {"keeper:Release() ctx:Release() win:Release() return true",
         "Deleting shader \"{dir}/Shaders/Lighting/ambientlight.shader\" / ok: true"},
        // The visibility walk's callback releases the camera it looks through, and collects.
        {"local w = World:Create() local cam = Camera:Create() for x = -1, 1 do Model:Box():SetPosition(x, 0, 4) end "
         "looks = {} function Look(camera, entity) looks[#looks + 1] = tostring(camera ~= nil) "
         "if camera then camera:Release() System:CollectGarbage() end end "
         "w:ForEachVisibleEntityDo(cam, 'Look') local r = {table.concat(looks, ' '), pcall(cam.GetPosition, cam)} "
         "w:Release() return unpack(r)",
         "ok: true false false, false, invalid 'self' in function 'GetPosition'"},
        // "Detach" releases the world while the world clears: it goes after the clear.
        {"local w = World:Create() Pivot:Create():SetScript('scripts/detachrelease.lua', false) Pivot:Create() "
         "w:Clear() return pcall(w.CountEntities, w)",
         Loading("scripts/detachrelease.lua") + Deleting("scripts/detachrelease.lua") +
             "ok: false, invalid 'self' in function 'CountEntities'"},
        {"local w = World:Create() Pivot:Create():SetScript('scripts/detachrelease.lua', false) Pivot:Create() "
         "w:Clear(true) return pcall(w.CountEntities, w)",
         Loading("scripts/detachrelease.lua") + Deleting("scripts/detachrelease.lua") +
             "ok: false, invalid 'self' in function 'CountEntities'"},
        // A scene load's hook clears or releases the world before the loader has finished the model
        // it merged the brushes into, or releases the hook's object: the load ends, then they go.
        {"local w = World:Create() hooked = 0 "
         "function Clearing(e) hooked = hooked + 1 World:GetCurrent():Clear(true) System:CollectGarbage() end "
         "local ok = Map:Load('maps/brushes.scn', 'Clearing') local n = w:CountEntities() w:Release() "
         "return ok, hooked, n",
         map + "ok: true, 2, 0"},
        {"local w = World:Create() hooked = 0 function Clearing(e) hooked = hooked + 1 World:GetCurrent():Clear() end "
         "local ok = Map:Load('maps/brushes.scn', 'Clearing') local n = w:CountEntities() w:Release() "
         "return ok, hooked, n",
         map + "ok: true, 1, 0"},
        {"World:Create() hooked = 0 "
         "function Leaving(e) hooked = hooked + 1 if hooked == 1 then World:GetCurrent():Release() end end "
         "local ok = Map:Load('maps/brushes.scn', 'Leaving') return ok, hooked, tostring(World:GetCurrent())",
         map + "ok: true, 2, nil"},
        {"local w = World:Create() local p = Pivot:Create() given = {} "
         "function Dropping(e, o) given[#given + 1] = tostring(o == p) if o then o:Release() end end "
         "local ok = Map:Load('maps/brushes.scn', 'Dropping', p) local r = {ok, table.concat(given, ' '), "
         "select(2, pcall(p.GetPosition, p))} w:Release() return unpack(r)",
         map + "ok: true, true false, invalid 'self' in function 'GetPosition'"},
        // An object released to nothing waits for its deletion: one more release or a new reference is an error.
        {"local w = World:Create() local p = Pivot:Create() "
         "function Visit(e) if e == p then p:Release() again = {pcall(p.Release, p)} "
         "again[3] = select(2, pcall(p.AddRef, p)) end end "
         "w:ForEachEntityInAABBDo(AABB(-1, -1, -1, 1, 1, 1), 'Visit') again[4] = select(2, pcall(p.GetPosition, p)) "
         "w:Release() return unpack(again)",
         "ok: false, invalid call of 'Release': the object is released already, "
         "invalid call of 'AddRef': the object is released already, invalid 'self' in function 'GetPosition'"},
    };
    std::vector<Snippet> snippets;
    for (const auto& [code, expected] : cases) snippets.push_back({code.c_str(), expected.c_str()});
    ExpectSnippets(game, snippets);
}

// Physics objects a script makes and then lets go of, or ties across worlds:
// the worlds go on stepping.
TEST(ScriptSafety, WorldsGoOnSteppingWhateverAScriptDoesToTheirPhysics)
{
    ExpectSnippets({
        // A driver released while a world it simulates goes on: the world holds it, and the box still lands.
        {"local old = PhysicsDriver:GetCurrent() local d = NewtonDynamicsPhysicsDriver:Create() PhysicsDriver:SetCurrent(d) "
         "local w = World:Create() local floor = Pivot:Create() floor:SetShape(Shape:Box(0, 0, 0, 0, 0, 0, 10, 1, 10)) "
         "floor:SetPosition(0, -0.5, 0) local box = Pivot:Create() box:SetShape(Shape:Box()) box:SetPosition(0, 2, 0) "
         "box:SetMass(1) local left = d:Release() PhysicsDriver:SetCurrent(old) "
         "for i = 1, 10 do Time:Step(10) w:Update() end local y = box:GetPosition().y w:Release() "
         "return left, math.floor(y * 10 + 0.5) / 10",
         "ok: 1, 0.5"},
        // Entities made while another driver was current, which the script then releases: nothing
        // holds that one, and the entities' bodies and sphere picks go on without it.
        {"local w = World:Create() local old = PhysicsDriver:GetCurrent() local d = NewtonDynamicsPhysicsDriver:Create() "
         "PhysicsDriver:SetCurrent(d) local floor = Pivot:Create() floor:SetShape(Shape:Box(0, 0, 0, 0, 0, 0, 10, 1, 10)) "
         "floor:SetPosition(0, -0.5, 0) local box = Pivot:Create() box:SetShape(Shape:Box()) box:SetPosition(0, 2, 0) "
         "box:SetMass(1) local ball = Pivot:Create() ball:SetPickMode(Entity.SpherePick) PhysicsDriver:SetCurrent(old) "
         "local left = d:Release() for i = 1, 10 do Time:Step(10) w:Update() end "
         "local hit = ball:Pick(Vec3(0, 10, 0), Vec3(0, -10, 0), PickInfo(), 0, true) w:Release() return left, hit",
         "ok: 0, true"},
        // No joint ties bodies of two worlds; two entities of one world are tied whichever world is current.
        {"local w1 = World:Create() local a = Pivot:Create() a:SetShape(Shape:Box()) a:SetMass(1) "
         "local b = Pivot:Create() b:SetShape(Shape:Box()) b:SetMass(1) b:SetPosition(2, 0, 0) "
         "local w2 = World:Create() local c = Pivot:Create() c:SetShape(Shape:Box()) c:SetMass(1) "
         "local r = {tostring(Joint:Ball(0, 0, 0, a, c)), tostring(Joint:Hinge(0, 0, 0, 0, 1, 0, c, b)), "
         "tolua.type(Joint:Ball(1, 0, 0, a, b))} "
         "for i = 1, 3 do Time:Step(10) w1:Update() w2:Update() end w1:Release() w2:Release() return unpack(r)",
         "ok: nil, nil, Joint"},
    });
}

// What a script releases or replaces leaves nothing behind that the engine goes on using.
TEST(ScriptSafety, WhatAScriptReleasesOrReplacesIsNotUsedAfterwards)
{
    const std::string window = "local w = Window:Create('gone', 0, 0, 64, 48, Window.Hidden) local c = Context:Create(w) ";
    const std::string frame = "world:Update() world:Render() c:Sync(false) ";
    const std::string end = "world:Release() c:Release() w:Release() ";
    std::string terrainloads, terraindeletes;
    for (const char* name : {"stamp", "updatenormals", "clear", "clipmap", "terrain"})
    {
        terrainloads += std::string("Loading shader \"{dir}/Shaders/Terrain/") + name + ".shader\"... / ";
        terraindeletes += std::string("Deleting shader \"{dir}/Shaders/Terrain/") + name + ".shader\" / ";
    }
    ExpectSnippets({
        // Programs drawn with and then released: the particle program of an emitter, the terrain's.
        {(window + "local world = World:Create() local cam = Camera:Create() cam:SetPosition(0, 0, -4) "
                   "local e = Emitter:Create(20) " + frame + frame + "e:Release() " + frame +
                   "local n = world:CountEntities() " + end + "return n").c_str(),
         "Loading material \"{dir}/Materials/Effects/default.mat...\" / "
         "Loading shader \"{dir}/Shaders/Effects/particle.shader\"... / "
         "Loading shader \"{dir}/Shaders/Lighting/ambientlight.shader\"... / "
         "Deleting material \"{dir}/Materials/Effects/default.mat\" / "
         "Deleting shader \"{dir}/Shaders/Effects/particle.shader\" / "
         "Deleting shader \"{dir}/Shaders/Lighting/ambientlight.shader\" / ok: 1"},
        {(window + "local world = World:Create() local cam = Camera:Create() cam:SetPosition(0, 5, -10) "
                   "local t = Terrain:Create(64) " + frame + "t:Release() " + frame +
                   "local n = world:CountEntities() " + end + "return n").c_str(),
         // Drawn without anisotropy, the terrain also loads the variant of its shader that reads the levels from one array.
         (terrainloads + "Loading shader \"{dir}/Shaders/Terrain/terrain.shader\"... / " +
          "Loading shader \"{dir}/Shaders/Lighting/ambientlight.shader\"... / " +
          "Deleting shader \"{dir}/Shaders/Terrain/terrain.shader\" / " + terraindeletes +
          "Deleting shader \"{dir}/Shaders/Lighting/ambientlight.shader\" / ok: 1").c_str()},
        // A program drawn with in the window and in a render target, released, while both go on drawing.
        {(window + "local b = Buffer:Create(64, 48, 1, 1) "
                   "local source = io.open('Shaders/Drawing/drawprimitive.shader', 'rb'):read('*a') "
                   "local f = io.open('mine.shader', 'wb') f:write(source) f:close() local s = Shader:Load('mine.shader') "
                   "local function draw(target, shader) "
                   "  Buffer:SetCurrent(target) c:SetShader(shader) c:DrawRect(0, 0, 8, 8) c:SetShader(nil) "
                   "end "
                   "draw(c, s) draw(b, s) draw(c) draw(b) s:Release() for i = 1, 2 do draw(c) draw(b) end "
                   "Buffer:SetCurrent(c) b:Release() c:Release() w:Release() return 'drawn'").c_str(),
         "Loading shader \"{dir}/mine.shader\"... / Loading shader \"{dir}/Shaders/Drawing/drawprimitive.shader\"... / "
         "Deleting shader \"{dir}/mine.shader\" / ok: drawn"},
        // A pick result forgets what was released since.
        {"local world = World:Create() local m = Model:Box() local p = PickInfo() "
         "local hit = world:Pick(0, 5, 0, 0, -5, 0, p, 0, true) local found = p.entity == m and p.surface ~= nil "
         "m:Release() local r = {hit, found, tostring(p.entity), tostring(p.surface)} world:Release() return unpack(r)",
         "ok: true, true, nil, nil"},
        // A terrain's heights are its heightfield shape's: it keeps that shape.
        {"local world = World:Create() local t = Terrain:Create(64) local held = t:GetShape() t:SetShape(nil) "
         "local box = Shape:Box() t:SetShape(box) box:Release() local p = PickInfo() "
         "local hit = world:Pick(3, 1000, 3, 3, -1000, 3, p, 0, true) "
         "local r = {t:GetShape() == held, hit, p.entity == t, p.position.y} world:Release() return unpack(r)",
         (terrainloads + "Warning: A terrain keeps its heightfield shape. / " +
          "Warning: A terrain keeps its heightfield shape. / " + terraindeletes + "ok: true, true, true, 0").c_str()},
    });
}

// Interpreter functions work on the main thread's stack, which from a
// coroutine is the frame that resumed it: their pushes pile up there until
// the frame is full, and then the script gets an error.
TEST(ScriptSafety, InterpreterPushesFromACoroutineStopAtAFullStack)
{
    // Each pushes 10,000 values from a coroutine, more than a frame holds.
    auto pushing = [](const char* push) {
        return std::string("local p = Pivot:Create() local co = coroutine.create(function() for i = 1, 10000 do ") +
               push + " end end) local r = {coroutine.resume(co)} p:Release() return unpack(r)";
    };
    const std::string pushes[][2] = {
        {pushing("Interpreter:PushInt(i)"), "ok: false, snippet:1: stack overflow in function 'PushInt'"},
        {pushing("Interpreter:PushString('a text longer than the short ones')"),
         "ok: false, snippet:1: stack overflow in function 'PushString'"},
        {pushing("Interpreter:PushObject(p)"), "ok: false, snippet:1: stack overflow in function 'PushObject'"},
        {pushing("Interpreter:PushVec3(Vec3(1, 2, 3))"), "ok: false, snippet:1: stack overflow in function 'PushVec3'"},
        {pushing("Interpreter:NewTable()"), "ok: false, snippet:1: stack overflow in function 'NewTable'"},
        {pushing("Interpreter:GetGlobal('print')"), "ok: false, snippet:1: stack overflow in function 'GetGlobal'"},
        {pushing("Interpreter:PushValue(-1)"), "ok: false, snippet:1: stack overflow in function 'PushValue'"},
        {"return pcall(coroutine.wrap(function() for i = 1, 10000 do Interpreter:PushNull() end end))",
         "ok: false, snippet:1: stack overflow in function 'PushNull'"},
        // A coroutine's own pushes, well within a frame, still work, and the program goes on.
        {"local co = coroutine.wrap(function() for i = 1, 100 do Interpreter:PushFloat(i) end return 'done' end) "
         "return co(), Interpreter:GetStackSize()",
         "ok: done, 1"},
    };
    std::vector<Snippet> snippets;
    for (const auto& push : pushes) snippets.push_back({push[0].c_str(), push[1].c_str()});
    ExpectSnippets(snippets);
}

// Lua's collector releases the reference it takes over: only one the script
// holds may move to it, never the one by which an owner keeps its object.
TEST(ScriptSafety, OnlyAReferenceTheScriptHoldsGoesToLuasCollector)
{
    ExpectSnippets({
        // A model's surface is the model's.
        {"local m = Model:Box() local ok, e = pcall(tolua.takeownership, m:GetSurface(0)) collectgarbage() "
         "collectgarbage() local n = m:GetSurface(0):CountVertices() m:Release() return ok, e, n",
         "ok: false, error in function 'tolua.takeownership'. the script does not own the object., 24"},
        {"local m = Model:Box() Interpreter:PushObject(m:GetSurface(0), true) collectgarbage() collectgarbage() "
         "local n = m:GetSurface(0):CountVertices() m:Release() return n",
         "ok: 24"},
        // So are a buffer's textures and the current driver.
        {"local b = Buffer:Create(8, 8) Interpreter:PushObject(b:GetColorTexture(), true) collectgarbage() "
         "collectgarbage() local w = b:GetColorTexture():GetWidth() b:Release() return w",
         "ok: 8"},
        {"return pcall(tolua.takeownership, GraphicsDriver:GetCurrent())",
         "ok: false, error in function 'tolua.takeownership'. the script does not own the object."},
        // A reference the script added is its own to hand over.
        {"local m = Model:Box() local s = m:GetSurface(0) s:AddRef() local taken = tolua.takeownership(s) s = nil "
         "collectgarbage() collectgarbage() local r = {taken, m:GetSurface(0):GetRefCount(), "
         "m:GetSurface(0):CountVertices()} m:Release() return unpack(r)",
         "ok: true, 1, 24"},
        // A script that released what it made holds nothing of it any more.
        {"local mat = Material:Create() local m = Model:Box() m:SetMaterial(mat) mat:Release() "
         "local ok, e = pcall(tolua.takeownership, m:GetSurface(0):GetMaterial()) collectgarbage() collectgarbage() "
         "local r = {ok, e, m:GetSurface(0):GetMaterial():GetRefCount()} m:Release() return unpack(r)",
         "ok: false, error in function 'tolua.takeownership'. the script does not own the object., 2"},
        // What the collector gives back is the script's again, to hand over once more.
        {"local p = Pivot:Create() local r = {tolua.takeownership(p), tolua.releaseownership(p), "
         "tolua.takeownership(p)} p = nil collectgarbage() collectgarbage() return unpack(r)",
         "ok: true, true, true"},
    });
}

// A folder copied into itself is copied as it stood before the copy began.
TEST(ScriptSafety, CopyDirIntoItsOwnFolderCopiesTheSourceAsItStood)
{
    ExpectSnippets({
        {"FileSystem:CreateDir('src/a/b', true) FileSystem:CreateFile('src/f.txt') FileSystem:CreateFile('src/a/g.txt') "
         "local ok = FileSystem:CopyDir('src', 'src/a/copy') local t = FileSystem.GetFileType "
         "return ok, t(FileSystem, 'src/a/copy/f.txt'), t(FileSystem, 'src/a/copy/a/g.txt'), "
         "t(FileSystem, 'src/a/copy/a/b'), (t(FileSystem, 'src/a/copy/a/copy'))",
         "ok: true, 1, 1, 2, 0"},
        {"FileSystem:CreateDir('one', true) FileSystem:CreateFile('one/x') local ok = FileSystem:CopyDir('one', 'one') "
         "return ok, FileSystem:GetFileType('one/x'), (FileSystem:GetFileType('one/one'))",
         "ok: true, 1, 0"},
    });
}

// Nothing can exist below a folder that does not: a path of 60,000 characters
// there is answered at once, however many levels it names.
TEST(ScriptSafety, ALongPathBelowAMissingFolderIsAnsweredAtOnce)
{
    std::string path = "missing";
    for (int level = 0; level < 12000; ++level) path += "/abcd";
    std::string material = "{dir}/" + path + ".mat";
    std::string loading = "Loading material \"" + material + "...\" / Error: Failed to load material \"" + material + "\". / ";
    std::string define = "p = 'missing' .. string.rep('/abcd', 12000) return #p";
    ExpectSnippets({
        {define.c_str(), "ok: 60007"},
        {"return FileSystem:GetFileType(p) == 0, FileSystem:GetFileType(p .. '/x.mat') == 0", "ok: true, true"},
        {"return Material:Load(p .. '.mat') == nil", (loading + "ok: true").c_str()},
        {"local e = Pivot:Create() e:SetMaterial(p .. '.mat') local m = e:GetMaterial() e:Release() return m == nil",
         (loading + "ok: true").c_str()},
    });
}

// A primitive whose mesh would pass 2^20 vertices gives nil at once; the
// largest counts below that are built whole.
TEST(ScriptSafety, PrimitiveCountsPastTheLargestMeshGiveNil)
{
    auto built = [](const char* primitive) {
        return std::string("local m = Model:") + primitive +
               " local s = m:GetSurface(0) local r = {s:CountVertices(), s:CountTriangles()} m:Release() "
               "return unpack(r)";
    };
    const std::string largest[][2] = {
        {built("Sphere(362)"), "ok: 1046904, 522728"},
        {built("Cylinder(262144)"), "ok: 1048576, 1048574"},
        {built("Cone(349524)"), "ok: 1048575, 699048"},
    };
    std::vector<Snippet> snippets;
    for (const auto& row : largest) snippets.push_back({row[0].c_str(), row[1].c_str()});
    for (const char* past : {"return Model:Sphere(363) == nil", "return Model:Sphere(65536) == nil",
                             "return Model:Sphere(2^30) == nil", "return Model:Sphere(2^31 - 1) == nil",
                             "return Model:Cylinder(262145) == nil", "return Model:Cylinder(2^31 - 1) == nil",
                             "return Model:Cone(349525) == nil", "return Model:Cone(2^31 - 1) == nil"})
        snippets.push_back({past, "ok: true"});
    ExpectSnippets(snippets);
}

// Only the part of a segment over the terrain can hit it: a pick from far
// away, or to far away, answers at once and as an ordinary one does; one that
// has an end at infinity, or not a number, hits no terrain.
TEST(ScriptSafety, TerrainPicksAlongLongAndNonFiniteSegmentsAnswerAtOnce)
{
    std::string loads;
    std::string deletes;
    for (const char* shader : {"stamp", "updatenormals", "clear", "clipmap", "terrain"})
    {
        loads += std::string("Loading shader \"{dir}/Shaders/Terrain/") + shader + ".shader\"... / ";
        deletes += std::string("Deleting shader \"{dir}/Shaders/Terrain/") + shader + ".shader\" / ";
    }
    ExpectSnippets({
        {"w = World:Create() t = Terrain:Create(64) "
         "local function text(v) return (string.format('%.3f', v):gsub('^%-(0%.000)$', '%1')) end "
         "function pick(x0, y0, z0, x1, y1, z1, closest) local p = PickInfo() "
         "local hit = w:Pick(Vec3(x0, y0, z0), Vec3(x1, y1, z1), p, 0, closest) "
         "if not hit then return false end "
         "return true, text(p.position.x) .. ' ' .. text(p.position.y) .. ' ' .. text(p.position.z), p.entity == t end "
         "return t ~= nil",
         (loads + "ok: true").c_str()},
        // Ordinary segments, and the same lines from and to far away.
        {"return pick(0, 10, 0, 0, -10, 0, true)", "ok: true, 0.000 0.000 0.000, true"},
        {"return pick(0, 10, 0, 20, -10, 0, true)", "ok: true, 10.000 0.000 0.000, true"},
        {"return pick(0, 10, 0, 1.4e12, -1.4e12 + 10, 0, true)", "ok: true, 10.000 0.000 0.000, true"},
        {"return pick(0, 10, 0, 1.4e12, -1.4e12 + 10, 0, false)", "ok: true, 10.000 0.000 0.000, true"},
        {"return pick(-1.4e12, 1.4e12, 0, 20, -20, 0, true)", "ok: true, 0.000 0.000 0.000, true"},
        {"return pick(5, 1e12, 5, 5, -1e12, 5, true)", "ok: true, 5.000 0.000 5.000, true"},
        {"return pick(1e12, 10, 0, 2e12, -10, 0, true)", "ok: false"},
        // Ends at infinity, or not numbers.
        {"return pick(0, 10, 0, 0, -1/0, 0, true)", "ok: false"},
        {"return pick(0, 10, 0, 1/0, -1/0, 1/0, false)", "ok: false"},
        {"return pick(-1/0, 10, 0, 0, -10, 0, true)", "ok: false"},
        {"return pick(0, 10, 0, 0/0, -10, 0, true)", "ok: false"},
        {"return pick(0/0, 0/0, 0/0, 0, -10, 0, false)", "ok: false"},
        {"local r = {pick(0, 10, 0, 0, -10, 0, true)} t:Release() w:Release() return unpack(r)",
         (deletes + "ok: true, 0.000 0.000 0.000, true").c_str()},
    });
}
