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
// table no longer holds the name. Adding a name to any class table through
// assignment (which reaches the classes' __newindex) forgets every class's
// remembered lookups, so a method a script adds to a derived class hides the
// base's at once; replacing a method in place is seen by the holder's read.
// (Only a rawset of a new name into a class table goes unseen.)
namespace ScriptMethodCache
{
void Install(lua_State* state);
}
