#pragma once
// The hand-written accessors of Camera's gbuffer field, included only by the
// generated bindings. Both note that a script holds the target: the camera then
// clears every texture of it, as the script may read what the lighting pass
// leaves unread. The camera holds one reference to its render target and
// releases it itself: a plain store would leave it releasing a buffer it never
// held. The assignment hands the camera the buffer (or none), which the next
// render replaces when it does not fit. Self is read through ScriptFieldSelf,
// which checks its class, as the generated accessors do.
#include <lua.hpp>
#include <tolua++.h>

#include "entities/Camera.h"
#include "graphics/Buffer.h"
#include "scripting/ObjectScripting.h"

namespace {
int tolua_get_Camera_gbuffer_ptr(lua_State* L)
{
    Camera* self = static_cast<Camera*>(ScriptFieldSelf(L, "const Camera"));
    if (self == nullptr) tolua_error(L, "invalid 'self' in accessing variable 'gbuffer'", nullptr);
    self->gbufferseen = true;
    tolua_pushusertype(L, static_cast<void*>(self->gbuffer), "Buffer");
    return 1;
}

int tolua_set_Camera_gbuffer_ptr(lua_State* L)
{
    Camera* self = static_cast<Camera*>(ScriptFieldSelf(L, "const Camera"));
    if (self == nullptr) tolua_error(L, "invalid 'self' in accessing variable 'gbuffer'", nullptr);
    tolua_Error error;
    if (!tolua_isusertype(L, 2, "Buffer", 0, &error)) tolua_error(L, "#vinvalid type in variable assignment.", &error);
    self->gbufferseen = true;
    self->SetRenderTarget(static_cast<Buffer*>(tolua_tousertype(L, 2, nullptr)));
    return 0;
}
}
