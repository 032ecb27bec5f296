// The scene graph as game scripts drive it: worlds, entities, hierarchy,
// key values, entity scripts and their call order, picks.
#include "program/GameFolder.h"

namespace {
// Runs complete Lua game scripts and judges the scene graph by the lines they print. Each test
// puts a main script in a GameFolder, adds entity scripts to the folder where needed, and then
// either hands the expected lines to ExpectScriptLines or runs the program itself to look at exit
// code and output. The main scripts do their work at load time and leave App:Loop empty.
// TracerScript serves two of the tests: its functions print the label and their own name, which
// makes the engine's call order visible as line order.
const char* const TracerScript =
    "Script.label = 'tracer' --string\n"
    "function Script:Start() System:Print(self.label .. ' Start ' .. tostring(self.entity ~= nil)) end\n"
    "function Script:UpdateWorld() System:Print(self.label .. ' UpdateWorld') end\n"
    "function Script:PostRender(context) System:Print(self.label .. ' PostRender ' .. tostring(context ~= nil)) end\n"
    "function Script:Delete() System:Print(self.label .. ' Delete') end\n"
    "function Script:Release() System:Print(self.label .. ' Release') end\n"
    "function Script:Detach() System:Print(self.label .. ' Detach') end\n";
}

TEST(SceneScripts, HierarchyAndKeyValues)
{
    // The newest entity comes first: b is created last but is child 0 of root and entity 0 of the
    // world. With three entities the valid indices are 0 to 2, so -1 and 3 give nil. Assigning
    // b.parent really moves b, leaving root and a with one child each. A view range of 9 is held
    // to the maximum, 3. Releasing root takes its whole subtree along, so the world ends with 0
    // entities even though a and b were never released by the script.
    GameFolder game(
        "local world = World:Create()\n"
        "System:Print(tostring(World:GetCurrent() == world))\n"
        "local root = Pivot:Create()\n"
        "local a = Pivot:Create(root)\n"
        "local b = Pivot:Create(root)\n"
        "System:Print(root:CountChildren() .. ' ' .. tostring(root:GetChild(0) == b) .. ' ' .. tostring(b:GetParent() == root))\n"
        "local k, v = b:SetKeyValue('name', 'bee')\n"
        "System:Print(k .. '=' .. v .. ' ' .. b:GetKeyValue('name') .. ' ' .. b:GetKeyValue('missing', 'dflt'))\n"
        "local found, name = root:FindChild('bee')\n"
        "System:Print(tostring(found == b) .. ' ' .. name .. ' ' .. tostring(root:FindChild('none')))\n"
        "System:Print(tostring(world:FindEntity('bee') == b) .. ' ' .. world:CountEntities() .. ' ' .. tostring(world:GetEntity(0) == b))\n"
        "System:Print(tostring(world:GetEntity(-1)) .. ' ' .. tostring(world:GetEntity(3)))\n"
        "b.parent = a\n"
        "System:Print(root:CountChildren() .. ' ' .. a:CountChildren() .. ' ' .. tostring(b.parent == a))\n"
        "b:Hide()\n"
        "System:Print(tostring(b:Hidden()) .. ' ' .. b:GetClassName() .. ' ' .. b:GetClass() .. ' ' .. Entity.SpherePick)\n"
        "a:SetViewRange(9)\n"
        "System:Print(a:GetViewRange() .. ' ' .. a:CountKeys() .. ' [' .. a:GetKeyName(0) .. ']')\n"
        "root:Release()\n"
        "System:Print(world:CountEntities())\n"
        "function App:Loop() end\n",
        TempDir::LowerCase);
    ExpectScriptLines(game, {"true", "2 true true", "name=bee bee dflt", "true bee nil", "true 3 true",
                             "nil nil", "1 1 true", "true Pivot 1 1", "3 0 []", "0"});
}

TEST(SceneScripts, ParentingToADescendantEndsTheScript)
{
    // The child already hangs below root, so making it root's parent would close a loop in the
    // hierarchy.
    GameFolder game(
        "World:Create()\n"
        "local root = Pivot:Create()\n"
        "local child = Pivot:Create(root)\n"
        "root:SetParent(child)\n"
        "function App:Loop() end\n",
        TempDir::LowerCase);
    ProgramRun run = game.Run();
    // The refusal ends the whole program with exit code 1; the script has no chance to go on.
    EXPECT_EQ(1, run.exitcode);
    EXPECT_NE(std::string::npos, run.output.find("Cannot parent an entity to one of its descendants.")) << run.output;
}

TEST(SceneScripts, EntityScriptFunctionsRunInOrder)
{
    // SetScript calls Start before it returns, so the "Start" line comes ahead of the printed
    // result, and self.entity is already set by then. Release runs Delete, Release and Detach in
    // that order, and the script is deleted before 'released' is printed. A missing file makes
    // SetScript return false and lets the game script continue.
    GameFolder game(
        "World:Create()\n"
        "local e = Pivot:Create()\n"
        "local idle = Pivot:Create()\n"
        "local ok, path = e:SetScript('scripts/tracer.lua')\n"
        "System:Print(tostring(ok) .. ' ' .. path .. ' ' .. tostring(e:GetComponent('any') ~= nil))\n"
        "World:GetCurrent():Update()\n"
        "World:GetCurrent():Update()\n"
        "World:GetCurrent():Render()\n"
        "e:Release()\n"
        "System:Print('released')\n"
        "local missing = idle:SetScript('scripts/missing.lua')\n"
        "System:Print(tostring(missing))\n"
        "function App:Loop() end\n",
        TempDir::LowerCase);
    game.Folder().Write("scripts/tracer.lua", TracerScript);
    // Log lines show the full path while SetScript returns the path it was given, so both forms
    // appear in the expected lines.
    std::string tracer = game.Path() + "/scripts/tracer.lua";
    ExpectScriptLines(game, {"Loading component \"" + tracer + "...\"",
                             "Executing file \"" + tracer + "\"", "tracer Start true", "true scripts/tracer.lua true", "tracer UpdateWorld",
                             "tracer UpdateWorld", "tracer PostRender true", "tracer Delete",
                             "tracer Release", "tracer Detach",
                             "Deleting script \"" + tracer + "\"", "released",
                             "Loading component \"" + game.Path() + "/scripts/missing.lua...\"",
                             "Failed to load component \"" + game.Path() + "/scripts/missing.lua\"",
                             "false"});
}

TEST(SceneScripts, PostRenderComesBackWithALaterScript)
{
    // The first render happens while e has no script. It must not settle for good that e has no
    // PostRender, or the script set afterwards would stay silent in the second render. The false
    // passed to SetScript suppresses Start.
    GameFolder game(
        "local world = World:Create()\n"
        "local e = Pivot:Create()\n"
        "world:Render()\n"
        "e:SetScript('scripts/tracer.lua', false)\n"
        "world:Render()\n"
        "function App:Loop() end\n",
        TempDir::LowerCase);
    game.Folder().Write("scripts/tracer.lua", TracerScript);
    ProgramRun run = game.Run();
    EXPECT_EQ(0, run.exitcode) << run.output;
    // Three lines are expected: the loading message, the executing message and one PostRender. The
    // first render adds none.
    std::vector<std::string> lines = game.ScriptLines(run);
    // Loaded and run without "Start"; the second render calls "PostRender".
    ASSERT_EQ(3u, lines.size()) << run.output;
    EXPECT_EQ("tracer PostRender true", lines[2]);
}

TEST(SceneScripts, PicksAndBoxWalks)
{
    // Both picks run along the same line in opposite directions and must return the entity nearest
    // to their start: a at x = 10 from the left, b at x = 20 from the right. The ray at y = 5
    // passes above both spheres. The last pick begins at the centre of a itself and still counts
    // as a hit.
    GameFolder game(
        "local world = World:Create()\n"
        "local a = Pivot:Create()\n"
        "a:SetKeyValue('name', 'a')\n"
        "a:SetPickMode(Entity.SpherePick)\n"
        "a:SetPosition(10, 0, 0)\n"
        "local b = Pivot:Create()\n"
        "b:SetKeyValue('name', 'b')\n"
        "b:SetPickMode(Entity.SpherePick)\n"
        "b:SetPosition(20, 0, 0)\n"
        "local info = PickInfo()\n"
        "System:Print(tostring(info.entity) .. ' ' .. info.triangle)\n"
        "System:Print(tostring(world:Pick(0, 0, 0, 100, 0, 0, info, 0, true)) .. ' ' .. info.entity:GetKeyValue('name'))\n"
        "System:Print(tostring(world:Pick(100, 0, 0, 0, 0, 0, info, 0, true)) .. ' ' .. info.entity:GetKeyValue('name'))\n"
        "System:Print(tostring(world:Pick(0, 5, 0, 100, 5, 0, info)))\n"
        "System:Print(tostring(a:Pick(a:GetPosition(true), b:GetPosition(true), info)))\n"
        "function App:Loop() end\n",
        TempDir::LowerCase);
    ExpectScriptLines(game, {"nil -1", "true a", "true b", "false", "true"});
}

// Follows one child through changes of position and parent, then a second entity through scale,
// rotation and direct field writes, printing local and global values to show which of them each
// call preserves.
TEST(SceneScripts, PlacementInLocalAndGlobalSpace)
{
    // With the parent at x = 10, a global 12 is stored as local 2. SetParent(nil) keeps the global
    // place, so local becomes (11, 2, 3); SetParent(parent, false) keeps the local one, so global
    // x becomes 10 + 11 = 21. Move works along the entity's scaled axes, which turns 1 into 2. A
    // local rotation of 370 is kept as written, but the global one passes through the matrix and
    // reads back as 10.
    GameFolder game(
        "local function v(p) return string.format('%g,%g,%g', p.x, p.y, p.z) end\n"
        "World:Create()\n"
        "local parent = Pivot:Create()\n"
        "parent:SetPosition(10, 0, 0)\n"
        "local child = Pivot:Create(parent)\n"
        "System:Print(v(child:GetPosition(true)) .. ' ' .. v(child:GetPosition()))\n"
        "child:SetPosition(12, 0, 0, true)\n"
        "System:Print(v(child:GetPosition()) .. ' ' .. v(child:GetPosition(true)))\n"
        "child:SetPosition(Vec3(1, 2, 3))\n"
        "System:Print(v(child:GetPosition(true)))\n"
        "local p = Transform:Point(0, 0, 0, child, nil)\n"
        "local q = Transform:Point(Vec3(11, 2, 3), nil, child)\n"
        "System:Print(v(p) .. ' ' .. v(q))\n"
        "child:SetParent(nil)\n"
        "System:Print(v(child:GetPosition()) .. ' ' .. tostring(child:GetParent()))\n"
        "child:SetParent(parent, false)\n"
        "System:Print(v(child:GetPosition(true)))\n"
        "local e = Pivot:Create()\n"
        "e:SetScale(2)\n"
        "e:Move(0, 0, 1)\n"
        "System:Print(v(e:GetPosition(true)) .. ' ' .. v(e:GetScale()))\n"
        "e:SetRotation(370, 0, 0)\n"
        "System:Print(string.format('%g', e:GetRotation().x))\n"
        "e:SetRotation(370, 0, 0, true)\n"
        "System:Print('x=' .. string.format('%.3f', e:GetRotation().x))\n"
        "-- A field write stores only: the matrix keeps the old place until the next update.\n"
        "e.position = Vec3(5, 5, 5)\n"
        "System:Print(v(e:GetPosition()) .. ' ' .. v(e:GetPosition(true)))\n"
        "e:Turn(0, 0, 0)\n"
        "System:Print(v(e:GetPosition(true)))\n"
        "e:Translate(1, 0, 0)\n"
        "System:Print(v(e:GetPosition(true)))\n"
        "e:SetPickMode(Entity.SpherePick)\n"
        "local box = e:GetAABB(Entity.LocalAABB)\n"
        "System:Print(v(box.min) .. ' ' .. v(box.max) .. ' ' .. box.radius)\n"
        "local ok = pcall(function() e.world = nil end)\n"
        "System:Print(tostring(ok) .. ' ' .. tostring(e.world == World:GetCurrent()))\n"
        "local d = dVec3(7, 8, 9)\n"
        "e:SetPosition(d)\n"
        "System:Print(v(e:GetPosition()) .. ' ' .. tostring(e:GetCulled(nil)) .. ' ' .. tostring(e:GetCulled()))\n"
        "function App:Loop() end\n",
        TempDir::LowerCase);
    // After the write to e.position, Turn by zero does not refresh the matrix and the global place
    // stays (0, 0, 2); Translate starts from the stored (5, 5, 5) and gives (6, 5, 5). The local
    // box remains half a unit each way despite the scale of 2.
    ExpectScriptLines(game, {"10,0,0 0,0,0", "2,0,0 12,0,0", "11,2,3", "11,2,3 0,0,0",
                             "11,2,3 nil", "21,2,3", "0,0,2 2,2,2", "370", "x=10.000", "5,5,5 0,0,2",
                             "0,0,2", "6,5,5", "-0.5,-0.5,-0.5 0.5,0.5,0.5 0.5", "false true",
                             "7,8,9 true true"});
}

TEST(SceneScripts, PickResultsAndBoxWalks)
{
    // The pick sphere stops when the surfaces meet: 10 - 0.5 - 0.5 = 9. The box from 15 to 35
    // reaches the entities at 20 and 30 but not the one at 10. Visit has to be a global function
    // because the walk finds it by name; an unknown name such as 'Nothing' is passed over without
    // an error. GetGravity hands out a copy, so changing g leaves the world at -25.
    GameFolder game(
        "local function v(p) return string.format('%g,%g,%g', p.x, p.y, p.z) end\n"
        "local world = World:Create()\n"
        "for i = 1, 3 do\n"
        "  local e = Pivot:Create()\n"
        "  e:SetKeyValue('name', 'e' .. i)\n"
        "  e:SetPickMode(Entity.SpherePick)\n"
        "  e:SetPosition(i * 10, 0, 0)\n"
        "end\n"
        "local info = PickInfo()\n"
        "System:Print(tostring(world:Pick(Vec3(0, 0, 0), Vec3(100, 0, 0), info, 0.5, true)) .. ' ' .. v(info.position) .. ' ' .. info.entity:GetKeyValue('name'))\n"
        "function Visit(entity, extra) System:Print('visit ' .. entity:GetKeyValue('name') .. ' ' .. tostring(extra == info)) end\n"
        "local name = world:ForEachEntityInAABBDo(AABB(15, -1, -1, 35, 1, 1), 'Visit', info)\n"
        "System:Print(name)\n"
        "world:ForEachEntityInAABBDo(AABB(-5, -1, -1, 5, 1, 1), 'Visit')\n"
        "world:ForEachEntityInAABBDo(AABB(0, -1, -1, 100, 1, 1), 'Nothing')\n"
        "local g = world:GetGravity()\n"
        "g.y = 0\n"
        "System:Print(v(world:GetGravity()))\n"
        "function App:Loop() end\n",
        TempDir::LowerCase);
    ExpectScriptLines(game, {"true 9,0,0 e1", "visit e2 true", "visit e3 true", "Visit", "0,-25,0"});
}

TEST(SceneScripts, AttractorsPickRecordsAndFieldChecks)
{
    // Fields and methods share the same values: what SetForce stores is read through a.force, and
    // a write to a.range shows in GetRange. Called without an argument, SetAlphaMode switches off
    // the mode that was on at creation. Triangle is an integer, so 4.9 is cut to 4. The failing
    // calls sit inside pcall so the script can print the message and continue; the newlines in it
    // become '|' to keep it on one output line.
    GameFolder game(
        "World:Create()\n"
        "local a = Attractor:Create()\n"
        "System:Print('a ' .. a:GetRange() .. ' ' .. a:GetForce() .. ' ' .. tostring(a:GetAlphaMode()) .. ' ' .. a:GetClass())\n"
        "a:SetRange() a:SetForce(3) a:SetAlphaMode()\n"
        "System:Print('b ' .. a.range .. ' ' .. a.force .. ' ' .. tostring(a.fadeOut))\n"
        "a.fadeOut = true a.range = 2.5\n"
        "System:Print('c ' .. a:GetRange() .. ' ' .. tostring(a:GetAlphaMode()) .. ' ' .. tostring(a:Copy()))\n"
        "local info = PickInfo:new()\n"
        "info.triangle = 4.9\n"
        "info.entity = a\n"
        "System:Print('d ' .. info.triangle .. ' ' .. tostring(info.entity == a) .. ' ' .. info:GetClassName())\n"
        "info:Release()\n"
        "local ok, message = pcall(function() a.position = nil end)\n"
        "System:Print('e ' .. string.gsub(message, '\\n', '|'))\n"
        "ok, message = pcall(function() a:SetPosition() end)\n"
        "System:Print('f ' .. tostring(string.find(message, \"error in function 'SetPosition'\", 1, true) ~= nil))\n"
        "System:Print('g ' .. Entity.NearViewRange .. ' ' .. Entity.MaxViewRange .. ' ' .. Entity.RecursiveAABB .. ' ' .. Entity.PolygonPick)\n"
        "function App:Loop() end\n",
        TempDir::LowerCase);
    ExpectScriptLines(game, {"a 10 1 true 15", "b 10 3 false", "c 2.5 true nil", "d 4 true PickInfo",
                             "e invalid type in variable assignment.|     value is 'nil'; 'value' expected.|",
                             "f true",
                             "g 0 3 4 2"});
}
