// The terrain's script table as game scripts use it: Create with its refusals,
// the one terrain of a world, and the errors of both registrations.
#include <string>

#include "program/ScriptSnippets.h"

namespace {
std::string Lines(const char* verb, std::initializer_list<const char*> names, const char* ending)
{
    std::string text;
    for (const char* name : names)
        text += std::string(verb) + " shader \"{dir}/Shaders/Terrain/" + name + ".shader\"" + ending + " / ";
    return text;
}

// A terrain loads its drawing shaders and the shader of its lit material; an
// editable one those of the editor's three views too. It releases them in reverse.
const std::string Loads = Lines("Loading", {"stamp", "updatenormals", "clear", "clipmap", "terrain"}, "...");
const std::string EditableLoads = Loads + Lines("Loading", {"textured", "solid", "wireframe"}, "...");
const std::string Deletes = Lines("Deleting", {"stamp", "updatenormals", "clear", "clipmap", "terrain"}, "");
const std::string EditableDeletes =
    Lines("Deleting", {"stamp", "updatenormals", "clear", "clipmap", "wireframe", "solid", "textured", "terrain"}, "");
const std::string Made = Loads + "ok: Terrain, Terrain, true";
const std::string MadeEditable = Deletes + EditableLoads + "ok: Terrain, 2";
const std::string MadeAgain = EditableDeletes + Loads + "ok: true";
}

TEST(TerrainScriptApi, CreateAndItsRefusals)
{
    ExpectSnippets({
        {"World:Create() return Terrain:Create(100) == nil, Terrain:Create(32) == nil, Terrain:Create(16384) == nil",
         "ok: true, true, true"},
        {"t = Terrain:Create(256) return tolua.type(t), t:GetClassName(), t:GetClass() == Object.TerrainClass",
         Made.c_str()},
        {"return Terrain:Create(256) == nil, Terrain:Create(64, true) == nil", "ok: true, true"},
        // The terrain is an entity: the world counts it and its sixteen patches.
        {"local w = World:GetCurrent() local p = w:GetEntity(0) return w:CountEntities(), p:GetClassName(), "
         "p:GetClass() == Object.TerrainPatchClass",
         "ok: 17, Object, true"},
        {"World:GetCurrent():GetEntity(0):Release()",
         "error: snippet:1: invalid call of 'Release': the object is a field of another object"},
        {"t:Release() local e = Terrain:Create(64, true) return tolua.type(e), World:GetCurrent():CountEntities()",
         MadeEditable.c_str()},
        {"World:GetCurrent():Clear() local again = Terrain:Create(128) return again ~= nil",
         MadeAgain.c_str()},
        {"World:SetCurrent(nil) return Terrain:Create(64) == nil", "ok: true"},
        {"return Terrain:Create('wide')",
         "error: snippet:1: error in function 'Create'.|     argument #2 is 'string'; 'number' expected.|"},
        {"return Terrain:Create(64, 'yes')",
         "error: snippet:1: error in function 'Create'.|     argument #3 is 'string'; 'boolean' expected.|"},
        {"return Terrain.Create(64)",
         "error: snippet:1: error in function 'Create'.|     argument #1 is 'number'; 'Terrain' expected.|"},
    });
}
