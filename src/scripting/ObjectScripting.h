#pragma once

class Object;
struct lua_State;
struct tolua_Error;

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
// The object is being deleted: its handle (user data) keeps a null pointer,
// on which every bound function and field raises its "invalid 'self'" error
// and which no argument check lets through as a value; then tolua++'s record
// of the handle goes, so that an object made later at the same address gets a
// handle of its own.
void EmptyScriptHandles(Object* object);
// The object's handle, when it is of a class derived from classname, becomes
// one of classname (Object::NarrowScriptHandle).
void NarrowScriptHandle(Object* object, const char* classname);
// objecttable[object] = object, or nil; false when there is no table "objecttable".
bool SetObjectTableEntry(Object* object, bool registered);
}

// tolua_register_gc for the generated code: also marks an engine object as
// owned by Lua, so that its destruction takes it back from the collector.
int ScriptTakeOwnership(lua_State* state, int index);

// The collector of every class whose objects Lua may own (the value classes,
// and engine classes handed to Lua's collector): Lua gives up the reference
// it holds, so an object that the engine or a script still counts lives on.
// Called by a script on an object Lua does not own, it raises a Lua error.
int ScriptCollector(lua_State* state);

// tolua_cclass for the generated code: a class with a collector gets ScriptCollector.
void ScriptRegisterClass(lua_State* state, const char* luaname, const char* name, const char* base,
                         int (*collector)(lua_State*));

// tolua_isvaluenil for the generated code (the first check of every value
// parameter and value field): an emptied handle holds no value either.
int ScriptIsValueNil(lua_State* state, int index, tolua_Error* error);

// Self of a field getter or setter, which the generated code reads unchecked:
// the object at index 1 when it is one of type (or derived from it), else null
// (then the accessor raises its "invalid 'self'" error).
void* ScriptFieldSelf(lua_State* state, const char* type);

// tolua_pushusertype for the generated code: also records on an engine object
// that a script handle for it exists.
void ScriptPushUserType(lua_State* state, void* value, const char* type);
// The push of the result of a function that makes objects (Create, Load,
// Copy, new...): the script holds the reference it was given, which it alone
// may hand to Lua's collector (Object::SetScriptOwned).
void ScriptPushCreated(lua_State* state, void* value, const char* type);
// The push of a field getter whose value is an object inside its owner (an
// entity's position): the object is marked as a member (Object::MarkMember).
void ScriptPushMember(lua_State* state, Object* member, const char* type);

// True when the value at index (of the current frame) is a full user data that
// holds an engine object.
bool ScriptHoldsObject(lua_State* state, int index);
