#pragma once

class Object;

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
