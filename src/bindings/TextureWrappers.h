#pragma once
// Hand-written wrappers of Texture:GetPixels and Texture:SetPixels, included
// only by the generated bindings. Pixels cross as Lua strings. The generated
// form would hand the engine the bytes of whatever string the script passes:
// SetPixels would read past a short one, and GetPixels would write into it,
// while Lua strings are shared by every equal text in the state. Here
// SetPixels reads a string only when it holds the level's bytes, and
// GetPixels checks its string the same way but never writes into it: it
// returns a new string with the level's bytes. Levels that do not exist and
// formats the adapter cannot take or give back are refused before the engine
// is called, since the adapter would end the program over them.
#include <cstdarg>
#include <cstdio>
#include <string>

#include <lua.hpp>
#include <tolua++.h>

#include "core/ClampToInteger.h"
#include "graphics/Texture.h"

namespace {
// A script number as an int, through the one clamping conversion of bound integers.
int TextureArgument(lua_State* L, int index, double fallback)
{
    return ClampToInteger<int>(tolua_tonumber(L, index, fallback));
}

// Raises "error in function '<name>'." with a second line saying why, as the
// generated wrappers' argument errors read. The error leaves through Lua's
// jump, which unwinds nothing: no object with a destructor may be alive in
// the wrappers when it is raised, so the text is built on this frame.
[[noreturn]] __attribute__((format(printf, 3, 4))) void RaisePixelsError(lua_State* L, const char* name,
                                                                          const char* why, ...)
{
    char reason[128];
    va_list arguments;
    va_start(arguments, why);
    std::vsnprintf(reason, sizeof(reason), why, arguments);
    va_end(arguments);
    luaL_error(L, "error in function '%s'.\n     %s", name, reason);
    __builtin_unreachable();
}

struct PixelsCall
{
    Texture* texture;
    int level;
    int frame;
    int face;
    const char* bytes;  // the string's bytes, null for nil
    size_t length;      // the string's length, 0 for nil
};

// Checks self, a string (or nil, or a number, which Lua reads as text) and
// three optional numbers, then the level against the texture's levels.
PixelsCall PixelsArguments(lua_State* L, const char* name)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "Texture", 0, &error) || !tolua_isstring(L, 2, 0, &error) ||
        !tolua_isnumber(L, 3, 1, &error) || !tolua_isnumber(L, 4, 1, &error) || !tolua_isnumber(L, 5, 1, &error) ||
        !tolua_isnoobj(L, 6, &error))
    {
        char message[64];
        std::snprintf(message, sizeof(message), "#ferror in function '%s'.", name);
        tolua_error(L, message, &error);
    }
    PixelsCall call;
    call.texture = static_cast<Texture*>(tolua_tousertype(L, 1, nullptr));
    call.level = TextureArgument(L, 3, 0);
    call.frame = TextureArgument(L, 4, 0);
    call.face = TextureArgument(L, 5, 0);
    call.length = 0;
    call.bytes = lua_isnil(L, 2) ? nullptr : lua_tolstring(L, 2, &call.length);
    if (call.texture == nullptr)
    {
        char message[64];
        std::snprintf(message, sizeof(message), "invalid 'self' in function '%s'", name);
        tolua_error(L, message, nullptr);
    }
    int levels = call.texture->CountMipmaps();
    if (call.level < 0 || call.level >= levels)
        RaisePixelsError(L, name, "argument #3 is level %d; a level from 0 to %d expected.", call.level, levels - 1);
    return call;
}

// The string must hold the level's bytes.
void CheckPixelsLength(lua_State* L, const char* name, const PixelsCall& call, int size)
{
    if (call.length < static_cast<size_t>(size))
        RaisePixelsError(L, name, "argument #2 is a string of %zu bytes; %d bytes expected.", call.length, size);
}
}

static int tolua_engine_Texture_GetPixels00(lua_State* L)
{
    const char* name = "GetPixels";
    PixelsCall call = PixelsArguments(L, name);
    int size = call.texture->GetReadBackSize(call.level);
    if (size <= 0)
        RaisePixelsError(L, name, "the pixels of a texture of format %d cannot be read back.",
                         call.texture->GetFormat());
    CheckPixelsLength(L, name, call, size);
    std::string pixels(static_cast<size_t>(size), '\0');
    call.texture->GetPixels(&pixels[0], call.level, call.frame, call.face);
    lua_pushlstring(L, pixels.data(), pixels.size());
    return 1;
}

static int tolua_engine_Texture_SetPixels00(lua_State* L)
{
    const char* name = "SetPixels";
    PixelsCall call = PixelsArguments(L, name);
    int size = call.texture->GetUploadSize(call.level);
    if (size <= 0)
        RaisePixelsError(L, name, "a texture of format %d takes no pixels.", call.texture->GetFormat());
    if (call.bytes != nullptr) CheckPixelsLength(L, name, call, size);
    call.texture->SetPixels(call.bytes, call.level, call.frame, call.face);
    return 0;
}
