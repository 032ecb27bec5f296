// Moving values between the engine and the Lua stack. Every operation that
// may drop a value (from the stack or a table) or run a metamethod notes a
// change for the collection at the next resume (ScriptHeap).
#include <lua.hpp>
#include <tolua++.h>

#include "scripting/ObjectScripting.h"
#include "core/Debug.h"
#include "core/Object.h"
#include "core/String.h"
#include "math/Math.h"
#include "scripting/Interpreter.h"
#include "scripting/ScriptHeap.h"

namespace {
// True when index names a value of the current frame (pseudo-indices aside, which the engine never uses).
// Compared without negating the index: the lowest int has no negation.
bool InFrame(lua_State* L, int index)
{
    // With 3 values, 1 to 3 and -3 to -1 pass; 0, 4 and -4 do not. Lua's pseudo-indices lie far
    // below any frame and fail too.
    int size = lua_gettop(L);
    return (index > 0 && index <= size) || (index < 0 && index >= -size);
}

// Indices outside the frame would make Lua read or write outside the stack.
void CheckIndex(lua_State* L, int index)
{
    if (!InFrame(L, index)) Debug::Error("Lua index " + String::FromInt(index) + " is out of range.");
}

// The engine object held by a full user data, or null for anything else.
Object* ObjectAt(lua_State* L, int index)
{
    // Must come before the cast: tolua_tousertype reads the block as holding a pointer, which
    // another library's user data need not do.
    if (!ScriptHoldsObject(L, index)) return nullptr;
    return static_cast<Object*>(tolua_tousertype(L, index, nullptr));
}
}

lua_State* Interpreter::StateWithPushRoom()
{
    // Only a runaway native caller gets here: a script's calls are checked
    // first (ScriptStackRoom.h), and the error is theirs.
    if (!lua_checkstack(GetState(), PushRoom)) Debug::Error("Lua stack overflow.");
    return state;
}

int Interpreter::GetStackSize()
{
    return lua_gettop(GetState());
}

void Interpreter::SetStackSize(int size)
{
    ScriptHeap::NoteChange();
    int current = GetStackSize();
    if (size > current || size < 0) Debug::Error("Stack size error.");
    // A negative argument counts from the top: going from 5 values to 2 passes -4, which leaves
    // the second value on top.
    if (size < current) lua_settop(state, size - current - 1);
    if (lua_gettop(state) != size) Debug::Error("Stack size error.");
}

void Interpreter::Pop(int count)
{
    ScriptHeap::NoteChange();
    // A negative count would make lua_settop set an absolute height instead. A count of 0 becomes
    // -1, which changes nothing.
    if (count < 0 || count > GetStackSize()) Debug::Error("Stack size error.");
    lua_settop(state, -count - 1);
}

void Interpreter::Remove(int index)
{
    ScriptHeap::NoteChange();
    CheckIndex(GetState(), index);
    // The values above move down one place, so positive indices past this one are then off by one.
    lua_remove(state, index);
}

void Interpreter::PushValue(int index)
{
    // The argument is evaluated first, so the state exists and has room before the index is tested
    // and the field used.
    CheckIndex(StateWithPushRoom(), index);
    lua_pushvalue(state, index);
}

void Interpreter::PushNull()
{
    lua_pushnil(StateWithPushRoom());
}

void Interpreter::NewTable()
{
    lua_createtable(StateWithPushRoom(), 0, 0);
}

void Interpreter::PushBool(bool value)
{
    lua_pushboolean(StateWithPushRoom(), value ? 1 : 0);
}

void Interpreter::PushInt(int value)
{
    // Single precision holds whole numbers exactly up to 16777216; 16777217 arrives in Lua as
    // 16777216.
    lua_pushnumber(StateWithPushRoom(), Math::Round(static_cast<float>(value)));
}

void Interpreter::PushFloat(float value)
{
    lua_pushnumber(StateWithPushRoom(), value);
}

void Interpreter::PushString(const std::string& text)
{
    lua_pushstring(StateWithPushRoom(), text.c_str());
}

void Interpreter::PushCObject(void* pointer)
{
    // Lua keeps just the address: it does not own, collect or release what the pointer refers to.
    lua_pushlightuserdata(StateWithPushRoom(), pointer);
}

void Interpreter::PushObject(Object* object, bool owned)
{
    StateWithPushRoom();
    if (object == nullptr)
        lua_pushnil(state);
    else
        object->Push(owned);
}

bool Interpreter::IsBool(int index)
{
    // Like the other Is functions and ToBool, answers false for an index outside the frame, where
    // the stack operations raise an error.
    return InFrame(GetState(), index) && lua_isboolean(state, index);
}

bool Interpreter::IsFunction(int index)
{
    return InFrame(GetState(), index) && lua_isfunction(state, index);
}

bool Interpreter::IsTable(int index)
{
    return InFrame(GetState(), index) && lua_istable(state, index);
}

bool Interpreter::IsNumber(int index)
{
    // Follows Lua's conversion rule, so a string such as "12" also passes.
    return InFrame(GetState(), index) && lua_isnumber(state, index) != 0;
}

bool Interpreter::IsString(int index)
{
    // Numbers pass too, since Lua converts them to text. ToNumber and ToString rely on this for
    // their own check.
    return InFrame(GetState(), index) && lua_isstring(state, index) != 0;
}

bool Interpreter::IsObject(int index)
{
    // True for any user data, light or full, so ToObject can still give null after this said yes.
    return InFrame(GetState(), index) && lua_isuserdata(state, index) != 0;
}

bool Interpreter::ToBool(int index)
{
    // Only nil and false are false in Lua; 0 and an empty string give true.
    return InFrame(GetState(), index) && lua_toboolean(state, index) != 0;
}

float Interpreter::ToNumber(int index)
{
    if (!IsString(index)) Debug::Error("Lua index " + String::FromInt(index) + " is not a string.");
    // Text that is no number gives 0 without an error.
    return static_cast<float>(lua_tonumber(state, index));
}

std::string Interpreter::ToString(int index)
{
    if (!IsString(index)) Debug::Error("Lua index " + String::FromInt(index) + " is not a string.");
    size_t length = 0;
    // Turns a number on the stack into a string in place, so this must not be used on a key during
    // a lua_next walk. The length keeps zero bytes inside the text.
    const char* text = lua_tolstring(state, index, &length);
    return std::string(text, length);
}

Object* Interpreter::ToObject(int index)
{
    return ObjectAt(GetState(), index);
}

void Interpreter::GetGlobal(const std::string& name)
{
    ScriptHeap::NoteChange();
    lua_getglobal(StateWithPushRoom(), name.c_str());
}

void Interpreter::SetGlobal(const std::string& name)
{
    ScriptHeap::NoteChange();
    CheckIndex(GetState(), -1);
    lua_setglobal(state, name.c_str());
}

void Interpreter::GetField(const std::string& name, int index)
{
    ScriptHeap::NoteChange();
    CheckIndex(StateWithPushRoom(), index);
    // A relative index counts before the result is pushed: a table at -1 is found there and lies
    // at -2 afterwards.
    lua_getfield(state, index, name.c_str());
}

void Interpreter::SetField(const std::string& name, int index)
{
    ScriptHeap::NoteChange();
    CheckIndex(GetState(), index);
    // The value to store must be on top; lua_setfield pops it and leaves the table.
    CheckIndex(state, -1);
    lua_setfield(state, index, name.c_str());
}

void Interpreter::GetTable(int index)
{
    ScriptHeap::NoteChange();
    CheckIndex(GetState(), index);
    CheckIndex(state, -1);
    // The key on top is replaced by the value found, so the height stays and no room is asked for.
    lua_gettable(state, index);
}

void Interpreter::SetTable(int index)
{
    ScriptHeap::NoteChange();
    CheckIndex(GetState(), index);
    // Both the key at -2 and the value at -1 must exist; the call pops the two.
    CheckIndex(state, -2);
    lua_settable(state, index);
}

void Interpreter::CopyTable(int source, int target)
{
    ScriptHeap::NoteChange();
    CheckIndex(GetState(), source);
    CheckIndex(state, target);
    int size = lua_gettop(state);
    // Absolute positions: the walk pushes values above both tables.
    if (source < 0) source = size + 1 + source;
    if (target < 0) target = size + 1 + target;
    lua_pushnil(state);
    while (lua_next(state, source) != 0)
    {
        // lua_settable pops a key and a value, but lua_next still needs the key. Copying it and
        // moving the copy under the value turns key, value into key, key, value, and one key is
        // left over. Entries the target already has under a key are replaced.
        lua_pushvalue(state, -2);
        lua_insert(state, -2);
        lua_settable(state, target);
    }
    lua_settop(state, size);
}

std::string Interpreter::ValueToString(int index, int depth, bool quotestrings)
{
    lua_State* L = GetState();
    if (!InFrame(L, index)) return "(?)";
    // Comes before the type switch, so a string that reads as a number is written as a number,
    // without quotes. lua_tonumber does not change the stack value, which keeps walks over keys
    // intact.
    if (lua_isnumber(L, index)) return String::FromDouble(lua_tonumber(L, index));
    switch (lua_type(L, index))
    {
    case LUA_TSTRING:
    {
        std::string text = lua_tostring(L, index);
        // Line breaks become spaces so that a quoted value stays on one line of the dump.
        return quotestrings ? "\"" + String::Replace(text, "\n", " ") + "\"" : text;
    }
    case LUA_TTABLE:
    {
        // The walk pushes three values at each depth; the caller's frame may have no room left.
        if (depth <= 0 || !lua_checkstack(L, 3)) return "{}";
        int size = lua_gettop(L);
        // A copy on top lets the walk use fixed relative positions, whatever index the caller
        // gave.
        lua_pushvalue(L, index);
        std::string text = "{";
        bool first = true;
        lua_pushnil(L);
        while (lua_next(L, -2) != 0)
        {
            if (!first) text += ",";
            first = false;
            // Keys get depth 0, so a table used as a key shows as "{}". The falling depth also
            // ends cycles: a table holding itself under "self", at depth 3, gives
            // {self={self={self={}}}}.
            text += ValueToString(-2, 0, false) + "=" + ValueToString(-1, depth - 1, true);
            lua_pop(L, 1);
        }
        lua_settop(L, size);
        return text + "}";
    }
    case LUA_TNIL: return "nil";
    case LUA_TFUNCTION: return lua_iscfunction(L, index) ? "[CFunction]" : "[Function]";
    case LUA_TTHREAD: return "[Thread]";
    case LUA_TLIGHTUSERDATA: return "[LightUserData]";
    case LUA_TUSERDATA:
    {
        if (!ScriptHoldsObject(L, index)) return "<userdata>";
        Object* object = ObjectAt(L, index);
        // At depth 0 an object is named by its address, and its own description is asked for only
        // at depth 1 or more.
        if (object == nullptr || depth < 1) return Object::GetAddress(object);
        return object->Debug();
    }
    case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
    default: return "(?)";
    }
}

int Interpreter::CountStackLevels()
{
    lua_Debug record;
    int level = 0;
    while (lua_getstack(GetState(), level, &record) != 0) ++level;
    return level;
}

int Interpreter::Release(Object* object)
{
    // The count must be above zero on entry, since Release gives up one reference.
    Debug::Assert(object != nullptr && object->GetRefCount() != 0);
    return object->Release();
}

void Interpreter::TakeOwnership(Object* object)
{
    if (object == nullptr) return;
    StateWithPushRoom();
    // The push is made for its effect, marking the object as owned by Lua; the value itself is not
    // needed and goes at once.
    object->Push(true);
    lua_pop(state, 1);
}
