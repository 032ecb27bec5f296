#pragma once
#include <string>

class Object;

// The scripting layer as core sees it. Core sits below scripting and includes
// none of it: the interpreter fills every entry of this table at once when it
// creates its Lua state. Until then every entry is null, and core carries on
// as if no script had ever run: errors are raised as exceptions, a collection
// deletes only the engine's queue, and no object has a Lua side to clean up.
struct ScriptHooks
{
    // True while a protected script call runs.
    bool (*inscriptcall)() = nullptr;

    // The remote script debugger: whether it is connected; sending it the Lua
    // stack (and an error text) and holding until it lets the program go on.
    bool (*debuggerconnected)() = nullptr;
    void (*reportstop)() = nullptr;
    void (*reporterror)(const std::string& text) = nullptr;

    // A full Lua garbage collection.
    void (*collectgarbage)() = nullptr;
    // The Lua collection at the end of a suspension: as far as the Lua heap can have changed.
    void (*collectgarbageatresume)() = nullptr;

    // The Lua side of Object, behind the members of the same names.
    void (*pushobject)(Object* object, bool own) = nullptr;
    void (*forgetluaownership)(Object* object) = nullptr;
    void (*emptyscripthandles)(Object* object) = nullptr;
    void (*narrowscripthandle)(Object* object, const char* classname) = nullptr;
    // False when the game has no table "objecttable".
    bool (*setobjecttableentry)(Object* object, bool registered) = nullptr;

    // The table in force.
    static ScriptHooks current;
};
