#pragma once

struct lua_State;

// Method lookups of engine objects at the cost of a table lookup. tolua++'s
// __index walks an object's classes from its own to the root, each level
// costing a number conversion of the name and three table lookups, and it
// runs for every method call. Install gives every class metatable an __index
// that looks the same way (the object's peer table first, then each class's
// methods, field getters and index operators) and remembers, per class and
// name, which table held what it found (nothing found is remembered too):
// the next lookup reads that table at once, and takes the walk again when the
// table no longer holds the name, so a method replaced or removed where it is
// held is seen at once. Adding a name to a class table through assignment
// (which reaches the classes' __newindex) forgets every class's remembered
// lookups. (tolua++ takes such an assignment only in a root class's table: in
// a derived class's it recurses until Lua reports a C stack overflow, as it
// always has. A name put into a derived class's table with rawset, where it
// would hide a base class's method, is not seen by lookups remembered before.)
namespace ScriptMethodCache
{
void Install(lua_State* state);
}
