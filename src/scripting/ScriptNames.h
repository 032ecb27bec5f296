#pragma once
// Names the engine and the game's scripts share in the Lua state. Scripts
// read and write them under exactly these names: they are part of the script
// API and stay as they are.

namespace ScriptNames
{
// The message handler of every protected call the engine makes; the game's
// "Scripts/Error.lua" defines it.
constexpr const char* ErrorHandler = "LuaErrorHandler";

// Global tables the interpreter makes with every state.
constexpr const char* ComponentTable = "componenttable";        // component -> its instance table
constexpr const char* ScriptBaseTable = "scriptbasetable";
constexpr const char* EntityScriptTable = "entityscripttable";  // entity -> copy of a class table (older path)
// Made with every state and reserved, but nothing of the engine reads or writes it: post-effect
// components keep their instance tables in the component table like every other component.
constexpr const char* PostEffectScriptTable = "posteffectscripttable";
constexpr const char* EngineTables[] = {ComponentTable, ScriptBaseTable, EntityScriptTable, PostEffectScriptTable};

// The game's table of objects that stay alive while registered (object -> object).
constexpr const char* ObjectTable = "objecttable";

// Fields of an entity's Lua object and of an instance table.
constexpr const char* EntityScriptField = "script";  // entity.script: the attached component's instance table
constexpr const char* InstanceEntityField = "entity";
constexpr const char* InstanceComponentField = "component";
}
