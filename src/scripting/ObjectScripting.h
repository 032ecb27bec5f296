#pragma once

class Object;
struct lua_State;

// The Lua side of engine objects. Core reaches it through the script hooks
// the interpreter fills (core/ScriptHooks.h); the Object members of the same
// names keep the object's flags.
namespace ObjectScripting
{
// Pushes the object as its bound class (the root class when its own is not
// bound); with own, Lua's collector takes it over.
void Push(Object* object, bool own);
// Takes the object out of Lua's collector table.
void ForgetLuaOwnership(Object* object);
// Drops tolua++'s record of the object's handle, so that an object made later
// at the same address gets a handle of its own.
void ForgetScriptHandle(Object* object);
// objecttable[object] = object, or nil; false when there is no table "objecttable".
bool SetObjectTableEntry(Object* object, bool registered);
}

// tolua_register_gc for the generated code: also marks an engine object as
// owned by Lua, so that its destruction takes it back from the collector.
int ScriptTakeOwnership(lua_State* state, int index);

// tolua_pushusertype for the generated code: also records on an engine object
// that a script handle for it exists.
void ScriptPushUserType(lua_State* state, void* value, const char* type);

// True when the value at index (of the current frame) is a full user data that
// holds an engine object.
bool ScriptHoldsObject(lua_State* state, int index);
