#pragma once

struct lua_State;

// The tolua++ runtime's own script table "tolua" (type, cast, takeownership,
// releaseownership, inherit, setpeer, getpeer) stays, as the script API names
// it; but as the runtime makes them, four of its functions let a script break
// the engine's objects: cast hands any pointer to any class, takeownership
// has the runtime free() an engine object without its destructor, inherit
// and setpeer store values the runtime later reads as a pointer or a table.
// Guard replaces those with forms that follow the engine's ownership rules or
// refuse with a Lua error:
// - cast(object, name): the same script object under the class name, when
//   the object is of that class (or derives from it); nil for nil or a
//   deleted object; a Lua error when the object is of another class;
// - takeownership(object): hands the script's reference to Lua's collector,
//   which releases it (true; false when Lua owned it already);
// - releaseownership(object): takes it back, so the script holds the
//   reference again (true; false when Lua did not own it);
// - inherit(table, object): the table stands for the object (a live engine object only);
// - setpeer(object, table or nil).
// Each raises a Lua error when its object argument is not an engine object.
namespace ToluaModule
{
void Guard(lua_State* state);
}
