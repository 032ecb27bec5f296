// Scene files and prefabs through the script API: Map:Load in both forms
// over files of the version bands (which fields take effect), the refused
// versions, a missing file, the quiet flag and the hook; Prefab:Load with its
// flags and its failure; the load-flag constants.
#include <string>

#include "fixtures/SceneWriter.h"
#include "program/GameFolder.h"
#include "program/ScriptSnippets.h"

using namespace SceneFile;

namespace {
// One file is written for each entry. Versions 6 and 13 are refused; the others show where a field
// starts to count: the shadow mode reads 0 up to version 4 and 2 from 9, the intensity 1 up to 10
// and 3 from 12, and the gravity matches only from 20.
const int Versions[] = {3, 4, 6, 9, 10, 12, 13, 15, 16, 20, 21, 23};

// A root "root" with intensity 3, shadow mode 2 and a script whose speed is 5, holding a child "kid";
// the environment's gravity is -4.
std::string VersionFile(int version)
{
    Scene scene;
    scene.version = version;
    scene.gravity = -4;
    Record root = PivotRecord(1, "root", {PivotRecord(2, "kid")});
    root.intensity[0] = 3;
    root.shadowmode = 2;
    root.scripts = {Script{"Scripts/probe.lua", {Property{"speed", 0, "5", 0}}}};
    scene.entities = {root};
    return Write(scene);
}

// Builds the script for one version. The new world matters because the snippets share a run:
// version 6 is tried after version 4, and its short result needs a world without the earlier root.
// The trailing "name" in the expected results is the second result of GetKeyValue, kept because
// that call is last in the return list.
std::string Load(int version)
{
    return "World:Create() local ok, path = Map:Load('Maps/v" + std::to_string(version) +
           ".scn') local w = World:GetCurrent() local e = w:FindEntity('root') "
           "if not e then return ok, path end "
           "return ok, path, e:GetIntensity(0), e:GetShadowMode(), w:GetGravity().y == -4, e.script.speed, "
           "e:GetChild(0):GetKeyValue('name')";
}

std::string Loading(int version)
{
    return "Loading map \"{dir}/Maps/v" + std::to_string(version) + ".scn\"... / ";
}
}

TEST(MapScriptApi, VersionsAndTheFieldsTheyCarry)
{
    GameFolder game("", TempDir::LowerCase);
    game.Folder().Write("Scripts/probe.lua", "Script.speed = 0 --float\n");
    for (int version : Versions) game.Folder().Write("Maps/v" + std::to_string(version) + ".scn", VersionFile(version));
    // Expected for version 3 alone: the later maps use the same script and print no loading lines
    // for it. The second path is in lower case, which is why the folder has to be a LowerCase one.
    std::string probe = "Loading component \"{dir}/Scripts/probe.lua...\" / Executing file \"{dir}/scripts/probe.lua\" / ";
    // The c_str pointers belong to temporary strings that live until this whole call ends. Moving
    // the table into a variable first could leave them dangling.
    ExpectSnippets(game, {
        {Load(3).c_str(), (Loading(3) + probe + "ok: true, Maps/v3.scn, 1, 0, false, 5, kid, name").c_str()},
        {Load(4).c_str(), (Loading(4) + "ok: true, Maps/v4.scn, 1, 0, false, 5, kid, name").c_str()},
        {Load(6).c_str(), (Loading(6) + "Error: Map file version 6 not supported. / ok: false, Maps/v6.scn").c_str()},
        {Load(9).c_str(), (Loading(9) + "ok: true, Maps/v9.scn, 1, 2, false, 5, kid, name").c_str()},
        {Load(10).c_str(), (Loading(10) + "ok: true, Maps/v10.scn, 1, 2, false, 5, kid, name").c_str()},
        {Load(12).c_str(), (Loading(12) + "ok: true, Maps/v12.scn, 3, 2, false, 5, kid, name").c_str()},
        {Load(13).c_str(), (Loading(13) + "Error: Map file version 13 not supported. / ok: false, Maps/v13.scn").c_str()},
        {Load(15).c_str(), (Loading(15) + "ok: true, Maps/v15.scn, 3, 2, false, 5, kid, name").c_str()},
        {Load(16).c_str(), (Loading(16) + "ok: true, Maps/v16.scn, 3, 2, false, 5, kid, name").c_str()},
        {Load(20).c_str(), (Loading(20) + "ok: true, Maps/v20.scn, 3, 2, true, 5, kid, name").c_str()},
        {Load(21).c_str(), (Loading(21) + "ok: true, Maps/v21.scn, 3, 2, true, 5, kid, name").c_str()},
        {Load(23).c_str(), (Loading(23) + "ok: true, Maps/v23.scn, 3, 2, true, 5, kid, name").c_str()},
    });
}

TEST(MapScriptApi, LoadFormsFlagsAndHook)
{
    GameFolder game("", TempDir::LowerCase);
    game.Folder().Write("Scripts/probe.lua", "Script.speed = 0 --float\n");
    game.Folder().Write("Maps/v23.scn", VersionFile(23));
    // Flag 16 attaches scripts and 4 drops the "Loading map" line, so 20 prints the script's lines
    // only, and the quiet load leaves root.script nil. The hook is given by name and sees root
    // before kid, with nil as its second argument; a name that no function has still lets the load
    // succeed.
    ExpectSnippets(game, {
        {"return Map.LoadScripts, Prefab.NoStartCall", "ok: 16, 32"},
        {"World:Create() local ok, path = Map:Load('Maps/v23.scn', Asset.LoadQuiet) "
         "return ok, path, tostring(World:GetCurrent():FindEntity('root').script)",
         "ok: true, Maps/v23.scn, nil"},
        {"function seen(e, o) names = (names or '') .. e:GetKeyValue('name') .. tostring(o) .. ' ' end "
         "World:Create() local ok, path, hook = Map:Load('Maps/v23.scn', 'seen', nil, 20) return ok, path, hook, names",
         "Loading component \"{dir}/Scripts/probe.lua...\" / Executing file \"{dir}/scripts/probe.lua\" / "
         "ok: true, Maps/v23.scn, seen, rootnil kidnil "},
        {"World:Create() return Map:Load('Maps/v23.scn', 'nowhere', nil, 4)", "ok: true, Maps/v23.scn, nowhere"},
        {"World:Create() return Map:Load('Maps/v23.scn', '', nil, 4)", "ok: true, Maps/v23.scn, "},
        {"return Map:Load('Maps/none.scn', 0)",
         "Loading map \"{dir}/Maps/none.scn\"... / "
         "Error: Failed to read file \"{dir}/Maps/none.scn\". / ok: false, Maps/none.scn"},
        {"return Map:Load()",
         "error: snippet:1: error in function 'Load'.|     argument #2 is '[no object]'; 'string' expected.|"},
    });
}

TEST(MapScriptApi, PrefabsLoadAsEntities)
{
    GameFolder game("", TempDir::LowerCase);
    game.Folder().Write("Scripts/counter.lua", "function Script:Start() starts = (starts or 0) + 1 end\n");
    Scene scene;
    Record root = PivotRecord(1, "proot", {PivotRecord(2, "part")});
    root.scripts = {Script{"Scripts/counter.lua", {}}};
    scene.entities = {root};
    game.Folder().Write("Prefabs/crate.pfb", Write(scene));
    // The global starts carries over between rows. NoStartCall leaves it nil after the first load;
    // the second load has no flags, so Start runs and it becomes 1. That second path differs in
    // case, yet prints no loading lines.
    ExpectSnippets(game, {
        {"World:Create() local p, path = Prefab:Load('Prefabs/crate.pfb', Prefab.NoStartCall + Map.LoadScripts) "
         "return tolua.type(p), path, p:GetKeyValue('name'), p:CountChildren(), tostring(starts)",
         "Loading prefab \"{dir}/Prefabs/crate.pfb\"... / Loading component \"{dir}/Scripts/counter.lua...\" / "
         "Executing file \"{dir}/scripts/counter.lua\" / ok: Pivot, Prefabs/crate.pfb, proot, 1, nil"},
        {"local p = Prefab:Load('prefabs/CRATE.pfb') return p:GetKeyValue('name'), starts", "ok: proot, 1"},
        {"return Prefab:Load('Prefabs/none.pfb')",
         "Loading prefab \"{dir}/Prefabs/none.pfb\"... / "
         "Error: Failed to read file \"{dir}/Prefabs/none.pfb\". / Error: Failed to load prefab \"{dir}/Prefabs/none.pfb\". / "
         "ok: nil, Prefabs/none.pfb"},
    });
}
