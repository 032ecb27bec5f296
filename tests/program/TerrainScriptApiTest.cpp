// The terrain's script table as game scripts use it: Create with its refusals,
// the one terrain of a world, and the errors of both registrations.
#include "program/ScriptSnippets.h"

TEST(TerrainScriptApi, CreateAndItsRefusals)
{
    ExpectSnippets({
        {"World:Create() return Terrain:Create(100) == nil, Terrain:Create(32) == nil, Terrain:Create(16384) == nil",
         "ok: true, true, true"},
        {"t = Terrain:Create(256) return tolua.type(t), t:GetClassName(), t:GetClass() == Object.TerrainClass",
         "ok: Terrain, Terrain, true"},
        {"return Terrain:Create(256) == nil, Terrain:Create(64, true) == nil", "ok: true, true"},
        // The terrain is an entity: the world counts it and its sixteen patches.
        {"local w = World:GetCurrent() local p = w:GetEntity(0) return w:CountEntities(), p:GetClassName(), "
         "p:GetClass() == Object.TerrainPatchClass",
         "ok: 17, Object, true"},
        {"World:GetCurrent():GetEntity(0):Release()",
         "error: snippet:1: invalid call of 'Release': the object is a field of another object"},
        {"t:Release() local e = Terrain:Create(64, true) return tolua.type(e), World:GetCurrent():CountEntities()",
         "ok: Terrain, 2"},
        {"World:GetCurrent():Clear() local again = Terrain:Create(128) return again ~= nil", "ok: true"},
        {"World:SetCurrent(nil) return Terrain:Create(64) == nil", "ok: true"},
        {"return Terrain:Create('wide')",
         "error: snippet:1: error in function 'Create'.|     argument #2 is 'string'; 'number' expected.|"},
        {"return Terrain:Create(64, 'yes')",
         "error: snippet:1: error in function 'Create'.|     argument #3 is 'string'; 'boolean' expected.|"},
        {"return Terrain.Create(64)",
         "error: snippet:1: error in function 'Create'.|     argument #1 is 'number'; 'Terrain' expected.|"},
    });
}
