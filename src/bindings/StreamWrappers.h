#pragma once
// Hand-written wrappers of Stream:Read and Stream:Write, included only by the
// generated bindings. The generated form would pass any userdata's address to
// the engine, which copies size bytes there: a light userdata has no size the
// engine can check, and a block with a metatable belongs to a library (an
// engine object's pointer, an io file's handle) whose bytes are not the
// script's to fill. Only a plain full userdata block is a buffer, and only as
// far as it reaches; anything else is refused before a byte moves.
#include <cstdio>

#include <lua.hpp>
#include <tolua++.h>

#include "core/ClampToInteger.h"
#include "core/Stream.h"

namespace {
// The buffer at index when it holds at least size bytes, else null.
void* ScriptBuffer(lua_State* L, int index, int size)
{
    if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
    if (lua_getmetatable(L, index))
    {
        lua_pop(L, 1);
        return nullptr;
    }
    if (static_cast<int>(lua_objlen(L, index)) < size) return nullptr;
    return lua_touserdata(L, index);
}

// Raises a Lua error; the text lives on this frame only, which the error leaves without unwinding.
[[noreturn]] void RaiseStreamError(lua_State* L, const char* format, const char* name, tolua_Error* error)
{
    char message[64];
    std::snprintf(message, sizeof(message), format, name);
    tolua_error(L, message, error);
    __builtin_unreachable();  // tolua_error leaves through Lua's error jump
}

// Checks and converts the arguments as the generated wrappers do; a null stream or a bad buffer raise.
Stream* StreamTransferArguments(lua_State* L, const char* name, void** buffer, int* size)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "Stream", 0, &error) || !tolua_isuserdata(L, 2, 0, &error) ||
        !tolua_isnumber(L, 3, 0, &error) || !tolua_isnoobj(L, 4, &error))
        RaiseStreamError(L, "#ferror in function '%s'.", name, &error);
    Stream* self = static_cast<Stream*>(tolua_tousertype(L, 1, nullptr));
    *size = ClampToInteger<int>(tolua_tonumber(L, 3, 0));
    if (self == nullptr) RaiseStreamError(L, "invalid 'self' in function '%s'", name, nullptr);
    // A size of 0 or below moves nothing: the stream itself treats it.
    *buffer = *size > 0 ? ScriptBuffer(L, 2, *size) : nullptr;
    if (*size > 0 && *buffer == nullptr) RaiseStreamError(L, "invalid buffer in function '%s'", name, nullptr);
    return self;
}
}

static int tolua_engine_Stream_Read00(lua_State* L)
{
    void* buffer = nullptr;
    int size = 0;
    Stream* self = StreamTransferArguments(L, "Read", &buffer, &size);
    self->Read(buffer, size);
    return 0;
}

static int tolua_engine_Stream_Write00(lua_State* L)
{
    void* buffer = nullptr;
    int size = 0;
    Stream* self = StreamTransferArguments(L, "Write", &buffer, &size);
    self->Write(buffer, size);
    return 0;
}
